#include "render/view_state.h"

#include "app/utilities.h"
#include "world/world_stand_in.h"

namespace {
BackBufferState g_backBuffer;
ViewDrawStateValues g_viewState;
CWorldObject* g_highlighted = nullptr;
int g_invalidated = 0;
} // namespace

BackBufferState& BackBuffer() { return g_backBuffer; }

void CreateBackBuffer(int width, int height)
{
    g_backBuffer.width = width > 0 ? width : 0;
    g_backBuffer.height = height > 0 ? height : 0;
    g_backBuffer.pixels.assign(static_cast<size_t>(g_backBuffer.width) * g_backBuffer.height, 0);
}

ViewDrawStateValues& ViewDrawState() { return g_viewState; }

CWorldObject*& HighlightedObject() { return g_highlighted; }

void InvalidateWorldObject(CWorldObject* object)
{
    if (IsLiveObject(object))
        ++g_invalidated;
}

int GetInvalidatedObjectCountForTest() { return g_invalidated; }
