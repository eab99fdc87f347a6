#pragma once
// The view's draw state that the session and the world resets use: the scroll start (the back
// buffer's ring x and ring y, render/back_buffer.h), the dirty-rectangle state word and the
// highlighted object. The game area's size has one home, GetGameWindowWidth/Height
// (world/world_helpers.h). The light levels are in render/lighting.h; object invalidation is
// InvalidateWorldObject in render/world_object.h.

#include <cstdint>

#include "render/back_buffer.h"

class CWorldObject;

struct ViewDrawStateValues {
    // The ring start as a column and a row of the back buffer.
    int scrollStartX = 0;
    int scrollStartY = 0;
    uint32_t dirtyRectState = 0;
};
ViewDrawStateValues& ViewDrawState();

// The object under the pointer that the world view highlights, or null. It may outlive its
// object, so readers check it with IsLiveObject first.
CWorldObject*& HighlightedObject();
