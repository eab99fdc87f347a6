/*
 * Requests for a context menu are only traced; the serial is ignored.
 */
#include "gumps/character/popup_menu_stand_in.h"

#include "app/hook_trace.h"

void RequestPopupMenu(uint32_t) { TraceHook("RequestPopupMenu"); }
