/*
 * Builds, lays out and paints the framed window that the messenger pages share, and handles its
 * mouse input. Most size changes go through Relayout, which first repaints the picture in frame 0
 * (border, title, header lines) and then moves the buttons, fields and body child over it. Both
 * halves compute the header rows separately from the same flags and offsets, so a change to one
 * has to be made in the other. Frame 1 holds the small icon shown while the window is minimised,
 * and a press state machine with a timer decides when a double click on that icon restores the
 * window.
 */
#include "comms/messenger_gump.h"

#include <algorithm>

#include "app/options.h"
#include "audio/sound_effects.h"
#include "comms/messenger_lists.h"
#include "comms/messenger_store.h"
#include "gump/control_drawing.h"
#include "gump/rich_text_gump.h"
#include "gumps/character/resize_gump.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"

namespace {

// A disabled value of 0 means that the type has no picture of its own for that state;
// CMessengerButtonGump::Draw then falls back to the ordinary button drawing.
struct ButtonArt {
    int normal;
    int pressed;
    int disabled;
};

// Types 3 and 4 change with the style; the rest are the same in every style.
ButtonArt ArtOfType(int type, int style)
{
    switch (type) {
    case 0:
        return { 2703, 2703, 0 };
    case 1:
        return { 2710, 2711, 0 };
    case 2:
        return { 2708, 2709, 0 };
    case 3:
        return style == 0 ? ButtonArt { 4023, 4025, 4024 } : ButtonArt { 249, 248, 247 };
    case 4:
        return style == 0 ? ButtonArt { 4020, 4022, 4021 } : ButtonArt { 243, 241, 242 };
    case 5:
    case 7:
        return { 4014, 4016, 4015 };
    case 6:
        return { 4029, 4031, 4030 };
    case 8:
        return { 4017, 4019, 4018 };
    case 9:
        return { 4002, 4004, 4003 };
    case 10:
        return { 4005, 4007, 4006 };
    case 11:
        return { 4026, 4028, 4027 };
    case 12:
        return { 4011, 4013, 4012 };
    case 13:
        return { 4008, 4010, 4009 };
    // Of the types AddStandardButton accepts, only 14, the check box, has no case above and takes
    // this pair.
    default:
        return { 211, 210, 0 };
    }
}

constexpr int kTitleStyle = 20;
constexpr int kTopTextStyle = 0;
constexpr int kHeaderStyle = 4;
constexpr uint16_t kTextColour = 1;
// The labels end at this x and the values start there. PlaceChildren puts the recipient and
// subject fields at the same x with a literal 120, so the two must change together.
constexpr int kHeaderLabelEnd = 120;
constexpr int kHeaderRow = 23;
// Equals the normal art of type 3 in the styles other than 0. Its height is kept free under the
// top text view.
constexpr int kOkArtStyled = 249;
constexpr int32_t kTopTextColour = 0x7FFF;

} // namespace

// ---- Standard buttons ----------------------------------------------------------------------------

CMessengerButtonGump::CMessengerButtonGump(int mode, int art, int pressed, int disabledArtId, GumpCallback action)
    : CButtonGump(0, 0, mode, 0, action, art, pressed, false)
    , disabledArt(disabledArtId)
{
    debugName = "messenger button gump";
}

void CMessengerButtonGump::Draw(const GumpRect& clip)
{
    // The base Draw is bypassed here, so visibility has to be tested again before the disabled
    // picture is drawn.
    if (disabled && disabledArt != 0) {
        if (!visible)
            return;
        const GumpRect rect = ScreenRect();
        DrawGumpArtOnScreen(SpanCopyNonZero, disabledArt, rect.left, rect.top, clip);
        return;
    }
    CButtonGump::Draw(clip);
}

// ---- The window ----------------------------------------------------------------------------------

CMessengerGump::CMessengerGump(int frameStyle)
    : CChildPanelGump(nullptr, false)
    , style(std::clamp(frameStyle, 0, 3))
{
    debugName = "messenger gump";
    x = y = 0;
}

int CMessengerGump::FrameFirstArt() const
{
    // The constructor clamps style to 0..3, which keeps this index in range. Each value is the
    // first of nine consecutive arts, and RedrawBackground passes first to first + 8.
    static constexpr int kFirst[4] = { 2600, 5054, 9200, 3500 };
    return kFirst[style];
}

int CMessengerGump::CornerWidth() const { return GumpArtSize(FrameFirstArt() + 2).width; }
int CMessengerGump::CornerHeight() const { return GumpArtSize(FrameFirstArt() + 2).height; }

