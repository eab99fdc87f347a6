#pragma once
// The least of the character windows that war mode and the gump factory use before they are
// built: the target gumps of the target lists, the paperdoll (its war-mode button pictures), the container and
// stack windows, the item-properties hover and the world view gump with the object under the
// pointer. The character windows replace this file with the same names; the world view itself is
// world_view_gump.h.

#include <cstdint>

#include "gump/gump.h"
#include "gumps/character/world_view_gump.h"

class CWorldObject;

// A target gump (a mobile kept by the target lists): its serial, its kind (1 the current target, 2
// the last attacker, set by its creator) and the hits it shows.
class CTargetGump final : public CGump {
public:
    explicit CTargetGump(uint32_t mobileSerial) { ownerSerial = mobileSerial; }
    bool IsTargetGump() const override { return true; }
    int kind = 0;
    uint16_t hits = 0;
    uint16_t hitsMax = 0;
};

// The first top-level target gump of the serial, or null.
CGump* FindTargetGumpBySerial(uint32_t serial);

class CPaperdollGump final : public CGump {
public:
    explicit CPaperdollGump(uint32_t mobileSerial)
        : serial(mobileSerial)
    {
    }
    bool IsPaperdollGump() const override { return true; }

    uint32_t serial;
    // The war-mode button's pictures: normal, pressed, hover.
    uint16_t warModeButtonArt[3] = { 2021, 2022, 2023 };
    // The free layer marked for a dragged item that could be worn there, -1 for none.
    int markedLayer = -1;
    int markBlink = 0;
    int redrawRequests = 0;
    void SetNeedsRedraw() { ++redrawRequests; }
    // The worn item drawn at a local point; the paperdoll's own drawing has none yet.
    CWorldObject* WornItemAt(int, int) { return nullptr; }
};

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
