/*
 * Keeps lists of text entries, draws them into the bitmap of frame 0 and lets the player pick one
 * with the mouse. The base class holds the entries, the scroll position and the press state, while
 * the two lists built on it supply the drawing and PickAt. A press only records its point; the
 * next mouse tick, or a release that comes sooner, makes the pick. A pick fills the linked input
 * field or, in the scrolling list without one, chooses a server, and it may delete the list.
 * Adding entries doesn't redraw, so new ones appear with the next DrawEntries.
 */
#include "gump/choice_gumps.h"

#include <algorithm>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/input_control.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "gump/unicode_input_control.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "net/connection_registry.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"

namespace {

constexpr int kHoverHue = 53;
constexpr int kStatusFont = 6;
constexpr int kUpArt = 250;
constexpr int kUpPressedArt = 251;
constexpr int kDownArt = 252;
constexpr int kDownPressedArt = 253;
constexpr int kThumbArt = 254;
constexpr int kTrackBottomArt = 255;
constexpr int kTrackMiddleArt = 256;
constexpr int kTrackTopArt = 257;
constexpr int kFirstMarkArt = 2360;
constexpr uint32_t kSortTitleCliloc = 1044580;

// The position in kSortButtons is the command id the button reports; tooltip is a cliloc number.
struct SortButton {
    int x, art, pressed, hover, tooltip;
};
constexpr SortButton kSortButtons[3]
    = { { 80, 2363, 2364, 2365, 100060 }, { 188, 2366, 2367, 2368, 100059 }, { 296, 2369, 2370, 2371, 100058 } };

template <typename Text> Text Cut(Text text, size_t limit)
{
    using Char = typename Text::value_type;
    // Ends the text at its first zero character, at the limit or at its own end, whichever comes
    // first. Without a zero, find returns the largest size_t, which min then ignores.
    return text.substr(0, std::min({ text.find(Char(0)), limit, text.size() }));
}

int Baseline(int font)
{
    int w = 0, h = 0, baseline = 0;
    // A fixed sample with a capital and a descender gives the same baseline for all rows, whatever
    // their text.
    MeasureAsciiText(font, "Aq", w, h, baseline);
    return baseline;
}

} // namespace

// ---- The shared part ------------------------------------------------------------------------------------

CChoiceGumpBase::CChoiceGumpBase(
    int px, int py, int w, int h, CGump* ownerGump, CGump* linkedField, bool wideEntryTexts)
    : owner(ownerGump)
    , linkedInput(linkedField)
    , wideTexts(wideEntryTexts)
{
    PlaceWithFrame(*this, px, py, std::max(w, 1), std::max(h, 1));
}

bool CChoiceGumpBase::AddEntry(
    int32_t id, std::string_view text, int hue, std::string_view column2, std::string_view column3)
{
    // count is also the next free slot, so it has to stay within the array.
    if (count >= kMaxEntries || count < 0)
        return false;
    ChoiceEntry& entry = entries_[static_cast<size_t>(count++)];
    entry.id = id;
    entry.hue = static_cast<int16_t>(hue);
    entry.text = Cut(std::string(text), kMaxEntryText);
    entry.wideText = std::u16string(entry.text.begin(), entry.text.end());
    // Where char is signed, a byte above 0x7F widens with its sign: 0xE9 becomes 0xFFE9, and the
    // mask brings it back to 0x00E9.
    for (char16_t& c : entry.wideText)
        c &= 0xFF;
    entry.column2 = Cut(std::string(column2), kMaxEntryText);
    entry.column3 = Cut(std::string(column3), kMaxEntryText);
    return true;
}

bool CChoiceGumpBase::AddEntry(int32_t id, std::u16string_view text, int hue)
{
    if (count >= kMaxEntries || count < 0)
        return false;
    ChoiceEntry& entry = entries_[static_cast<size_t>(count++)];
    entry.id = id;
    entry.hue = static_cast<int16_t>(hue);
    entry.wideText = Cut(std::u16string(text), kMaxEntryText);
    entry.text.clear();
    // Characters that don't fit in one byte become question marks in the narrow copy; the wide
    // text keeps them.
    for (char16_t c : entry.wideText)
        entry.text += c < 0x100 ? static_cast<char>(c) : '?';
    // Keeps a slot that is used again from showing old column texts.
    entry.column2.clear();
    entry.column3.clear();
    return true;
}