void CMessengerGump::CreateIconFrame() { DrawIconFrame(kIconArt); }

// The order matters: the list and the buttons must exist before ApplySize, because its layout pass
// places only children already stored in the members. The window joins the top level last, when it
// already has its size and picture.
void CMessengerGump::BuildAddressBookFrame(int px, int py, int w, int h, int minimumWidth, int minimumHeight,
    std::initializer_list<std::pair<int, int>> ownButtons)
{
    x = px;
    y = py;
    CreateIconFrame();
    title = u"Addresses";
    addressList = new CMessengerAddressListGump(this);
    AddStandardButton(kCloseButton, 0);
    AddStandardButton(kResizeGrip, 0);
    for (const auto& [type, position] : ownButtons)
        AddStandardButton(type, position);
    // The minimums must be set before ApplySize, which reads them. With a minimum width of 320, a
    // requested width of 200 becomes 320.
    minWidth = minimumWidth;
    minHeight = minimumHeight;
    ApplySize(w, h, true);
    AddToParent(nullptr);
}

// The size comes from kIconArt whichever art is drawn, so the minimised window keeps one size when
// the unread icon replaces the plain one.
void CMessengerGump::DrawIconFrame(int art)
{
    const ArtSize icon = GumpArtSize(kIconArt);
    minimisedWidth = icon.width;
    minimisedHeight = icon.height;
    GumpImage* frame = AllocateFrame(1, icon.width, icon.height);
    if (frame && icon.width > 0 && icon.height > 0)
        ::DrawGumpArt(SpanCopyNonZero, art, 0, 0, frame->View());
}

void CMessengerGump::AddStandardButton(int type, int positionCode)
{
    // A second call for a type already added does nothing, so the first button and its position
    // code stay.
    if (type < 0 || type >= kButtonTypes || buttons[static_cast<size_t>(type)])
        return;
    const ButtonArt art = ArtOfType(type, style);
    // The grip, minimise and close buttons get actions of their own below. Types from kOkButton up
    // keep this dispatcher and carry their type as the command number, so a press on type 7
    // reaches the page as command 7. The check box does so too, but in toggle mode.
    GumpCallback action = &CGump::DispatchButtonCommand;
    int mode = CButtonGump::kPush;
    if (type == kResizeGrip)
        action = GumpAction(&CMessengerGump::BeginMessengerResize);
    else if (type == kMinimiseButton)
        action = &CGump::Minimise;
    else if (type == kCloseButton)
        action = GumpAction(&CMessengerGump::CloseWindow);
    else if (type == kCheckBox)
        mode = CButtonGump::kToggle;
    auto* button = new CMessengerButtonGump(mode, art.normal, art.pressed, art.disabled, action);
    if (type >= kOkButton)
        button->SetCommand(type);
    button->AddToParent(this);
    buttons[static_cast<size_t>(type)] = button;
    positionCodes[static_cast<size_t>(type)] = positionCode;
}

// Gives null for a type out of range, one never added, or a button that is no longer a valid gump,
// so callers need only test the result.
CMessengerButtonGump* CMessengerGump::StandardButton(int type) const
{
    if (type < 0 || type >= kButtonTypes)
        return nullptr;
    CMessengerButtonGump* button = buttons[static_cast<size_t>(type)];
    return button && IsValidGump(button) ? button : nullptr;
}

void CMessengerGump::SetButtonEnabled(int type, bool enabled)
{
    if (CMessengerButtonGump* button = StandardButton(type))
        button->SetDisabled(!enabled);
}

void CMessengerGump::UpdateButtons() { }

void CMessengerGump::BeginMessengerResize() { BeginResizeFromHandle(this, ResizeHandleKind::kFreeWindow); }

// The window no longer exists when this returns, so a caller must not touch it or its members
// afterwards.
void CMessengerGump::CloseWindow() { delete this; }

// The background must come first: it repaints frame 0, and PlaceChildren then draws the check box
// label into that same frame. In the other order the label would be painted over.
void CMessengerGump::Relayout(int newWidth, int newHeight)
{
    if (newWidth > 0)
        width = newWidth;
    if (newHeight > 0)
        height = newHeight;
    RedrawBackground();
    PlaceChildren();
}

void CMessengerGump::RelayoutAtLeastMinimum() { Relayout(std::max(width, minWidth), std::max(height, minHeight)); }

