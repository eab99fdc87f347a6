#pragma once
// The least of world rendering that the frame tick and the main window call before the renderer is
// built: one frame's drawing (here: the back buffer shown in the main window), the full-redraw
// request and the full-screen switch of the picture. The renderer replaces this file with the
// same names.

#include <cstdint>

#include "render/dirty_rects.h"

// Draws the dirty rectangles and the gumps once; here the world is not drawn yet, so the gumps are
// drawn over the back buffer as it stands and the frame is presented.
void RenderFrame();
// Shows the back buffer in the window with the software cursor composed into it (taken out again
// afterwards), under the present lock.
void PresentFrame();
// Full screen in the FullScreenRes picture size (640 x 480 when that fails). Called under the
// present lock. False when the window could not switch.
bool EnterFullScreen();
void LeaveFullScreen();

// The view scrolled by (dx, dy) pixels: the back buffer moves with it and the uncovered strips
// are redrawn.
void ScrollViewAndInvalidate(int dx, int dy);

// Frames drawn so far, and whether a full redraw waits.
uint64_t GetRenderedFrameCount();
bool IsFullRedrawPending();