// Only the texts go: count, ids and hues stay, so the rows still exist and can be picked.
void CChoiceGumpBase::ClearEntryTexts()
{
    for (ChoiceEntry& entry : entries_) {
        entry.text.clear();
        entry.wideText.clear();
        entry.column2.clear();
        entry.column3.clear();
    }
}

void CChoiceGumpBase::SetStatusText(std::string_view text) { statusText = Cut(std::string(text), kMaxEntryText); }

int CChoiceGumpBase::EntryAtY(int py, int rowHeight) const
{
    // Without the check on top, a point just above the list would divide to 0 and hit the first
    // row.
    if (rowHeight <= 0 || py < textRect.top)
        return -1;
    // With top 10, rows 20 high and firstShown 3, a point at y 55 gives 3 + 45 / 20 = 5.
    const int64_t index = int64_t { firstShown } + (py - textRect.top) / rowHeight;
    return index < count ? static_cast<int>(index) : -1;
}

void CChoiceGumpBase::DrawRowText(const ChoiceEntry& entry, int font, int hue, int px, int py, const GumpRect& clip)
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    // py is the top of the row, while the text is placed by its baseline.
    const int baseline = Baseline(font);
    if (wideTexts)
        DrawWideTextAsAscii(px, py + baseline, font, hue, entry.wideText, image->View(), clip);
    else
        DrawAsciiTextEllipsis(px, py + baseline, font, hue, entry.text, image->View(), clip);
}

void CChoiceGumpBase::DrawStatusText()
{
    GumpImage* image = GetFrame(0);
    if (!image || statusText.empty())
        return;
    DrawAsciiTextWrapped(
        28, height - 88, kStatusFont, 0, statusText, width - 40, image->View(), { 0, 0, width, height }, 0, 0, false);
}

// False means there is no live field to fill; the scrolling list then treats the pick as a server
// choice, and the panel list ignores it.
bool CChoiceGumpBase::FillLinkedInput(const ChoiceEntry& entry)
{
    if (!linkedInput || !IsValidGump(linkedInput))
        return false;
    FillInputControl(linkedInput, static_cast<uint32_t>(entry.id), entry.wideText);
    return true;
}

void CChoiceGumpBase::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    buttonDown = true;
    // Starting at 1 makes the first tick reach 2 and pick at once; the tick then restarts from 0,
    // so holding the button picks again on every second tick.
    holdCounter = 1;
    pickPending = true;
    BringToFront(0);
    CountPress(clickState, pressTime);
}

void CChoiceGumpBase::OnLeftButtonUp(int, int)
{
    // Has to be read before the flags below are reset.
    const bool pick = buttonDown && pickPending;
    buttonDown = false;
    longPress = false;
    pickPending = false;
    SetMouseCapture(nullptr);
    // Pressed and released between two mouse ticks: the pick the tick would have made. It may
    // close the list, so it comes last.
    if (pick)
        PickAt(pressX, pressY);
}

void CChoiceGumpBase::OnMouseLeave()
{
    clickState = 0;
    if (hovered != -1) {
        hovered = -1;
        DrawEntries();
    }
}

void CChoiceGumpBase::HandleCapturedMouseMove(int, int) { SetCursorForKind(0); }

void CChoiceGumpBase::OnThumbMoved(int position, int range, CGump*)
{
    // Position 50 of 200 with 40 entries shows entry 10 first. The far end would give 40 and is
    // clamped to 39, and an empty list gives 0. The product is taken in 64 bits so it can't
    // overflow.
    const int64_t shown = range != 0 ? int64_t { position } * count / range : 0;
    firstShown = static_cast<int>(std::clamp<int64_t>(shown, 0, std::max(count - 1, 0)));
    DrawEntries();
}

int CChoiceGumpBase::FontRowHeight(int font)
{
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(font, "Aq", w, h, baseline);
    // Never below 1, because the height is used as a divisor and as the step of the drawing loops.
    return std::max(h, 1);
}

void CChoiceGumpBase::OnMouseTick()
{
    // The unsigned difference stays right when the tick counter wraps around. Past the
    // double-click time the press counts as single, and as a long one if the button is still down.
    if (clickState == 1 && platform::GetTickCount32() - pressTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (buttonDown)
            longPress = true;
    }
    if (!buttonDown)
        return;
    if (++holdCounter >= 2) {
        holdCounter = 0;
        pickPending = false;
        // A pick may close the list: nothing of it is used afterwards.
        PickAt(pressX, pressY);
    }
}

// ---- CScrollChoiceGump -----------------------------------------------------------------------------------------

