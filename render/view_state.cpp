#include "render/view_state.h"

#include <cstddef>

namespace {
BackBufferState g_backBuffer;
ViewDrawStateValues g_viewState;
CWorldObject* g_highlighted = nullptr;
} // namespace

BackBufferState& BackBuffer() { return g_backBuffer; }

void CreateBackBuffer(int width, int height)
{
    g_backBuffer.width = width > 0 ? width : 0;
    g_backBuffer.height = height > 0 ? height : 0;
    g_backBuffer.pixels.assign(static_cast<std::size_t>(g_backBuffer.width) * g_backBuffer.height, 0);
}

ViewDrawStateValues& ViewDrawState() { return g_viewState; }

CWorldObject*& HighlightedObject() { return g_highlighted; }
