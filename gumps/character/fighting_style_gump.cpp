/*
 * Builds and runs the fighting style window and holds the code that stores and sends the chosen
 * style. The window opens with the values stored in the session; its buttons and sliders change
 * only the window until one of the apply buttons reads them. SendWarModeWithOptions then writes
 * them back to the session and sends them with the player's war mode. A global pointer holds the
 * single open window, and both the constructor and the destructor keep it right.
 */
#include "gumps/character/fighting_style_gump.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/session.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kWindowArt = 2110;
constexpr int kMinimisedArt = 2131;
constexpr int kThumbArt = 2117;
constexpr int kThumbHoverArt = 2118;
constexpr int kTrackEnd = 197;
// In pixels; a move must exceed it on one axis before a press becomes a drag.
constexpr int kDragThreshold = 4;

CFightingStyleGump* g_fightingStyle = nullptr;

CButtonGump* AddPush(CGump* window, int px, int py, GumpCallback action, int art, int pressed, int hover)
{
    auto* button = new CButtonGump(px, py, CButtonGump::kPush, 0, action, art, pressed, false);
    button->hoverArt = hover;
    button->AddToParent(window);
    return button;
}

CButtonGump* AddArea(
    CGump* window, int left, int top, int right, int bottom, int mode, GumpCallback action, bool minimised)
{
    CButtonGump* area = CButtonGump::CButtonGumpWithSize(left, top, right, bottom, mode, 0, action, minimised);
    // The area has no art of its own, so the whole rectangle takes the press rather than the drawn
    // pixels.
    area->pixelExactHit = false;
    area->AddToParent(window);
    return area;
}

} // namespace

CFightingStyleGump::CFightingStyleGump(int px, int py)
    : CGump(px, py, nullptr, nullptr, 2, GumpArtSize(kWindowArt).width, GumpArtSize(kWindowArt).height)
{
    debugName = "fightingstyle gump";
    // Frame 0 is the full window and frame 1 its minimised picture. Draw and ContainsPoint choose
    // between them by the minimised flag, so both must be made here.
    if (GumpImage* frame = AllocateFrame(0, width, height); frame && width > 0 && height > 0)
        ::DrawGumpArt(SpanCopyNonZero, kWindowArt, 0, 0, frame->View());
    const ArtSize icon = GumpArtSize(kMinimisedArt);
    minimisedWidth = icon.width;
    minimisedHeight = icon.height;
    if (GumpImage* frame = AllocateFrame(1, icon.width, icon.height); frame && icon.width > 0 && icon.height > 0)
        ::DrawGumpArt(SpanCopyNonZero, kMinimisedArt, 0, 0, frame->View());

    thumbA = new CThumbGump(92, 107, false, kTrackEnd, this, kThumbArt);
    thumbA->hoverArt = kThumbHoverArt;
    // The stored value is a place out of 100, the same scale that ThumbValue reads back.
    thumbA->SetPosition(FightingStyleValueA(), 100);
    thumbA->AddToParent(this);
    thumbB = new CThumbGump(92, 150, false, kTrackEnd, this, kThumbArt);
    thumbB->hoverArt = kThumbHoverArt;
    thumbB->SetPosition(FightingStyleValueB(), 100);
    thumbB->AddToParent(this);
    // The areas at both ends of each slider move its thumb by one pixel at a time and repeat while
    // held.
    AddArea(this, 81, 108, 91, 121, CButtonGump::kRepeat, GumpAction(&CFightingStyleGump::ThumbALeft), false);
    AddArea(this, 198, 108, 206, 121, CButtonGump::kRepeat, GumpAction(&CFightingStyleGump::ThumbARight), false);
    AddArea(this, 81, 150, 91, 164, CButtonGump::kRepeat, GumpAction(&CFightingStyleGump::ThumbBLeft), false);
    AddArea(this, 198, 150, 206, 164, CButtonGump::kRepeat, GumpAction(&CFightingStyleGump::ThumbBRight), false);
    // Read once, so the two mode buttons start in opposite states and the sliders agree with them.
    const bool modeOneStored = FightingStyleMode() == 1;
    modeOne = new CButtonGump(151, 64, CButtonGump::kToggle, modeOneStored ? 1 : 0, nullptr, 2111, 2112, false);
    modeOne->hoverArt = 2113;
    modeOne->AddToParent(this);
    modeZero = new CButtonGump(85, 64, CButtonGump::kToggle, modeOneStored ? 0 : 1, nullptr, 2114, 2115, false);
    modeZero->hoverArt = 2116;
    modeZero->AddToParent(this);
    AddArea(this, 254, 20, 277, 44, CButtonGump::kPush, &CGump::Minimise, false);
    AddPush(this, 25, 177, GumpAction(&CFightingStyleGump::CloseWindow), 2119, 2120, 2121);
    AddPush(this, 88, 178, GumpAction(&CFightingStyleGump::ApplyFightingStyle), 2122, 2123, 2124);
    AddPush(this, 151, 177, GumpAction(&CFightingStyleGump::ChooseFightingModeZero), 2125, 2126, 2127);
    AddPush(this, 213, 177, GumpAction(&CFightingStyleGump::ApplyFightingStyleAndClose), 2128, 2129, 2130);
    // Mode 0 doesn't use the two values, so their thumbs are hidden.
    thumbA->visible = thumbB->visible = modeOneStored;
    // The only instance: an earlier one gives way.
    if (g_fightingStyle && IsValidGump(g_fightingStyle))
        delete g_fightingStyle;
    // Set after the delete, because the old window's destructor clears the pointer while it still
    // names that window.
    g_fightingStyle = this;
}

