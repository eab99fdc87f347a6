/*
 * Shows an open book two pages at a time, lets its header and pages be edited, and sends the
 * changes. The member current is the number of the left page: 0 for the opening with the title and
 * author fields, then 2, 4 and so on, with current + 1 on the right. A book held whole keeps all
 * its pages and sends the modified ones in SaveChanges at page turns and on closing; any other
 * book has two slots, which RequestPage asks for and StorePage fills. A turn saves, changes
 * current, calls ShowPair and then Render, in that order, because Render draws through the page
 * pointers ShowPair sets.
 */
#include "gumps/social/book_gump.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "app/text_utf.h"
#include "app/utilities.h"
#include "app/wide_chars.h"
#include "audio/sound_effects.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/text_entry.h"
#include "gump/unicode_input_control.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"
#include "world/world_objects.h"

namespace {

// Measured for lineHeight, which sizes the header fields and turns presses into line numbers. The
// page lines themselves advance by the Unicode font's height.
constexpr int kLineHeightFont = 4;
constexpr int kTextFont = 1;
constexpr int kTitleX = 38, kTitleY = 62, kAuthorY = 156, kHeaderWidth = 157;
constexpr int kByX = 41, kByY = 132;
constexpr int kCaretDrop = 4;
constexpr int kPageNumberY = CBookGump::kTextBottom + 2;
constexpr int kPageWidth = 156;
// Colours as the text drawing takes them (the top bit only marks them opaque).
constexpr uint16_t kLabelColour = 0xA106 & 0x7FFF;
constexpr uint16_t kTextColour = 0xC8C6 & 0x7FFF;
constexpr uint16_t kCaretColour = 0x9821 & 0x7FFF;
// A page's lines as the page message carries them: 20 lines of 239 bytes and their NULs.
constexpr size_t kPageMessageBytes = 8192;
constexpr size_t kHeaderMessageBytes = 512;

std::u16string FromUtf8(std::string_view text, size_t limit)
{
    // One unit more than the limit, for the zero that ends the text; the string below is built up
    // to that zero.
    std::vector<char16_t> units(limit + 1, 0);
    Utf8ToWideBounded(units, text);
    return std::u16string(units.data());
}

// UTF-8 of a header text, cut at a character boundary so that it and a NUL fit the field.
std::string HeaderField(std::u16string_view text, size_t fieldSize)
{
    std::string utf8 = Utf16ToUtf8(text);
    // A NUL would end the field early for its reader, so the text is cut there before its size is
    // checked.
    const size_t nul = utf8.find('\0');
    if (nul != std::string::npos)
        utf8.resize(nul);
    if (utf8.size() >= fieldSize) {
        // Bytes of the form 10xxxxxx continue a character, so stepping back over them finds the
        // start of the one that would be split, which is then dropped whole. In a field of 4, "ab"
        // and a two-byte character fill 4 bytes; end goes from 3 to 2 and "ab" remains.
        size_t end = fieldSize - 1;
        while (end > 0 && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80)
            --end;
        utf8.resize(end);
    }
    return utf8;
}

// Measures for the editor in the page font, whatever font is selected at the time, and keeps the
// caller's text state.
int TextWidth(std::u16string_view text)
{
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(kTextFont);
    return MeasureUnicodeTextWidth(text);
}

void Art(GumpImage& frame, int art, int x, int y) { DrawGumpArt(SpanCopyNonZero, art, x, y, frame.View()); }

} // namespace

// The common start that needs no item. It must run before the header fields are made, as their
// heights come from lineHeight.
CBookGump::CBookGump(ConstructBase)
{
    debugName = "book gump";
    artId = -1;
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(kLineHeightFont, "Aq", w, h, baseline);
    lineHeight = static_cast<uint16_t>(std::max(h, 0));
}

