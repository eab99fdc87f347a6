#pragma once
// The world's change reports: the dirty list of game-view rectangles without overlaps that the
// next frame redraws, the full redraw, and scrolling by moving the back buffer's ring start.

#include <array>
#include <cstdint>

#include "platform/back_buffer.h"

// A game-view or scroll-space rectangle; left and top inclusive, right and bottom exclusive.
using WorldRect = platform::SurfaceRect;

inline constexpr int kDirtyListCapacity = 1024;
// The usable length of the list; past it a full redraw is cheaper. While the multi placement
// preview is removed after the world pass the list may hold the whole capacity.
inline constexpr int kDirtyListLimit = 256;

struct DirtyRectState {
    std::array<WorldRect, kDirtyListCapacity> rects {};
    int count = 0;
    // Set by a full redraw, cleared once the next frame has drawn the list; while set nothing is
    // added and nothing scrolls.
    bool fullRedraw = false;
    bool multiPreviewRemoval = false;
    // Counts of what was asked, for diagnostics and tests.
    uint32_t invalidateCount = 0;
    WorldRect lastRect {};
    uint32_t fullRedrawCount = 0;
};
DirtyRectState& GetDirtyRectState();
// Test support: an empty list and no pending redraw.
void ResetDirtyRectState();

// The one entry point for every change of the game view: clipped to the view, split at the ring's
// wrap, added without overlaps. Ignored while a full redraw is pending or the death fade runs.
void InvalidateRect(const WorldRect& rect);
void InvalidateRect(const WorldRect* rect);
// True while InvalidateRect ignores what it is given: a full redraw is pending or the death fade runs.
bool InvalidationsIgnored();
// Adds a rectangle to the list, keeping only its parts that no listed rectangle covers; a full list
// turns into a full redraw.
void AddDirtyRect(const WorldRect& rect);
// Clears the back buffer and invalidates the whole view once (nothing while one is pending, during
// the death fade or without a back buffer).
void RequestFullRedraw();
// The same even while one is pending.
void ClearBackgroundAndRedraw();
// Moves the picture by (dx, dy) pixels by moving the ring start, clears the strips that will enter
// and shifts the list.
void ScrollBackBuffer(int dx, int dy);
// ScrollBackBuffer, then invalidates the entering strips.
void ScrollViewAndInvalidate(int dx, int dy);
