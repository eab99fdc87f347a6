#pragma once
// The view's draw state that the session and the world resets use before the frame renderer is
// built: the 16-bit back buffer, the scroll start and dirty-rectangle state word, the game area
// size and the highlighted object. The light levels are in render/lighting.h; object
// invalidation is InvalidateWorldObject in render/world_object.h.

#include <cstdint>
#include <vector>

class CWorldObject;

// The 16-bit pixel memory of the game window: rows of width pixels. The view scrolls by moving
// the scroll start, so the buffer is used as a ring.
struct BackBufferState {
    std::vector<uint16_t> pixels;
    int width = 0;
    int height = 0;
};
BackBufferState& BackBuffer();
// Makes a width x height buffer of zero pixels.
void CreateBackBuffer(int width, int height);

struct ViewDrawStateValues {
    int scrollStartX = 0;
    int scrollStartY = 0;
    uint32_t dirtyRectState = 0;
    // The game area in pixels; SetGameAreaSize (render/draw_grid.h) sets it.
    int gameWidth = 640;
    int gameHeight = 480;
};
ViewDrawStateValues& ViewDrawState();

// The object under the pointer that the world view highlights, or null. It may outlive its
// object, so readers check it with IsLiveObject first.
CWorldObject*& HighlightedObject();