CFightingStyleGump::~CFightingStyleGump()
{
    // The mouse must not stay captured by a window that is gone.
    ReleaseMouseCaptureOf(this);
    // A window that has already been replaced must not clear the pointer to its successor.
    if (g_fightingStyle == this)
        g_fightingStyle = nullptr;
}

// ---- The mode pair and the values ---------------------------------------------------------------------------

void CFightingStyleGump::OnChildChanged(CGump* child)
{
    // Other children report changes too, and only the two mode buttons may reach the cast below.
    if (child != modeOne && child != modeZero)
        return;
    auto* button = static_cast<CButtonGump*>(child);
    // The toggle has already flipped when this runs, so frame 0 means that the player pressed the
    // button that was on.
    if (button->currentFrame == 0) {
        // A mode is left only by choosing the other.
        button->currentFrame = 1;
    } else {
        // Puts every other button of the window on frame 0, which switches off the other half of
        // the pair.
        for (CGump* other = firstChild; other; other = other->next)
            if (other != child && IsValidGump(other) && other->IsButtonGump())
                other->currentFrame = 0;
    }
    thumbA->visible = thumbB->visible = modeOne->currentFrame == 1;
}

void CFightingStyleGump::ChooseFightingModeZero()
{
    // Setting the frame by hand tells nobody, so OnChildChanged is called to switch mode 1 off and
    // hide the sliders. Nothing is sent until the style is applied.
    modeZero->currentFrame = 1;
    OnChildChanged(modeZero);
}

int CFightingStyleGump::ThumbValue(const CThumbGump* thumb)
{
    // The share of the track to the left of the thumb, rounded down: minX 90, maxX 190 and x 115
    // give 25. A track without length gives 0 instead of dividing by zero.
    const int range = thumb->maxX - thumb->minX;
    return range > 0 ? (thumb->x - thumb->minX) * 100 / range : 0;
}

void CFightingStyleGump::ApplyFightingStyle()
{
    // The thumbs keep their places while hidden, so both values are also sent in mode 0.
    SendWarModeWithOptions(modeOne->currentFrame == 1 ? 1 : 0, ThumbValue(thumbA), ThumbValue(thumbB));
}

void CFightingStyleGump::ApplyFightingStyleAndClose()
{
    ApplyFightingStyle();
    // Must stay last, as no member may be used after it.
    delete this;
}

void CFightingStyleGump::CloseWindow() { delete this; }

void CFightingStyleGump::StepThumb(CThumbGump* thumb, int dx)
{
    // A hidden thumb stays put, so the step areas do nothing in mode 0. The clamp keeps the thumb
    // on its track and ThumbValue within 0 to 100.
    if (thumb->visible)
        thumb->x = std::clamp(thumb->x + dx, thumb->minX, thumb->maxX);
}

void CFightingStyleGump::ThumbALeft() { StepThumb(thumbA, -1); }
void CFightingStyleGump::ThumbARight() { StepThumb(thumbA, 1); }
void CFightingStyleGump::ThumbBLeft() { StepThumb(thumbB, -1); }
void CFightingStyleGump::ThumbBRight() { StepThumb(thumbB, 1); }

// ---- Drawing and the mouse ------------------------------------------------------------------------------------

void CFightingStyleGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    currentFrame = minimised ? 1 : 0;
    const GumpRect rect = ScreenRect();
    if (const GumpImage* frame = GetFrame(currentFrame); frame && frame->width > 0)
        BlitImageOnScreen(*frame, rect.left, rect.top, clip);
    if (minimised)
        return;
    // Runs from the last child to the first, so the first child is drawn on top.
    for (CGump* child = lastChild; child; child = child->prev) {
        // Ends the whole walk, because going on would mean reading the link of a child that is no
        // longer valid.
        if (!IsValidGump(child))
            return;
        child->Draw(clip);
    }
}