void CMessengerGump::ApplySize(int newWidth, int newHeight, bool applyMinimum)
{
    if (applyMinimum) {
        newWidth = std::max(newWidth, minWidth);
        newHeight = std::max(newHeight, minHeight);
    }
    // Relayout reads 0 or less as "keep the current size", so the floor of 1 makes sure that a
    // tiny or negative request still takes effect.
    Relayout(std::max(newWidth, 1), std::max(newHeight, 1));
}

void CMessengerGump::RedrawBackground()
{
    const int first = FrameFirstArt();
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame)
        return;
    DrawGumpArt(0, 0, width, height,
        { first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6, first + 7, first + 8 }, false, 0, 0);
    frame = GetFrame(0);
    if (!frame)
        return;
    const platform::SurfaceView view = frame->View();
    const GumpRect all { 0, 0, width, height };
    const int cw = CornerWidth();
    const int ch = CornerHeight();
    const UnicodeTextStateScope keep;

    if (!title.empty()) {
        PushUnicodeTextStyle(kTitleStyle);
        const int titleWidth = MeasureUnicodeTextWidth(title);
        // For a window 320 wide and a title 100 wide, centring gives x = 110; otherwise the title
        // starts 2 pixels right of the corner piece.
        const int tx = titleCentred ? (width - titleWidth) / 2 : cw + 2;
        DrawUnicodeText(view, title, tx, 16, kTextColour, all);
        PopUnicodeTextStyle();
    }

    if (!topText.empty()) {
        // Outside style 0 a page may supply a rich-text view for the top text. It gets the area
        // inside the corners, less the height of an OK button at the bottom. Without a valid view,
        // or in style 0, the text is wrapped and painted straight into the picture.
        if (topTextView && IsValidGump(topTextView) && style != 0) {
            topTextView->SetText(topText, kTopTextColour);
            topTextView->SetRect(cw, ch, width - 2 * cw, height - 2 * ch - GumpArtSize(kOkArtStyled).height);
        } else {
            PushUnicodeTextStyle(kTopTextStyle);
            const int left = cw / 2;
            const int right = width - cw / 2;
            DrawWrappedUnicodeText(
                view, std::max(right - left, 1), topText, left, ch + 2, kTextColour, { left, 0, right, height }, false);
            PopUnicodeTextStyle();
        }
    }

    PushUnicodeTextStyle(kHeaderStyle);
    int rowY = ch + 5;
    // Right-aligns the label against kHeaderLabelEnd: a label 40 wide starts at x 80 and its value
    // at 120. A row that is not shown takes no height, so the later ones move up.
    const auto headerRow = [&](bool shown, std::u16string_view label, const std::u16string& text) {
        if (!shown)
            return;
        DrawUnicodeText(view, label, kHeaderLabelEnd - MeasureUnicodeTextWidth(label), rowY, kTextColour, all);
        DrawUnicodeText(view, text, kHeaderLabelEnd, rowY, kTextColour, all);
        rowY += kHeaderRow;
    };
    headerRow(showTo, u"TO: ", toText);
    headerRow(showFrom, u"FROM: ", fromText);
    headerRow(showDate, u"DATE: ", dateText);
    headerRow(showSubject, u"SUBJECT: ", subjectText);
    PopUnicodeTextStyle();
}

