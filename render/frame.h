#pragma once
// One frame's drawing: the world and its lighting into every dirty rectangle (or, while the
// player's death fade runs, the frozen picture darkened one step), then the gumps over it and the
// presentation.

#include <cstdint>
#include <functional>

#include "platform/back_buffer.h"

// The passes the frame calls that belong to the world draw, the lighting, the placement preview and
// the overhead texts. Installed at start-up by their owners; an unset pass is left out.
struct FrameHooks {
    // Draws the world into one dirty rectangle (game-view coordinates) of the back buffer, whose
    // pixel pointer then addresses that rectangle; the render target is set to it as well.
    std::function<void(const platform::SurfaceRect&)> drawWorldInRect;
    // The monochrome and the coloured light pass over the same rectangle.
    std::function<void(const platform::SurfaceRect&)> applyLighting;
    std::function<void(const platform::SurfaceRect&)> applyColoredLighting;
    // Places the multi placement preview under the pointer before the world is drawn.
    std::function<void()> placeMultiPreview;
    // An ownerless overhead text centred in the game view.
    std::function<void(const char* text, int asciiFont, int hue)> showCentredBark;
};
FrameHooks& GetFrameHooks();

// Draws the world and the lighting into every dirty rectangle and empties the list.
void RenderDirtyRects();
// The frame: nothing without a game connection; the death fade's step or the dirty rectangles; then
// the gumps and the present (RedrawGumps over the whole back buffer).
void RenderFrame();
// Lowers every non-zero colour channel of `count` pixels by one step (5-5-5, or 5-6-5 when the
// back buffer is).
void DarkenPixels(uint16_t* pixels, int count);

// RenderFrame calls so far, and whether a full redraw waits.
uint64_t GetRenderedFrameCount();
bool IsFullRedrawPending();
