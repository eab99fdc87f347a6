#include "gumps/social/social_windows_stand_in.h"

#include "app/hook_trace.h"

void ShowPartyGump() { TraceHook("ShowPartyGump"); }
