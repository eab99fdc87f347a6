#pragma once
// The drag gump: the picture of the item being dragged, following the pointer from the pick-up
// (PickUpWorldItem fills the drag record and makes it) until the left button lets it go over the
// world, a mobile, a container, a name label or a paperdoll. Each drop sends one drop (0x08) or
// wear (0x13) message and ends the drag; a drop that is not allowed plays the refusal sound and
// the picture stays with the pointer.

#include <cstdint>

#include "gump/gump.h"

class CPaperdollGump;
class CWorldObject;

class CDragGump final : public CGump {
public:
    static constexpr int kRefusalSound = 81;

    // Everything comes from the drag record; a drag gump left from an earlier drag is deleted.
    CDragGump();
    ~CDragGump() override;

    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    bool IsClosable() const override { return false; }
    bool IsDragGump() const override { return true; }

    // True when the drop on the object was handled (a message sent, or refused with the sound);
    // false when the point is to be treated as ground.
    bool DropOnObject(CWorldObject* object);

    // Weak: checked with IsValidGump before every use.
    CPaperdollGump* markedPaperdoll = nullptr;
    int rightButtonHeld = 0;

private:
    void BuildPicture();
    void Follow(int px, int py);
    void DropOnWorldView(CGump* view, int sx, int sy);
    void Refuse();
    void SetMarkedPaperdoll(CPaperdollGump* paperdoll, int layer);
};

// The one drag gump, or null.
CDragGump* GetDragGump();