CScrollChoiceGump::CScrollChoiceGump(
    CGump* ownerGump, int frame, int px, int py, int w, int h, CGump* linkedField, bool buttons, bool wideEntryTexts)
    : CChoiceGumpBase(px, py, w, h, ownerGump, linkedField, wideEntryTexts)
    , frameArt(frame)
    , withButtons(buttons)
{
    debugName = "scrollchoice gump";
    barX = width - 19;
    if (withButtons) {
        // The 74 pixels on the left leave room for the three marks DrawEntries puts at 26, 40 and
        // 54. In a list 600 wide the text ends at 450 and the columns span 460 to 510 and 520 to
        // 570.
        textRect = { 74, 10, width - 150, height - 67 };
        column2Rect = { width - 140, 10, width - 90, height - 67 };
        column3Rect = { width - 80, 10, width - 30, height - 67 };
        barBottom = height - 68;
    } else {
        textRect = { 20, 10, width - 20, height - 30 };
        barBottom = height - 20;
    }
    thumb_ = new CThumbGump(barX - 1, barTop + 21, true, barBottom, this, kThumbArt);
    thumb_->AddToParent(this, 0);
    upButton_ = new CButtonGump(barX - 1, barTop, CButtonGump::kRepeat, 0, GumpAction(&CScrollChoiceGump::ScrollUp),
        kUpArt, kUpPressedArt, false);
    upButton_->hoverArt = kUpArt;
    upButton_->AddToParent(this, 0);
    downButton_ = new CButtonGump(barX - 1, barBottom, CButtonGump::kRepeat, 0,
        GumpAction(&CScrollChoiceGump::ScrollDown), kDownArt, kDownPressedArt, false);
    downButton_->hoverArt = kDownArt;
    downButton_->AddToParent(this, 0);

    if (withButtons) {
        auto* title = CUnicodeInputControl::CUnicodeInputControlSized(
            0, height - 40, 160, 30, 0, 30, 9, 995, false, false, false);
        CWideString text;
        GetClilocString(text, kSortTitleCliloc);
        // A string view must not be built from a null pointer, so a missing buffer becomes an
        // empty view.
        title->SetText(text.GetBuffer() ? std::u16string_view(text.GetBuffer()) : std::u16string_view());
        title->textColour = ScreenWhite();
        title->RenderText();
        title->AddToParent(this, 0);
        // The sort orders are the server list's: the buttons report their command to the owner.
        for (int i = 0; i < 3; ++i) {
            const SortButton& b = kSortButtons[i];
            auto* button = new CButtonGump(
                b.x, height - 40, CButtonGump::kPush, 0, &CGump::DispatchButtonCommand, b.art, b.pressed, false);
            button->hoverArt = b.hover;
            button->tooltipCliloc = b.tooltip;
            button->SetCommand(i);
            button->AddToParent(this, 0);
        }
    }
    // Drawn here because a virtual call from the base constructor would not reach this class's
    // version, and because the rectangles and bar positions must be set first.
    DrawEntries();
}

CScrollChoiceGump::~CScrollChoiceGump()
{
    // The owner hears of the closing only when the list was opened for an input field.
    if (owner && linkedInput && IsValidGump(owner))
        owner->OnChoiceClosed();
    if (!withButtons)
        return;
    // However a list with buttons is deleted, this flag decides what follows: back to the main
    // menu with the connection closed, or the wait box after a pick.
    if (closedWithoutPick) {
        if (!GetMainMenuGump())
            (new CMainMenuGump)->AddToParent(nullptr, 0);
        // The list closes the connection itself: the player left it, nothing was lost.
        SetConnectionLossNotice(false);
        CloseGameConnection();
        SetMainWindowTitle("");
    } else {
        ShowLoginWaitBox("Connecting... ", nullptr, false);
    }
}

int CScrollChoiceGump::RowHeight() const { return FontRowHeight(kFont); }

