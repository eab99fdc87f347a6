#include "gumps/character/icon_gump.h"

#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "platform/clock.h"
#include "platform/double_click.h"

CIconGump::CIconGump(int px, int py)
{
    debugName = "icon gump";
    x = savedX = iconX = px;
    y = savedY = iconY = py;
}

CIconGump::~CIconGump() = default;

void CIconGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    const GumpImage* frame = GetFrame(currentFrame);
    if (!frame)
        return;
    const GumpRect rect = ScreenRect();
    GumpRect area;
    if (IntersectRects({ rect.left, rect.top, rect.left + frame->width, rect.top + frame->height }, clip, area))
        BlitImageOnScreen(*frame, rect.left, rect.top, area);
}

bool CIconGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CIconGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    BringToFront();
    buttonDown = 1;
    CountPress(clickState, pressTime);
}

void CIconGump::OnLeftButtonUp(int, int)
{
    buttonDown = 0;
    // The capture goes first: the action may hand it to a gump of its own.
    ReleaseMouseCaptureOf(this);
    if (dragged) {
        dragged = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        Activate();
    }
}

void CIconGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    delete this;
}

void CIconGump::HandleCapturedMouseMove(int px, int py)
{
    if (buttonDown && (px != pressX || py != pressY))
        MoveBy(px - pressX, py - pressY, true);
}

void CIconGump::OnMouseTick()
{
    if (clickState == 1 && platform::GetTickCount32() - pressTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (buttonDown)
            dragged = 1;
    }
}

void CIconGump::Activate() { }
