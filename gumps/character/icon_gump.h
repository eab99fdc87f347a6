#pragma once
// CIconGump: the base of the small top-level gumps that stand on the desktop by themselves (spell,
// skill and ability icons, the dice and the mahjong pieces). A single click or a press held past
// the double-click time only moves the icon; a double click runs its one action (Activate). A
// right-button release closes it; the close-all operations leave it alone.

#include <cstdint>

#include "gump/gump.h"

class CIconGump : public CGump {
public:
    // At (x, y), every icon field 0, no owner. The member sets its debug name, art, size and frame.
    CIconGump(int x, int y);
    ~CIconGump() override;

    // The bitmap at the icon's place, colour 0 see-through; children are not drawn.
    void Draw(const GumpRect& clip) override;
    // Anywhere inside the width and height, not pixel-exact.
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    // While the button is down the press point stays under the pointer.
    void HandleCapturedMouseMove(int px, int py) override;
    // A first press left alone past the double-click time is no click any more; held, it is a drag.
    void OnMouseTick() override;
    bool IsClosable() const override { return false; }
    // The double click's action; the base does nothing.
    virtual void Activate();

    // The current press has turned into a plain drag (no click follows).
    int32_t dragged = 0;
    int32_t buttonDown = 0;
    uint32_t pressTime = 0;
    // 0 none, 1 first press seen, 2 second press within the double-click time.
    int32_t clickState = 0;
};
