/*
 * Each function here only writes its own name to the hook trace and leaves the gump or map item
 * untouched.
 */
#include "gumps/character/course_gump_stand_in.h"

#include <string>

#include "app/hook_trace.h"

void OpenCourseGump(CMapItem*, int art, const std::array<int, 6>&)
{
    // Tested first so the string is put together only while tracing is on.
    if (IsHookTracing())
        TraceHook("OpenCourseGump " + std::to_string(art));
}

void RenderCourseGump(CGump*) { TraceHook("RenderCourseGump"); }

void SetCourseGumpEditMode(CGump*, bool on)
{
    TraceHook(on ? "SetCourseGumpEditMode on" : "SetCourseGumpEditMode off");
}