void CMessengerGump::PlaceChildren()
{
    const int cw = CornerWidth();
    const int ch = CornerHeight();
    const int W = width;
    const int H = height;

    // Looked up before the loop because the minimise button sits directly left of the close
    // button, or takes its place when there is none.
    const CMessengerButtonGump* close = StandardButton(kCloseButton);
    for (int type = 0; type < kButtonTypes; ++type) {
        CMessengerButtonGump* button = StandardButton(type);
        if (!button)
            continue;
        const int bw = button->width;
        const int bh = button->height;
        const int code = positionCodes[static_cast<size_t>(type)];
        int bx = 0, by = 0;
        if (type == kResizeGrip) {
            bx = W - bw;
            by = H - bh;
        } else if (type == kCloseButton) {
            bx = W - bw - cw;
            by = 12;
        } else if (type == kMinimiseButton) {
            bx = W - bw - cw - (close ? close->width : 0);
            by = 12;
        } else if (code <= 0 || code > 9) {
            // A code outside 1 to 9 centres the button with its top edge on the bottom border's
            // upper edge. The codes 1 to 9 below put its bottom edge there instead.
            bx = (W - bw) / 2;
            by = H - ch;
        } else {
            by = H - bh - ch;
            // Codes 1, 3, 4, 5 spread four buttons with three equal gaps; codes 1, 6, 7, 8, 9, 5
            // spread six with five. For W = 320, cw = 10 and bw = 30, gap3 is 56 and the four
            // stand at x 15, 101, 189 and 280. gap5 is 110, the total of five gaps of 22, so code
            // 6 gives x 67 and code 7 gives 119. The spacing is even only if the buttons of a row
            // are equally wide.
            const int gap3 = (W - 2 * cw - 4 * bw - 10) / 3;
            const int gap5 = W - 2 * cw - 6 * bw - 10;
            switch (code) {
            case 1:
                bx = cw + 5;
                break;
            case 2:
                bx = (W - bw) / 2;
                break;
            case 3:
                bx = gap3 + bw + cw + 5;
                break;
            case 4:
                bx = W - 2 * bw - gap3 - cw - 5;
                break;
            case 5:
                bx = W - bw - cw - 5;
                break;
            default: {
                const int n = code - 5;
                bx = n * gap5 / 5 + n * bw + cw + 5;
                break;
            }
            }
        }
        // In a window too small for its buttons the sums above turn negative; those buttons stop
        // at the left or top edge.
        button->MoveTo(std::max(bx, 0), std::max(by, 0), false);
    }

    // One height serves the recipient field, the subject field and the tall body editor: two field
    // arts plus 18 pixels.
    const int fh = 2 * GumpArtSize(kFieldArt).height + 18;
    const int fw = W - cw / 2 - 120;
    if (recipientField && IsValidGump(recipientField) && fw > 0)
        recipientField->SetRect(120, ch + 5, fw, fh);
    // Follows the rows painted by headerRow: the TO row moves it from ch + 5 to ch + 28, which is
    // one kHeaderRow of 23. The subject field is placed before its own row is added, so it lands
    // beside the SUBJECT label. With all four rows shown the body starts from ch + 97.
    int rowY = ch + 5;
    if (showTo)
        rowY = ch + 28;
    if (showFrom)
        rowY += kHeaderRow;
    if (showDate)
        rowY += kHeaderRow;
    if (subjectField && IsValidGump(subjectField) && fw > 0)
        subjectField->SetRect(120, rowY, fw, fh);
    if (showSubject)
        rowY += kHeaderRow;

    const int left = cw / 2;
    const int right = W - cw / 2;
    const int bottom = H - ch - 5;
    // One body child is placed, the address list before the message list before the text view. If
    // no room is left between the header and the bottom border, the child keeps its old rectangle.
    if (right - left > 0 && bottom - rowY > 0) {
        if (addressList && IsValidGump(addressList)) {
            addressList->SetRect({ left, rowY, right, bottom });
        } else if (messageList && IsValidGump(messageList)) {
            messageList->SetRect({ left, rowY, right, bottom }, -1, -1, -1);
        } else if (bodyView && IsValidGump(bodyView)) {
            // The tall editor has a fixed height and starts 31 pixels below the header rows; an
            // ordinary body view fills the space down to the bottom border.
            if (tallBodyEditor)
                bodyView->SetRect(left, rowY + 31, right - left, fh);
            else if (bottom - (rowY + 4) > 0)
                bodyView->SetRect(left, rowY + 4, right - left, bottom - (rowY + 4));
        }
    }

    // The check box's label belongs to the window's picture, beside the box's new place.
    const CMessengerButtonGump* box = StandardButton(kCheckBox);
    if (box && !checkBoxLabel.empty()) {
        if (GumpImage* frame = GetFrame(0)) {
            const UnicodeTextStateScope keep;
            PushUnicodeTextStyle(kHeaderStyle);
            DrawUnicodeText(frame->View(), checkBoxLabel, box->x + box->width + 5, box->y,
                ScreenColour(static_cast<uint16_t>(GetOptions().chatColorInput)), { 0, 0, width, height });
            PopUnicodeTextStyle();
        }
    }
}

// ---- Virtual operations ----------------------------------------------------------------------------

CGump* CMessengerGump::HitTest(int px, int py, CGump* excluded)
{
    if (!ContainsPoint(px, py))
        return nullptr;
    if (minimised)
        return this;
    // The first visible child in list order that contains the point takes the hit. Coordinates are
    // made relative to the child before it is asked. An invalid child ends the search with no hit,
    // since its next pointer cannot be followed.
    for (CGump* child = firstChild; child; child = child->next) {
        if (!IsValidGump(child))
            return nullptr;
        if (!child->visible || child == excluded)
            continue;
        const int cx = px - child->x, cy = py - child->y;
        if (child->ContainsPoint(cx, cy))
            return child->HitTest(cx, cy, nullptr);
    }
    return this;
}