void CScrollChoiceGump::DrawEntries()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    // The whole bitmap is rebuilt each time, with later steps drawn over earlier ones. The thumb
    // and the buttons are child gumps and are not part of it.
    image->Clear();
    const platform::SurfaceView view = image->View();
    DrawGumpArtFrameRect(0, 0, width - 20, withButtons ? height - 45 : height, frameArt, view, false);

    const int trackX = barX - 1;
    const int trackTop = GumpArtSize(kUpArt).height;
    // Puts the last row of the bottom cap on barBottom: with barBottom 380 and a cap 30 high it
    // covers 351 to 380.
    const int bottomY = barBottom - GumpArtSize(kTrackBottomArt).height + 1;
    ::DrawGumpArt(SpanCopyNonZero, kTrackTopArt, trackX, trackTop, view);
    const int middleTop = trackTop + GumpArtSize(kTrackTopArt).height;
    // Fills what the two caps leave free.
    TileGumpArtRect(
        trackX, middleTop, GumpArtSize(kTrackMiddleArt).width, bottomY - middleTop, kTrackMiddleArt, view, false);
    ::DrawGumpArt(SpanCopyNonZero, kTrackBottomArt, trackX, bottomY, view);

    DrawStatusText();

    const int rowHeight = RowHeight();
    // A last row that only partly fits is still drawn, cut off by the clip rectangle. The test for
    // a negative index guards the array access.
    for (int index = firstShown, rowY = textRect.top; index < count && index >= 0 && rowY < textRect.bottom;
         ++index, rowY += rowHeight) {
        const ChoiceEntry& entry = entries_[static_cast<size_t>(index)];
        // A marked id of -1 means no mark, so an entry whose id is -1 never gets one.
        if (withButtons)
            for (int mark = 0; mark < 3; ++mark)
                if (markedIds[static_cast<size_t>(mark)] != -1 && markedIds[static_cast<size_t>(mark)] == entry.id)
                    ::DrawGumpArt(SpanCopyNonZero, kFirstMarkArt + mark, 26 + 14 * mark, rowY + 10, view);
        const bool isHovered = index == hovered;
        // Hovering wins over the entry's own hue, which wins over the default.
        const int hue = isHovered ? (withButtons ? kHighlightTextHue : kHoverHue)
            : entry.hue != 0      ? entry.hue
                                  : kDefaultTextHue;
        DrawRowText(entry, kFont, hue, textRect.left, rowY, textRect);
        // An entry with a hue of its own shows its two extra columns only while hovered.
        if (withButtons && (isHovered || entry.hue == 0)) {
            const int baseline = Baseline(kFont);
            DrawAsciiTextEllipsis(column2Rect.left, rowY + baseline, kFont, hue, entry.column2, view, column2Rect);
            DrawAsciiTextEllipsis(column3Rect.left, rowY + baseline, kFont, hue, entry.column3, view, column3Rect);
        }
    }
}

void CScrollChoiceGump::PlaceThumb()
{
    // The thumb follows the list here; in OnThumbMoved the list follows the thumb, so nothing is
    // placed back there.
    if (thumb_ && IsValidGump(thumb_))
        thumb_->SetPosition(firstShown, count);
}

void CScrollChoiceGump::ScrollUp()
{
    if (firstShown > 0)
        --firstShown;
    DrawEntries();
    PlaceThumb();
}

void CScrollChoiceGump::ScrollDown()
{
    // The list stops with its last entry at the top: one entry still shows.
    if (firstShown < count - 1)
        ++firstShown;
    DrawEntries();
    PlaceThumb();
}

void CScrollChoiceGump::PickAt(int px, int py)
{
    // Only the text column picks, although the hover highlight of a list with buttons reaches over
    // the other columns too.
    if (!textRect.Contains(px, py))
        return;
    const int index = EntryAtY(py, RowHeight());
    if (index < 0)
        return;
    // A copy, since the calls below may delete the list and its entries with it.
    const ChoiceEntry entry = entries_[static_cast<size_t>(index)];
    if (FillLinkedInput(entry)) {
        CGump* field = linkedInput;
        if (owner && IsValidGump(owner))
            owner->OnChildChanged(field);
        // The owner may already have deleted the list in answer to the change, so it is checked
        // again.
        if (IsValidGump(this))
            delete this;
        return;
    }
    // Set before the server is chosen: if that call deletes the list, the destructor must already
    // see that a pick was made, or it would close the connection.
    closedWithoutPick = false;
    ChooseServerByIndex(entry.id);
    // A list of its own (not inside a server list window) has done its work: it goes, and the
    // login screen it covered as the modal gump takes the mouse again.
    if (IsValidGump(this) && !parent && !withButtons)
        delete this;
}

bool CScrollChoiceGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CScrollChoiceGump::OnRightButtonUp(int, int)
{
    // The capture is given up first, while the list still exists.
    SetMouseCapture(nullptr);
    // The pick flag is left alone, so closing a list with buttons before a pick takes the
    // destructor's way back to the main menu.
    if (closeOnRightClick)
        delete this;
}