bool CFightingStyleGump::ContainsPoint(int px, int py)
{
    const GumpImage* frame = GetFrame(minimised ? 1 : 0);
    // A pixel of 0 is transparent, so a press there misses the window. Without a frame no point
    // hits.
    return frame && frame->At(px, py) != 0;
}

void CFightingStyleGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    pressX = px;
    pressY = py;
    pressedFlag = true;
    // Keeps the click count and the press time, by which OnLeftButtonUp recognises a double click.
    CountPress(clickState, pressTime);
}

void CFightingStyleGump::HandleCapturedMouseMove(int px, int py)
{
    if (!pressedFlag)
        return;
    // With a press at x = 10, x = 14 is still a click and x = 15 starts the drag. Once started,
    // smaller moves are followed as well, until the button is released.
    if (!dragging && (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold))
        dragging = true;
    if (dragging)
        MoveBy(px - pressX, py - pressY, true);
}

void CFightingStyleGump::OnMouseTick()
{
    // Forgets a first click once the double-click time has passed. The unsigned subtraction also
    // holds when the tick counter wraps: 0x10 - 0xFFFFFFF0 is 32.
    if (clickState == 1 && platform::GetTickCount32() - pressTime > platform::GetDoubleClickTime())
        clickState = 0;
}

void CFightingStyleGump::OnLeftButtonUp(int, int)
{
    pressedFlag = false;
    if (dragging) {
        dragging = false;
        // A drag must not count as the first half of a double click.
        clickState = 0;
    } else if (clickState == 2) {
        // The count is cleared for the full window too, but a double click only has an effect on
        // the minimised one.
        clickState = 0;
        if (minimised)
            Restore();
    }
    ReleaseMouseCaptureOf(this);
}

void CFightingStyleGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    // A right click closes the window without applying anything; the capture is released before
    // the object goes.
    delete this;
}

// ---- The stored style -----------------------------------------------------------------------------------------

CFightingStyleGump* GetFightingStyleGump()
{
    return g_fightingStyle && IsValidGump(g_fightingStyle) ? g_fightingStyle : nullptr;
}

// Any stored byte other than 1 reads as mode 0, so the mode buttons have a definite state to start
// from.
int FightingStyleMode() { return GetSession().warModeBytes[0] == 1 ? 1 : 0; }
int FightingStyleValueA() { return GetSession().warModeBytes[1]; }
int FightingStyleValueB() { return GetSession().warModeBytes[2]; }

void SendWarModeWithOptions(int mode, int valueA, int valueB)
{
    uint8_t* stored = GetSession().warModeBytes;
    // Stored before the message is built, so the next window opens with this choice even when no
    // message goes out.
    stored[0] = static_cast<uint8_t>(mode == 1 ? 1 : 0);
    // Clamped before the cast, which would otherwise turn 300 into 44.
    stored[1] = static_cast<uint8_t>(std::clamp(valueA, 0, 100));
    stored[2] = static_cast<uint8_t>(std::clamp(valueB, 0, 100));
    const CPlayerMobile* player = GetPlayer();
    std::array<uint8_t, 8> buffer {};
    // Without a player the war-mode byte is 0. Nothing is sent when the message can't be built.
    if (BuildWarModeMessage(buffer, player ? player->m_warMode : 0, { stored[0], stored[1], stored[2] }))
        SendGameMessage(buffer);
}

void RestoreFightingStyleGump(int px, int py, bool minimised)
{
    // The minimised flag is applied only to a new window; one that is already open keeps its
    // state.
    CFightingStyleGump* window = GetFightingStyleGump();
    if (!window) {
        // Made at the record's place, taken onto the screen first (a place as far off as a file can
        // name would not fit in the arithmetic of a move), and placed whole on it before it is
        // minimised there: restored, it opens where it was.
        int screenW = 0, screenH = 0;
        GetGumpScreenSize(screenW, screenH);
        window
            = new CFightingStyleGump(std::clamp(px, 0, std::max(screenW, 0)), std::clamp(py, 0, std::max(screenH, 0)));
        window->AddToParent(nullptr);
        PlaceWindowOnScreen(window, px, py);
        if (minimised)
            window->Minimise();
    }
    // A place from the file lies on the screen, wherever the file says.
    PlaceWindowOnScreen(window, px, py);
}
