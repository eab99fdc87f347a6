#include "render/dirty_rects.h"

#include "app/hook_trace.h"
#include "app/session_commands.h"

namespace {
DirtyRectState g_dirty;
}

void InvalidateRect(const WorldRect& rect)
{
    if (g_dirty.fullRedraw)
        return;
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    ++g_dirty.invalidateCount;
    g_dirty.lastRect = rect;
}

void RequestFullRedraw()
{
    TraceHook("RequestFullRedraw");
    ClearBackBuffer();
    ++g_dirty.fullRedrawCount;
    g_dirty.fullRedraw = true;
}

DirtyRectState& GetDirtyRectState() { return g_dirty; }

void ResetDirtyRectState() { g_dirty = DirtyRectState {}; }
