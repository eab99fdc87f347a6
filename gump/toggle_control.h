#pragma once
// CToggleControl: a check box: its art (off, on, hover and disabled forms) with an 8-bit label
// beside it, flipped by each enabled click; it tells its parent through CGump::OnChildChanged.

#include <string_view>

#include "gump/gump.h"

class CToggleControl : public CGump {
public:
    // The height is the off art's; the width the art's + the label's (in the 8-bit font) + 4, made
    // even. The label is drawn once, in the font and hue, beside the art.
    CToggleControl(int x, int y, int offArt, int onArt, int font, int hue, std::string_view label, bool initiallyOn,
        int disabledOffArt, int disabledOnArt);

    // Repaints the art part of the bitmap for the current state.
    void Redraw();
    bool IsOn() const { return on; }
    void SetOn(bool value);

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    bool IsToggleControl() const override { return true; }

    int32_t onArt = 0;
    int32_t disabledOffArt = 0;
    int32_t disabledOnArt = 0;
    int32_t hoverOffArt = 0;
    int32_t hoverOnArt = 0;
    bool held = false;
    bool hovered = false;
    bool on = false;
    bool disabled = false;
};
