#pragma once
// The world's change reports: rectangles of the game view to redraw and the full-redraw request.

#include <cstdint>

#include "platform/back_buffer.h"

// A game-view or scroll-space rectangle; left and top inclusive, right and bottom exclusive.
using WorldRect = platform::SurfaceRect;

// What the frame renderer learns of changes. The world model and the draw grid report here; until the
// frame renderer exists the reports are only counted, which is also what the tests read.
struct DirtyRectState {
    uint32_t invalidateCount = 0;
    WorldRect lastRect {};
    uint32_t fullRedrawCount = 0;
    bool fullRedraw = false;
};

// Reports a changed screen rectangle. While a full redraw is pending it adds nothing.
void InvalidateRect(const WorldRect& rect);
// Clears the back buffer and asks for the whole view to be drawn again at the next frame.
void RequestFullRedraw();
DirtyRectState& GetDirtyRectState();
// Test support: forgets every report.
void ResetDirtyRectState();
