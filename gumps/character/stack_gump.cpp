/*
 * Lets the player choose how many items of a pile to pick up. The thumb and the keyboard both end
 * in `amount`, and each refreshes `amountText` and the picture, while typing also moves the thumb.
 * `Accept` takes the chosen amount and destroys the window. The pile and the window point at each
 * other, so the pile is checked for being alive before each use.
 */
#include "gumps/character/stack_gump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/utilities.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/spans.h"
#include "world/object_updates.h"
#include "world/world_objects.h"

namespace {

constexpr int kTextFont = 1;
constexpr int kTextHue = 902;
constexpr int kTextX = 29;
constexpr int kTextTop = 42;
constexpr int kThumbArt = 2117;
constexpr int kThumbHoverArt = 2118;
constexpr int kOkArt = 2141;
constexpr int kOkPressedArt = 2142;
constexpr int kOkHoverArt = 2076;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

// The pile, when it is still alive (the liveness check comes before anything reads the object).
CDynamicItem* AsPile(CWorldObject* object)
{
    return object && IsLiveObject(object) ? dynamic_cast<CDynamicItem*>(object) : nullptr;
}

} // namespace

CStackGump::CStackGump(int px, int py, CWorldObject* pile)
{
    debugName = "stack gump";
    x = savedX = iconX = px;
    y = savedY = iconY = py;
    artId = kArt;
    ownerObject = pile;
    const ArtSize size = GumpArtSize(kArt);
    // Rounds the width up to a multiple of 8, so 61 becomes 64; the row pitch follows it.
    width = (size.width + 7) & ~7;
    height = size.height;
    rowPitch = width;
    AllocateFrame(0, width, height);
    if (CDynamicItem* item = AsPile(pile)) {
        item->m_stackGump = this;
        ownerSerial = item->GetSerial();
        amount = maximum = item->m_amount;
    } else {
        amount = 0;
        maximum = 1;
    }
    SetAmountText(amount);
    // The focus is taken before `Redraw` below, which draws the caret only for the gump that holds
    // it.
    SetKeyboardFocus(this);

    thumb = new CThumbGump(28, 16, false, 136, this, kThumbArt);
    thumb->hoverArt = kThumbHoverArt;
    thumb->SetPosition(amount, maximum);
    thumb->AddToParent(this);
    okButton = new CButtonGump(
        102, 37, CButtonGump::kPush, 0, GumpAction(&CStackGump::Accept), kOkArt, kOkPressedArt, false);
    okButton->hoverArt = kOkHoverArt;
    okButton->AddToParent(this);
    Redraw();
}

CStackGump::~CStackGump()
{
    // The pile's link is cleared only if it still names this window, since a later window may have
    // replaced it.
    if (CDynamicItem* item = AsPile(ownerObject); item && item->m_stackGump == this)
        item->m_stackGump = nullptr;
}

void CStackGump::SetAmountText(int value) { std::snprintf(amountText, sizeof amountText, "%d", value); }

// An emptied text counts as 0, which `Accept` treats as taking nothing.
void CStackGump::AmountFromText() { amount = amountText[0] ? std::atoi(amountText) : 0; }

void CStackGump::Redraw()
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    frame->Clear();
    platform::SurfaceView view = frame->View();
    ::DrawGumpArt(SpanCopyNonZero, kArt, 0, 0, view);
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(kTextFont, "Aq", w, h, baseline);
    const int lineY = kTextTop + baseline;
    const platform::SurfaceRect clip { 0, 0, frame->width, frame->height };
    DrawAsciiText(kTextX, lineY, kTextFont, kTextHue, amountText, view, clip);
    if (KeyboardFocusGump() == this) {
        int textWidth = 0;
        MeasureAsciiText(kTextFont, amountText, textWidth, h, baseline);
        DrawAsciiText(30 + textWidth, lineY, kTextFont, kTextHue, "_", view, clip);
    }
}

// ---- Mouse ----------------------------------------------------------------------------------------------------

void CStackGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    moving = 1;
    BringToFront();
    SetKeyboardFocus(this);
    SetMouseCapture(this);
    Redraw();
}

void CStackGump::OnLeftButtonUp(int, int)
{
    moving = 0;
    ReleaseMouseCaptureOf(this);
}

void CStackGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    delete this;
}

void CStackGump::HandleCapturedMouseMove(int px, int py)
{
    if (moving && (px != pressX || py != pressY))
        MoveBy(px - pressX, py - pressY, true);
}

// Scales the thumb's position to the pile and rounds down: position 68 of 136 with 5 items gives
// 2. The product is made in 64 bits so a large pile can't overflow it.
void CStackGump::OnThumbMoved(int position, int range, CGump*)
{
    // A track without length has no share to give.
    amount = range > 0 ? static_cast<int>(static_cast<int64_t>(position) * maximum / range) : 0;
    SetAmountText(amount);
    Redraw();
}

// ---- Keys -----------------------------------------------------------------------------------------------------

void CStackGump::OnKey(int code)
{
    if (code == kEnter) {
        // `Accept` deletes this window, so nothing may touch a member after it.
        Accept();
        return;
    }
    const bool digit = code >= '0' && code <= '9';
    if (!digit && code != kBackspace)
        return;
    // The first digit or backspace replaces the starting amount instead of editing it.
    if (!typed) {
        amountText[0] = 0;
        typed = 1;
    }
    size_t length = std::strlen(amountText);
    if (code == kBackspace) {
        if (length > 0)
            amountText[length - 1] = 0;
    } else if (!(code == '0' && length == 0) && length + 1 < sizeof amountText) {
        // The digit is tried first and taken back if the number passes the pile: with 60 items, 6
        // then 5 leaves 6. Seven digits at most fit the buffer, and a leading 0 is refused.
        amountText[length] = static_cast<char>(code);
        amountText[length + 1] = 0;
        if (std::atoi(amountText) > maximum)
            amountText[length] = 0;
    }
    AmountFromText();
    Redraw();
    if (thumb && IsValidGump(thumb))
        thumb->SetPosition(amount, maximum);
}

void CStackGump::Accept()
{
    // Amount and pile are copied to locals because the window is gone before the pickup starts.
    const int chosen = amount;
    CDynamicItem* pile = AsPile(ownerObject);
    ReleaseMouseCaptureOf(this);
    delete this;
    if (pile && chosen != 0)
        PickUpWorldItem(pile, chosen);
}