void CMessengerGump::Draw(const GumpRect& clip)
{
    // Runs before the visibility test, so the disabled flags are brought up to date even for a
    // hidden or minimised window.
    UpdateButtons();
    if (!visible)
        return;
    if (!minimised) {
        currentFrame = 0;
        CGump::Draw(clip);
        return;
    }
    // The icon tells whether unread mail waits, on every frame.
    DrawIconFrame(CountUnreadMessengerMessages() > 0 ? kUnreadIconArt : kIconArt);
    const GumpImage* icon = GetFrame(1);
    if (!icon || icon->width == 0)
        return;
    const GumpRect rect = ScreenRect();
    GumpRect area;
    if (IntersectRects({ rect.left, rect.top, rect.left + icon->width, rect.top + icon->height }, clip, area))
        BlitImageOnScreen(*icon, rect.left, rect.top, area);
}

bool CMessengerGump::ContainsPoint(int px, int py)
{
    if (noHit)
        return false;
    if (minimised) {
        const GumpImage* icon = GetFrame(1);
        // Only the drawn pixels of the icon can be hit; a pixel of 0 is transparent.
        return icon && icon->At(px, py) != 0;
    }
    if (px < 0 || py < 0 || px >= width || py >= height)
        return false;
    // The children are asked before the picture, so a child still takes hits where it lies over a
    // transparent part of the frame.
    for (CGump* child = firstChild; child; child = child->next) {
        if (!IsValidGump(child))
            break;
        if (child->visible && child->ContainsPoint(px - child->x, py - child->y))
            return true;
    }
    const GumpImage* frame = GetFrame(0);
    return frame && frame->At(px, py) != 0;
}

void CMessengerGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    // Bringing the window to the front may end its life, so this is checked before any member is
    // written.
    if (!IsValidGump(this))
        return;
    pressX = px;
    pressY = py;
    pressed = true;
    if (minimised) {
        // The first press on the icon starts the clock. A second one that comes before OnMouseTick
        // resets the state counts as a double click, which is carried out on release.
        if (iconClickState == 1) {
            iconClickState = 2;
        } else {
            iconClickState = 1;
            iconClickTime = platform::GetTickCount32();
        }
    }
    OnPressedBringPicker();
}

void CMessengerGump::OnPressedBringPicker() { }

void CMessengerGump::OnLeftButtonUp(int, int)
{
    pressed = false;
    // OnMouseTick sets singleClick when the button is held longer than the double-click time. Such
    // a release ends a long press or a drag and must not count towards a double click. After a
    // short first click, state 1 is left standing so that a second press can complete it.
    if (singleClick) {
        singleClick = false;
        iconClickState = 0;
    } else if (iconClickState == 2) {
        iconClickState = 0;
        if (minimised) {
            Restore();
            PlaySound(kRestoreSound, 0, 0, 0, 0, 0);
            DrawIconFrame(kIconArt);
        }
    }
    ReleaseMouseCaptureOf(this);
}

void CMessengerGump::HandleCapturedMouseMove(int px, int py)
{
    // The grip doubles as the sign that a window may be dragged: without one, the mouse does not
    // move it.
    if (pressed && StandardButton(kResizeGrip))
        MoveBy(px - pressX, py - pressY, true);
}

void CMessengerGump::OnMouseTick()
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    if (iconClickState == 1 && platform::GetTickCount32() - iconClickTime > platform::GetDoubleClickTime()) {
        iconClickState = 0;
        if (pressed)
            singleClick = true;
    }
}

// The minimum size is not applied here, and a value of 0 or less leaves that dimension as it is.
void CMessengerGump::Resize(int newWidth, int newHeight, int) { Relayout(newWidth, newHeight); }

void CMessengerGump::OnKey(int code)
{
    // Keys reach only the body text view; in a window without one they are dropped.
    if (bodyView && IsValidGump(bodyView))
        bodyView->OnKey(code);
}

void CMessengerGump::Notify(int, const char16_t*, CGump*) { }

std::u16string FirstRunText(const CRichTextGump* view)
{
    if (!view || !IsValidGump(view))
        return {};
    return view->Text();
}
