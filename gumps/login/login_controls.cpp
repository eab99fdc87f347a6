/*
 * Builds the shared pieces of the login windows: push buttons, art backgrounds, labels and a
 * draggable box. The helpers that add a control hand it to the parent and return it for further
 * setup.
 */
#include "gumps/login/login_controls.h"

#include <algorithm>

#include "gump/gump_art.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"

// The base gets no callback, since the action is a free function and is run by OnLeftButtonUp
// instead.
CLoginScreenButton::CLoginScreenButton(int x, int y, int art, int pressedArt, int hoverArt, int tooltip, Action action)
    : CButtonGump(x, y, kPush, 0, nullptr, art, pressedArt, false)
    , action_(action)
{
    this->hoverArt = hoverArt;
    if (tooltip)
        tooltipCliloc = tooltip;
}

void CLoginScreenButton::OnLeftButtonUp(int px, int py)
{
    // State and action are copied before the base handles the release, because that call may
    // change or destroy the button.
    const bool fires = !disabled && mode == kPush;
    const Action action = action_;
    CButtonGump::OnLeftButtonUp(px, py);
    // The action may close every window, this button with it: nothing of it is used afterwards.
    if (fires && action)
        action();
}

CButtonGump* AddPushButton(
    CGump* parent, int x, int y, int art, int pressedArt, int hoverArt, int tooltip, GumpCallback callback)
{
    auto* button = new CButtonGump(x, y, CButtonGump::kPush, 0, callback, art, pressedArt, false);
    button->hoverArt = hoverArt;
    if (tooltip)
        button->tooltipCliloc = tooltip;
    button->AddToParent(parent, 0);
    return button;
}

GumpImage* SizeToArtBackground(CGump* gump, int artId)
{
    int w = 0, h = 0;
    GetGumpArtSize(artId, w, h);
    // The art id and size are set before rendering. A missing size is raised to 1 x 1, so the
    // frame is not empty.
    gump->artId = artId;
    gump->width = std::max(w, 1);
    gump->height = std::max(h, 1);
    RenderArtIntoFrame(gump);
    return gump->GetFrame(0);
}

CInputControl* AddLabel(
    CGump* parent, std::string_view text, int x, int y, int width, int height, int font, int hue, int maximum)
{
    CInputControl* label
        = CInputControl::CInputControlSized(x, y, width, height, 2, maximum, font, hue, false, false, false);
    label->SetText(text);
    label->Render();
    label->AddToParent(parent, 0);
    return label;
}

void CDraggableBoxGump::OnLeftButtonDown(int px, int py)
{
    BringToFront(0);
    dragging_ = true;
    pressX = px;
    pressY = py;
}

void CDraggableBoxGump::OnLeftButtonUp(int, int)
{
    dragging_ = false;
    SetMouseCapture(nullptr);
}

void CDraggableBoxGump::HandleCapturedMouseMove(int px, int py)
{
    // The press point stays fixed during the drag; each move shifts the box by the pointer's
    // distance from it, which keeps the held spot under the pointer.
    if (dragging_)
        MoveBy(px - pressX, py - pressY, true);
}
