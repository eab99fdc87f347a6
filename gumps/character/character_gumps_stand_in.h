#pragma once
// The least of the character windows that war mode and the gump factory use before they are
// built: the target gumps of the target lists, the paperdoll (its war-mode button pictures), the container and
// stack windows, the item-properties hover and the world view gump with the object under the
// pointer. The character windows replace this file with the same names.

#include <cstdint>

#include "gump/gump.h"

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

// The world view: the game area as a gump.
class CMapGump final : public CGump {
public:
    ~CMapGump() override;
    bool IsWorldViewGump() const override { return true; }
    bool IsClosable() const override { return false; }
    // The object under the pointer, or null; forgotten when that object goes away.
    CWorldObject* objectUnderPointer = nullptr;
};

// The world view gump, or null before it is made.
CMapGump* GetWorldViewGump();
void SetWorldViewGump(CMapGump* gump);
