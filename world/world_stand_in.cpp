#include "world/world_stand_in.h"

#include "app/hook_trace.h"

void CastSpell(int) { TraceHook("CastSpell"); }
