#pragma once
// The least of world rendering that the session uses before the renderer is built: the 16-bit
// back buffer, the view's draw state (scroll start, dirty-rectangle word, light levels, game
// area size), the highlighted object and the invalidation of one object. The renderer replaces
// this file with the same names.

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
    int globalLightLevel = 0;
    int personalLightLevel = 0;
    int gameWidth = 640;
    int gameHeight = 480;
};
ViewDrawStateValues& ViewDrawState();

// The object under the pointer that the world view highlights, or null.
CWorldObject*& HighlightedObject();
// Invalidates the screen rectangle of a placed object; ignores null and freed objects.
void InvalidateWorldObject(CWorldObject* object);
int GetInvalidatedObjectCountForTest();
