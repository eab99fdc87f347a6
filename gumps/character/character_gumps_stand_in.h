#pragma once
// The least of the character windows that war mode and the gump factory use before they are
// built: the target gumps of the target lists, the container and
// stack windows, the item-properties hover and the world view gump with the object under the
// pointer. The character windows replace this file with the same names; the world view itself is
// world_view_gump.h.

#include <cstdint>

#include "gump/gump.h"
#include "gumps/character/world_view_gump.h"

class CWorldObject;

// A target gump (a mobile kept by the target lists): its serial and the hits it shows.
class CTargetGump final : public CGump {
public:
    explicit CTargetGump(uint32_t mobileSerial) { ownerSerial = mobileSerial; }
    bool IsTargetGump() const override { return true; }
    uint16_t hits = 0;
    uint16_t hitsMax = 0;
};

// The first top-level target gump of the serial, or null.
CGump* FindTargetGumpBySerial(uint32_t serial);

// A container's window; its contents are drawn by the container windows proper.
class CContainerGump final : public CGump {
public:
    CContainerGump(int x, int y, CWorldObject* owner, int artId, int width, int height)
        : CGump(x, y, nullptr, owner, 1, width, height)
    {
        debugName = "container gump";
        this->artId = artId;
    }
    bool IsContainerGump() const override { return true; }
    // Drops the dragged item (a picture w x h) at a local point: at the point, its picture kept
    // inside the window; false when the window does not take it.
    bool DropItemAt(int px, int py, int w, int h);
};

// The amount window of a pile (stack splitting).
class CStackGump final : public CGump {
public:
    CStackGump(int x, int y, CWorldObject* owner, int artId, int width, int height)
        : CGump(x, y, nullptr, owner, 1, width, height)
    {
        debugName = "stack gump";
        this->artId = artId;
    }
    bool IsStackGump() const override { return true; }
};

// Tells the item-properties gump that the pointer left the gump it was showing.
void EndItemPropertiesHover();
