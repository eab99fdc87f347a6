/*
 * Writes one trace line per call, only while tracing, and creates no arrow.
 */
#include "gump/pointer_gump_stand_in.h"

#include <string>

#include "app/hook_trace.h"

void ShowPointerGump(int x, int y, bool show)
{
    if (IsHookTracing())
        TraceHook("ShowPointerGump " + std::to_string(x) + "," + std::to_string(y) + (show ? " show" : " hide"));
}