CBookGump::CBookGump(int px, int py, int art, CDynamicItem* item, std::string_view title, std::string_view author,
    int count, bool whole, bool mayEdit, int kind)
    : CBookGump(ConstructBase {})
{
    x = savedX = iconX = px;
    y = savedY = iconY = py;
    artId = art;
    ownerObject = item;
    ownerSerial = item ? item->GetSerial() : 0;
    if (item) {
        // The item's first free window slot points back here; the base destructor clears it.
        for (CGump*& slot : item->m_attachedGumps)
            if (!slot || !IsValidGump(slot)) {
                slot = this;
                break;
            }
    }
    heldWhole = whole ? 1 : 0;
    editable = mayEdit ? 1 : 0;
    // Any other value counts as the old kind. The kind decides which header message SaveChanges
    // builds.
    headerKind = kind == kBookHeaderNew ? kBookHeaderNew : kBookHeaderOld;
    // Page numbers are sent as 16-bit values, so the count is held to that range.
    pageCount = static_cast<uint16_t>(std::clamp(count, 0, 0xFFFF));
    current = 0;
    const ArtSize size = GumpArtSize(art);
    width = size.width;
    height = size.height;
    rowPitch = width;
    AllocateFrame(0, width, height);

    // Held whole, page n lies at index n - 1; otherwise slot 0 is the left page and slot 1 the
    // right. Resizing the vector later would leave leftPage and rightPage dangling.
    pages.resize(heldWhole ? pageCount : 2);
    leftPage = nullptr;
    // The book opens with page 1 on the right and no page on the left. In the two-slot form the
    // right page is slot 1.
    rightPage = pageCount >= 1 ? &pages[heldWhole ? 0 : 1] : nullptr;

    const int lh = lineHeight;
    titleControl = CUnicodeInputControl::CUnicodeInputControlSized(kTitleX, kTitleY, kHeaderWidth, 2 * lh + 8,
        CUnicodeInputControl::kText, kBookTitleChars, kTextFont, 0, HeldWhole(), false, false);
    authorControl = CUnicodeInputControl::CUnicodeInputControlSized(kTitleX, kAuthorY, kHeaderWidth, lh + 4,
        CUnicodeInputControl::kText, kBookAuthorChars, kTextFont, 0, HeldWhole(), false, false);
    titleControl->wrapped = true;
    for (CUnicodeInputControl* control : { titleControl, authorControl }) {
        control->textColour = ScreenColour(kTextColour);
        control->AddToParent(this);
    }
    // Needs both fields to exist already, since it fills only valid ones.
    SetHeader(title, author);

    Render();
    // The text is not here yet, so page 1 stays blank until StorePage receives it.
    if (!heldWhole && pageCount >= 1)
        RequestPage(1);
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

CBookGump::~CBookGump()
{
    // The last chance to send edits. It runs ahead of the base destructor, while Title and Author
    // can still read their fields.
    SaveChanges();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

// ---- Header and pages ------------------------------------------------------------------------------------------

void CBookGump::SetHeader(std::string_view title, std::string_view author)
{
    if (titleControl && IsValidGump(titleControl)) {
        titleControl->SetText(FromUtf8(title, kBookTitleChars));
        titleControl->caret = static_cast<int>(titleControl->GetText().size());
        titleControl->RenderText();
    }
    if (authorControl && IsValidGump(authorControl)) {
        authorControl->SetText(FromUtf8(author, kBookAuthorChars));
        authorControl->caret = static_cast<int>(authorControl->GetText().size());
        authorControl->RenderText();
    }
    Render();
}

std::u16string CBookGump::Title() const
{
    return titleControl && IsValidGump(titleControl) ? titleControl->GetText() : std::u16string();
}

std::u16string CBookGump::Author() const
{
    return authorControl && IsValidGump(authorControl) ? authorControl->GetText() : std::u16string();
}

const BookPage* CBookGump::PageAt(int pageNumber) const
{
    // Without the whole book the two slots hold whichever pair is open, so an index would not name
    // a fixed page.
    if (!heldWhole || pageNumber < 1 || pageNumber > static_cast<int>(pages.size()))
        return nullptr;
    return &pages[static_cast<size_t>(pageNumber - 1)];
}

bool CBookGump::IsVisiblePage(int pageNumber) const
{
    // At current 0 there is no left page, so only page 1 counts. At current 4, pages 4 and 5 do.
    return (pageNumber == current && current != 0) || pageNumber == current + 1;
}

// Only stores the text; drawing it is left to the caller, who learns from the result whether the
// page was taken.
bool CBookGump::StorePage(int pageNumber, const std::vector<std::u16string>& lines)
{
    if (pageNumber < 1 || pageNumber > pageCount)
        return false;
    BookPage* page = nullptr;
    if (heldWhole) {
        page = &pages[static_cast<size_t>(pageNumber - 1)];
    } else {
        // With current 4, page 4 goes to slot 0 and page 5 to slot 1, while page 7 gives 3 and is
        // refused. An answer that arrives after the reader has turned on is dropped this way.
        const int slot = pageNumber - current;
        if (slot == 1 || (slot == 0 && current != 0))
            page = &pages[static_cast<size_t>(slot)];
    }
    if (!page)
        return false;
    page->SetLines(lines);
    // Delivered text is not an edit. Without this SaveChanges could send it straight back.
    page->modified = false;
    return true;
}

void CBookGump::RequestPage(int pageNumber)
{
    std::array<uint8_t, 16> buffer {};
    if (ownerSerial && BuildBookPageRequestMessage(buffer, ownerSerial, static_cast<uint16_t>(pageNumber)))
        SendGameMessage(buffer);
}

void CBookGump::ShowPair()
{
    if (heldWhole) {
        // The vector counts from 0, so with current 4 the left page is pages[3] and the right one
        // pages[4].
        leftPage = current >= 1 && current <= pageCount ? &pages[current - 1u] : nullptr;
        rightPage = current + 1 <= pageCount ? &pages[current] : nullptr;
        return;
    }
    // Empties the slots so that the former pair's text does not show under the new page numbers
    // until the answers come.
    for (BookPage& slot : pages)
        slot.lines.clear();
    leftPage = current != 0 && current <= pageCount ? &pages[0] : nullptr;
    // Null when the book ends on the left page: with 4 pages and current 4, the right side stays
    // empty and nothing is requested for it.
    rightPage = current + 1 <= pageCount ? &pages[1] : nullptr;
    if (leftPage)
        RequestPage(current);
    if (rightPage)
        RequestPage(current + 1);
}

void CBookGump::ShowHeaderControls(bool shown)
{
    for (CUnicodeInputControl* control : { titleControl, authorControl })
        if (control && IsValidGump(control))
            control->visible = shown;
    // A hidden field takes no more keys.
    if (!shown) {
        CGump* focus = KeyboardFocusGump();
        if (focus && (focus == titleControl || focus == authorControl))
            ReleaseKeyboardFocus();
    }
}

void CBookGump::SaveChanges()
{
    // Only a book held whole can be edited, and its item must still be live. On an early return
    // the change marks stay set.
    if (!heldWhole || !ownerSerial || !ownerObject || !IsLiveObject(ownerObject))
        return;
    if (headerChanged) {
        const std::string title = HeaderField(Title(), kBookTitleFieldSize);
        const std::string author = HeaderField(Author(), kNameFieldSize);
        std::vector<uint8_t> buffer(kHeaderMessageBytes);
        const bool built = headerKind == kBookHeaderNew ? BuildBookHeaderNewMessage(buffer, ownerSerial, title, author)
                                                        : BuildBookHeaderMessage(buffer, ownerSerial, title, author);
        if (built)
            SendGameMessage(buffer);
        headerChanged = 0;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        BookPage& page = pages[i];
        if (!page.modified)
            continue;
        std::vector<std::u16string_view> lines(page.lines.begin(), page.lines.end());
        std::vector<uint8_t> buffer(kPageMessageBytes);
        // The message counts pages from 1, the vector from 0.
        if (BuildBookPageMessage(buffer, ownerSerial, static_cast<uint16_t>(i + 1), lines))
            SendGameMessage(buffer);
        // Cleared so that the next turn sends only pages edited after this one.
        page.modified = false;
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------------------

void CBookGump::DrawPageLines(GumpImage& image, const BookPage* page, int left, int pageIndex)
{
    if (!page)
        return;
    int w = 0, step = 0, offset = 0;
    // Measures in the selected font, so the caller must have chosen the page font, as Render does.
    MeasureUnicodeText(u"Aq", w, step, offset);
    if (step <= 0)
        return;
    const platform::SurfaceView view = image.View();
    const GumpRect area { 0, 0, image.width, image.height };
    int y = kTextTop;
    for (const std::u16string& line : page->lines) {
        // Only lines that fit whole above kTextBottom are drawn; the first that does not ends the
        // page.
        if (step + y >= kTextBottom + 1)
            break;
        DrawUnicodeText(view, line, left, y + offset, ScreenColour(kTextColour), area);
        y += step;
    }
    // caret.page and pageIndex both count from 0, so in a pair only the page that holds the caret
    // draws it.
    if (KeyboardFocusGump() != this || !heldWhole || !editable || caret.page != pageIndex)
        return;
    // Clamping a copy keeps a mere redraw from moving the player's caret.
    BookCaret shown = caret;
    Editor().Clamp(shown);
    const int caretY = kTextTop + shown.line * step + kCaretDrop + offset;
    const int caretX = shown.line < page->LineCount()
        ? left + MeasureUnicodeTextPrefix(shown.column, page->lines[static_cast<size_t>(shown.line)])
        : left;
    DrawUnicodeText(view, u"_", caretX, caretY, ScreenColour(kCaretColour), area);
}

void CBookGump::Render()
{
    GumpImage* frame = GetFrame(0);
    if (!frame || frame->width == 0 || frame->height == 0)
        return;
    frame->Clear();
    // Three pictures in a row belong together: the open book, then the left and the right page
    // corner. The click tests take the corner sizes from the same two numbers.
    Art(*frame, artId, 0, 0);
    if (current != 0)
        Art(*frame, artId + 1, 0, 0);
    // Shown only when a page follows the right one, by the test NextPage uses. With 4 pages,
    // current 2 leaves page 4 to turn to, while at current 4 the corner is gone.
    if (current + 1 < pageCount)
        Art(*frame, artId + 2, RightCornerLeftEdge(), 0);

    // Holds for everything drawn below, including DrawPageLines, which does not select a font
    // itself.
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(kTextFont);
    int w = 0, step = 0, offset = 0;
    MeasureUnicodeText(u"Aq", w, step, offset);
    const platform::SurfaceView view = frame->View();
    const GumpRect area { 0, 0, frame->width, frame->height };
    // The word between the title and author fields, so it belongs only to the opening with no left
    // page.
    if (!leftPage && current == 0)
        DrawUnicodeText(view, u"by", kByX, offset + kByY, ScreenColour(kLabelColour), area);
    DrawPageLines(*frame, leftPage, kLeftTextLeft, current - 1);
    DrawPageLines(*frame, rightPage, kRightTextLeft, current);

    // Centres the number under its page: one 12 pixels wide starts (156 - 12) / 2 = 72 pixels from
    // the text's left edge.
    const auto pageNumber = [&](int number, int left) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", number);
        const std::u16string wide(text, text + std::char_traits<char>::length(text));
        const int numberWidth = MeasureUnicodeTextWidth(wide);
        DrawUnicodeText(view, wide, left + (kPageWidth - numberWidth) / 2, kPageNumberY + offset,
            ScreenColour(kLabelColour), area);
    };
    if (current != 0 && current <= pageCount)
        pageNumber(current, kLeftTextLeft);
    if (current + 1 <= pageCount)
        pageNumber(current + 1, kRightTextLeft);
}

void CBookGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    currentFrame = minimised ? 1 : 0;
    const GumpRect rect = ScreenRect();
    if (const GumpImage* frame = GetFrame(currentFrame))
        BlitImageOnScreen(*frame, rect.left, rect.top, clip);
    // Walks from the last child back to the first, so children nearer the head of the list are
    // painted later and lie on top.
    for (CGump* child = lastChild; child; child = child->prev) {
        // The walk ends at an invalid child, because its prev link could lead anywhere.
        if (!IsValidGump(child))
            return;
        if (child->visible)
            child->Draw(clip);
    }
}

// ---- Turning pages ----------------------------------------------------------------------------------------------

void CBookGump::NextPage()
{
    BringToFront();
    if (current + 1 >= pageCount)
        return;
    SaveChanges();
    // Pages turn in pairs, which keeps current even.
    current = static_cast<uint16_t>(current + 2);
    // The title and author fields belong to current 0, and a forward turn has just left it.
    ShowHeaderControls(false);
    ShowPair();
    Render();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

void CBookGump::PrevPage()
{
    BringToFront();
    if (current == 0)
        return;
    SaveChanges();
    // The subtraction is done in int and held at 0 before it goes back into 16 unsigned bits,
    // where a negative value would wrap.
    current = static_cast<uint16_t>(std::max(current - 2, 0));
    if (current == 0)
        ShowHeaderControls(true);
    ShowPair();
    Render();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

// Drawing and both click tests share this edge, so the area that reacts is where the corner is
// painted.
int CBookGump::RightCornerLeftEdge() const { return width - GumpArtSize(artId + 2).width; }

void CBookGump::OnSingleClick(int px, int py)
{
    const ArtSize leftCorner = GumpArtSize(artId + 1);
    const ArtSize rightCorner = GumpArtSize(artId + 2);
    if (px >= 0 && py >= 0 && px < leftCorner.width && py < leftCorner.height)
        PrevPage();
    else if (px >= RightCornerLeftEdge() && py >= 0 && py < rightCorner.height)
        NextPage();
}

void CBookGump::OnDoubleClick(int px, int py)
{
    const ArtSize leftCorner = GumpArtSize(artId + 1);
    const ArtSize rightCorner = GumpArtSize(artId + 2);
    // At the opening there is nothing to go back to, so a double click on the left corner there
    // falls through and makes no sound.
    if (px >= 0 && py >= 0 && px < leftCorner.width && py < leftCorner.height && current != 0) {
        SaveChanges();
        current = 0;
    } else if (px >= RightCornerLeftEdge() && py >= 0 && py < rightCorner.height) {
        SaveChanges();
        // The left page number must be even. 5 pages end with 4 and 5 open, while 6 pages end with
        // 6 on the left and an empty right side.
        current = static_cast<uint16_t>(pageCount % 2 ? pageCount - 1 : pageCount);
    } else {
        return;
    }
    ShowHeaderControls(current == 0);
    ShowPair();
    Render();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

// ---- The mouse --------------------------------------------------------------------------------------------------

void CBookGump::PlacePressCaret(int px, int py)
{
    // Whatever is not on the left page is taken for the right one, so the caller must first make
    // sure that the press lies on a page that is shown.
    const bool onLeft = px >= kLeftTextLeft && px <= kLeftTextLeft + kPageWidth && leftPage;
    const BookPage* page = onLeft ? leftPage : rightPage;
    const int left = onLeft ? kLeftTextLeft : kRightTextLeft;
    const int lh = std::max<int>(lineHeight, 1);
    // A press below the text gives the line count, one past the last line, where the column stays
    // 0.
    int line = std::min((py - kTextTop) / lh, page->LineCount());
    if (page->LineCount() == 1 && page->lines[0].empty())
        line = 0;
    // If that line would reach below the page's text height, the caret goes one line up instead.
    if ((line + 1) * lh > kBookPageTextHeight)
        line = std::max(line - 1, 0);
    int column = 0;
    if (line < page->LineCount()) {
        const UnicodeTextStateScope keep;
        SelectUnicodeFont(kTextFont);
        column = CountUnicodeCharsFitting(page->lines[static_cast<size_t>(line)], px - left);
    }
    // The caret counts pages from 0, unlike current: with current 4, the left page is 3 and the
    // right one 4.
    caret = { onLeft ? current - 1 : current, line, column };
}

void CBookGump::OnLeftButtonDown(int px, int py)
{
    CGump* focus = KeyboardFocusGump();
    // Read before anything below can move the focus; the end of the method compares against it.
    const bool hadFocus = focus == this;
    if (focus && (focus == titleControl || focus == authorControl))
        ReleaseKeyboardFocus();
    BringToFront();
    buttonDown = 1;
    // clickStage is 0 at rest, 1 after a first press and 2 after a second. Only the first press
    // sets pressTime, so the double-click time runs from there.
    if (clickStage == 1) {
        clickStage = 2;
    } else {
        clickStage = 1;
        pressTime = platform::GetTickCount32();
    }
    pressX = px;
    pressY = py;
    // The caret goes only into an editable book held whole. The column between the two pages and
    // the margins outside them take none.
    if (heldWhole && editable && py >= kTextTop && py <= kTextBottom) {
        const bool inLeft = px >= kLeftTextLeft && px <= kLeftTextLeft + kPageWidth && leftPage;
        const bool inRight = px >= kRightTextLeft && px <= kRightTextLeft + kPageWidth && rightPage;
        if (inLeft || inRight) {
            SetKeyboardFocus(this);
            PlacePressCaret(px, py);
            Render();
        }
    }
    // If the book had the focus and nothing has it now, the book takes it back, so typing can go
    // on after a press beside the text.
    if (hadFocus && !KeyboardFocusGump()) {
        SetKeyboardFocus(this);
        Render();
    }
}

void CBookGump::OnMouseTick()
{
    // Acts only once a first press has outlasted the double-click time, when no second press can
    // make it a double click.
    if (clickStage != 1 || platform::GetTickCount32() - pressTime <= platform::GetDoubleClickTime())
        return;
    clickStage = 0;
    // With the button already up it was a single click, carried out at the press point. With the
    // button still down it is a hold or a drag, and held makes the coming release do nothing.
    if (!buttonDown)
        OnSingleClick(pressX, pressY);
    else
        held = 1;
}

void CBookGump::OnLeftButtonUp(int px, int py)
{
    // A release at stage 1 starts no action of its own: the click waits for OnMouseTick or for a
    // second press, so a double click does not turn a page first.
    buttonDown = 0;
    if (held) {
        held = 0;
        clickStage = 0;
    } else if (clickStage == 2) {
        clickStage = 0;
        OnDoubleClick(px, py);
    } else if (clickStage == 0) {
        OnSingleClick(px, py);
    }
    ReleaseMouseCaptureOf(this);
}

void CBookGump::HandleCapturedMouseMove(int px, int py)
{
    if (buttonDown)
        MoveBy(px - pressX, py - pressY, true);
}

void CBookGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    // The destructor sends what has not been saved, so closing keeps the player's edits. No member
    // may be used after this.
    delete this;
}

// ---- Writing ----------------------------------------------------------------------------------------------------

BookTextEditor CBookGump::Editor() { return BookTextEditor(pages, PageCapacity(), TextWidth); }

void CBookGump::OnChildChanged(CGump* child)
{
    // Only marks the header. It is sent with the next SaveChanges, not at each letter.
    if (child && (child == titleControl || child == authorControl))
        headerChanged = 1;
}

void CBookGump::OnFocusLost()
{
    // Takes the caret off the page. Only a book held whole ever draws one.
    if (heldWhole)
        Render();
}

void CBookGump::FollowCaret()
{
    // Index 3 is page 4, a left page, and index 4 is page 5 on its right, so both give the pair 4.
    // Index 0 is page 1 and gives 0, the opening.
    const int pair = caret.page % 2 ? caret.page + 1 : caret.page;
    if (pair == current)
        return;
    // Turns the page as the corner clicks do, but leaves Render to OnKey, which calls it in any
    // case.
    SaveChanges();
    current = static_cast<uint16_t>(pair);
    ShowHeaderControls(current == 0);
    ShowPair();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

void CBookGump::OnKey(int code)
{
    if (!heldWhole || !editable || pages.empty())
        return;
    // The editor gets all pages, so an edit or a move may carry the caret onto a page that is not
    // open.
    BookTextEditor editor = Editor();
    using namespace text_keys;
    constexpr int kPageUp = 0xE021, kPageDown = 0xE022;
    bool acted = false;
    switch (code) {
    case kBackspace:
        acted = editor.Backspace(caret);
        break;
    case kEnter:
        acted = editor.Enter(caret);
        break;
    case kPageUp:
        acted = editor.PageUp(caret);
        break;
    case kPageDown:
        acted = editor.PageDown(caret);
        break;
    case kDelete:
        acted = editor.Delete(caret);
        break;
    default: {
        // A true result means the key was a movement key and is done with; acted then tells
        // whether there is anything to redraw.
        if (editor.MoveForKey(caret, code, acted))
            break;
        if (!IsTypableCharacter(code, kTextFont))
            return;
        acted = editor.Insert(caret, static_cast<char16_t>(code));
        break;
    }
    }
    if (!acted)
        return;
    // Comes before Render, so that the pair holding the caret is the one drawn.
    FollowCaret();
    Render();
}

// ---- Finding a book ---------------------------------------------------------------------------------------------

CBookGump* FindBookGump(const CDynamicItem* item)
{
    if (!item)
        return nullptr;
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        // An invalid window ends the search, since its next link cannot be followed.
        if (!IsValidGump(gump))
            break;
        // Spellbooks and ability books are ruled out before the cast, because they may answer
        // IsBookGump as well.
        if (gump->IsBookGump() && !gump->IsSpellbookGump() && !gump->IsCombatAbilityBookGump()
            && gump->ownerObject == item)
            return static_cast<CBookGump*>(gump);
    }
    return nullptr;
}
