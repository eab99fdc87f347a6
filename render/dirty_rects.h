#pragma once
// The world's change reports: rectangles of the game view to redraw and the full-redraw request.

#include <cstdint>

// A scroll-space or screen rectangle; left and top inclusive, right and bottom exclusive.
struct WorldRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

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
