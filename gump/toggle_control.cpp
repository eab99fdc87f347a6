/*
 * Runs a check box from one bitmap: the label is painted once, and Redraw replaces just the art
 * beside it. A press marks the control as held, and the release flips the state, repaints and then
 * tells the parent. Hover changes repaint only when there is hover art.
 */
#include "gump/toggle_control.h"

#include <algorithm>

#include "app/main_window.h"
#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "render/art.h"
#include "render/ascii_fonts.h"

CToggleControl::CToggleControl(int px, int py, int offArt, int onArtId, int font, int hue, std::string_view label,
    bool initiallyOn, int disabledOff, int disabledOn)
{
    debugName = "ToggleControl gump";
    x = savedX = iconX = px;
    y = savedY = iconY = py;
    artId = offArt;
    onArt = onArtId;
    disabledOffArt = disabledOff;
    disabledOnArt = disabledOn;
    on = initiallyOn;
    const ArtSize art = GumpArtSize(offArt);
    int labelWidth = 0, labelHeight = 0, baseline = 0;
    MeasureAsciiText(font, label, labelWidth, labelHeight, baseline);
    width = art.width + labelWidth + 4;
    // Art 20 wide with a label of 31 gives 55, made 56.
    if (width & 1)
        ++width;
    height = art.height;
    rowPitch = width;
    GumpImage* image = AllocateFrame(0, width, height);
    // Centred on the art's height: art 20 high, label 12 and baseline 9 give y = 4 + 9 + 2 = 15.
    DrawAsciiText(art.width + 4, (art.height - labelHeight) / 2 + baseline + 2, font, hue, label, image->View(),
        { 0, 0, image->width, image->height });
    Redraw();
}

void CToggleControl::SetOn(bool value)
{
    // The parent gets no notice, so it can set the state without hearing its own change.
    on = value;
    Redraw();
}

void CToggleControl::Redraw()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    const ArtSize art = GumpArtSize(artId);
    // Rounded up to even, 15 to 16, which still ends before the label at 19. The bitmap's size
    // bounds the clearing.
    const int clearWidth = std::min<int>((art.width + 1) & ~1, image->width);
    const int clearHeight = std::min<int>(art.height, image->height);
    // Without this the previous state's art would remain when the new one is smaller or is 0.
    for (int row = 0; row < clearHeight; ++row)
        std::fill_n(image->pixels.begin() + static_cast<ptrdiff_t>(row) * image->width, clearWidth, 0);
    int shown = on ? onArt : artId;
    // Hover art comes before the disabled art, and hoverOffArt decides for both states.
    if (hoverOffArt != 0 && hovered)
        shown = on ? hoverOnArt : hoverOffArt;
    else if (disabled)
        shown = on ? disabledOnArt : disabledOffArt;
    if (shown != 0)
        ::DrawGumpArt(SpanCopyNonZero, shown, 0, 0, image->View());
}

bool CToggleControl::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CToggleControl::OnLeftButtonDown(int px, int py)
{
    if (parent && IsValidGump(parent))
        parent->BringToFront(0);
    held = true;
    pressX = px;
    pressY = py;
}

void CToggleControl::OnLeftButtonUp(int, int)
{
    held = false;
    // Released before the disabled test, so a disabled box does not keep the mouse.
    SetMouseCapture(nullptr);
    if (disabled)
        return;
    on = !on;
    Redraw();
    // Told last, so the parent already reads the new state from IsOn.
    if (parent && IsValidGump(parent))
        parent->OnChildChanged(this);
}

void CToggleControl::OnRightButtonUp(int px, int py)
{
    SetMouseCapture(nullptr);
    if (parent && IsValidGump(parent))
        parent->OnRightButtonUp(px, py);
}

void CToggleControl::OnMouseMove(int, int)
{
    // Moves keep coming while the pointer is inside; only the first one repaints.
    if (!hovered) {
        hovered = true;
        if (hoverOffArt != 0)
            Redraw();
    }
    if (!disabled)
        SetCursorForKind(0);
}

void CToggleControl::OnMouseLeave()
{
    hovered = false;
    if (hoverOffArt != 0)
        Redraw();
}