void CScrollChoiceGump::OnMouseWheel(int, int, int notches)
{
    StepByWheel(*this, notches, GumpAction(&CScrollChoiceGump::ScrollUp), GumpAction(&CScrollChoiceGump::ScrollDown));
}

void CScrollChoiceGump::OnMouseMove(int px, int py)
{
    SetCursorForKind(0);
    GumpRect area = textRect;
    // Widens the hover area to the end of the third column, so the whole row reacts.
    if (withButtons)
        area.right = column3Rect.right;
    const int now = area.Contains(px, py) ? EntryAtY(py, RowHeight()) : -1;
    // Redraws only when the pointer has changed rows.
    if (now != hovered) {
        hovered = now;
        DrawEntries();
    }
}

// The sort buttons' commands 0 to 2 arrive here, as this list is their parent, and go on to the
// owner.
void CScrollChoiceGump::OnCommand(int command)
{
    if (owner && IsValidGump(owner))
        owner->OnCommand(command);
}

// ---- CPanelChoiceGump -------------------------------------------------------------------------------------------

CPanelChoiceGump::CPanelChoiceGump(
    int px, int py, int w, int h, CGump* ownerGump, CGump* linkedField, int art, bool wideEntryTexts)
    : CChoiceGumpBase(px, py, w, h, ownerGump, linkedField, wideEntryTexts)
{
    debugName = "CPanelChoiceGump";
    artId = art;
    textRect = { 0, 0, px + w, py + h };
    DrawEntries();
}

void CPanelChoiceGump::DrawEntries()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    image->Clear();
    if (artId > 0)
        ::DrawGumpArt(SpanCopyNonZero, artId, 0, 0, image->View());
    DrawStatusText();
    const int rowHeight = FontRowHeight(kFont);
    const GumpRect clip { 0, 0, width, height };
    for (int index = firstShown, rowY = textRect.top; index < count && index >= 0 && rowY < textRect.bottom;
         ++index, rowY += rowHeight) {
        const ChoiceEntry& entry = entries_[static_cast<size_t>(index)];
        // With the pointer anywhere inside, all rows are highlighted, not just the hovered one.
        const int hue = (pointerInside || index == hovered) ? kHighlightTextHue
            : entry.hue != 0                                ? entry.hue
                                                            : kDefaultTextHue;
        DrawRowText(entry, kFont, hue, textRect.left, rowY, clip);
    }
}

void CPanelChoiceGump::PickAt(int px, int py)
{
    if (!textRect.Contains(px, py))
        return;
    const int index = EntryAtY(py, FontRowHeight(kFont));
    if (index < 0)
        return;
    // Copied because filling the field and telling the owner can have effects on this list.
    const ChoiceEntry entry = entries_[static_cast<size_t>(index)];
    if (!FillLinkedInput(entry))
        return;
    // Kept in a local because the first notice may delete this list, after which its members can't
    // be read.
    CGump* ownerGump = owner;
    if (ownerGump && IsValidGump(ownerGump))
        ownerGump->OnChildChanged(linkedInput);
    // The owner is told twice: first that the field changed, then that this list did. Both are
    // checked again, as the first call may have removed either.
    if (IsValidGump(this) && ownerGump && IsValidGump(ownerGump))
        ownerGump->OnChildChanged(this);
}

bool CPanelChoiceGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CPanelChoiceGump::OnLeftButtonDown(int px, int py)
{
    // The press is recorded before the owner is told, so nothing of the list is touched after a
    // call that might close it.
    CChoiceGumpBase::OnLeftButtonDown(px, py);
    if (owner && IsValidGump(owner))
        owner->OnChildChanged(this);
}

void CPanelChoiceGump::OnRightButtonDown(int, int) { }
// A right click doesn't close this list; the release only gives up the capture.
void CPanelChoiceGump::OnRightButtonUp(int, int) { SetMouseCapture(nullptr); }

void CPanelChoiceGump::OnMouseMove(int px, int py)
{
    SetCursorForKind(0);
    const int now = textRect.Contains(px, py) ? EntryAtY(py, FontRowHeight(kFont)) : -1;
    // The second test forces a redraw on entry even if no row is under the pointer, since
    // pointerInside changes the hue of all rows.
    if (now != hovered || !pointerInside) {
        hovered = now;
        pointerInside = true;
        DrawEntries();
    }
}

void CPanelChoiceGump::OnMouseLeave()
{
    // Always redraws, unlike the base version, because the highlight depends on pointerInside even
    // when no row was hovered.
    pointerInside = false;
    hovered = -1;
    clickState = 0;
    DrawEntries();
}
