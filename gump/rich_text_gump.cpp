/*
 * Draws a document into the view's bitmap and turns mouse and key input into scrolling, link
 * following and edits of the document's first run. Render redraws frame and text and measures the
 * text again for the scroll range, so a size from SetRect and a document from SetText come first.
 * Edits go through InsertText, DeleteSelection and DeleteCharAtCaret, which end in
 * EnsureCaretVisible to redraw and scroll. Caret and selection end are indices into the first run,
 * -1 when absent. The last place and the cut text are shared between views.
 */
#include "gump/rich_text_gump.h"

#include <algorithm>

#include "app/main_window.h"
#include "app/report.h"
#include "app/session_commands.h"
#include "comms/page_queue.h"
#include "comms/gm_link_protocol.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "platform/clipboard.h"
#include "platform/input_messages.h"
#include "render/art.h"
#include "render/unicode_fonts.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kScrollBarArt = 252;
constexpr int kWheelStep = 10;

constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
// From here on the keys lie at 0xE000 and above, a range OnKey refuses as typed characters, so an
// unhandled one never lands in the text.
constexpr int kKeyEnd = 0xE023;
constexpr int kKeyHome = 0xE024;
constexpr int kKeyLeft = 0xE025;
constexpr int kKeyUp = 0xE026;
constexpr int kKeyRight = 0xE027;
constexpr int kKeyDown = 0xE028;
constexpr int kKeyInsert = 0xE02D;
constexpr int kKeyDelete = 0xE02E;

RichTextPlace g_place;
// What Shift+Delete cut when the clipboard cannot be written (no desktop clipboard).
std::u16string g_cutBuffer;

void StoreCut(std::u16string_view text)
{
    // The buffer keeps the run's own line breaks while the clipboard gets CR LF; RichTextCutBuffer
    // turns those back to LF.
    g_cutBuffer = std::u16string(text);
    platform::SetClipboardText(platform::ToCrLfLineBreaks(text));
}

int ArtWidth(int art) { return GumpArtSize(art).width; }
int ArtHeight(int art) { return GumpArtSize(art).height; }

// Shift counts only without Ctrl and Alt.
bool ShiftAlone()
{
    const uint32_t mods = platform::CurrentKeyModifiers();
    return (mods & platform::kModShift) && !(mods & (platform::kModCtrl | platform::kModAlt));
}

// Tiles the art along x from `from` to `to` (exclusive) at y, every pixel copied, clipped to the span.
void TileRow(GumpImage& image, int art, int from, int to, int y)
{
    // A width of 0 would keep the loop below from ever advancing.
    const int w = ArtWidth(art), h = ArtHeight(art);
    if (w <= 0 || h <= 0 || to <= from)
        return;
    const platform::SurfaceView strip = image.View().Subregion(from, y, to - from, h);
    for (int at = 0; at < to - from; at += w)
        ::DrawGumpArt(SpanCopy, art, at, 0, strip);
}

} // namespace

RichTextPlace& LastRichTextPlace() { return g_place; }

std::u16string RichTextCutBuffer()
{
    // The clipboard wins even when it holds something other than the last cut; the own buffer
    // serves only when no text comes back.
    if (std::optional<std::u16string> text = platform::GetClipboardText())
        return platform::ToLfLineBreaks(*text);
    return g_cutBuffer;
}

CRichTextGump::CRichTextGump(CGump* owner, int command, int32_t viewFlags, int tab, int linkNow)
    : CChildPanelGump(owner, linkNow != 0)
    , viewCommand(command)
    , tabToParent(tab)
    , flags(viewFlags)
{
    debugName = "rich text gump";
    // The nine arts are consecutive: 0 to 2 form the top row, 3 to 5 the middle and 6 to 8 the
    // bottom, which is the order DrawFrame relies on.
    const int first = (flags & (kOneLine | kFieldFrame)) ? kFieldFrameArt : kPanelFrameArt;
    for (int i = 0; i < 9; ++i)
        frameArts[static_cast<size_t>(i)] = first + i;
    if (!(flags & kNoScrollBar))
        scrollBar = new CScrollBarGump(this);
}

CRichTextGump::~CRichTextGump() = default;

int CRichTextGump::Length() const
{
    // Counts UTF-16 units, the same units caret and selectionEnd are measured in.
    return document && document->FirstRun() ? static_cast<int>(document->FirstRun()->text.size()) : 0;
}

std::u16string CRichTextGump::Text() const
{
    return document && !document->runs.empty() ? document->runs.front().text : std::u16string();
}

bool CRichTextGump::ContainsPoint(int px, int py) { return !noHit && px >= 0 && py >= 0 && px < width && py < height; }

void CRichTextGump::SetRect(int px, int py, int w, int h, bool render)
{
    // Has to come first, because the text rectangle below is worked out from the view's new width
    // and height.
    MoveAndSizeWithFrame(*this, px, py, w, h);
    const int leftWidth = ArtWidth(frameArts[3]);
    const int topHeight = ArtHeight(frameArts[1]);
    if (flags & kNoFrame)
        inner = { 0, 0, width, height };
    else
        inner = { leftWidth, topHeight, width - leftWidth, height - topHeight };
    // The bar takes its width from the text and stands flush with the view's right edge. At width
    // 200, with frame sides 8 wide and a bar 15 wide, inner.right goes from 192 to 177 and the bar
    // sits at 177 + 8 = 185. Without a frame inner already reaches the edge, so nothing is added
    // back.
    if (scrollBar && IsValidGump(scrollBar)) {
        inner.right -= ArtWidth(kScrollBarArt);
        if (inner.bottom > inner.top)
            scrollBar->SetRect(inner.right + ((flags & kNoFrame) ? 0 : leftWidth),
                inner.top - ((flags & kNoFrame) ? 0 : topHeight), height);
    }
    if (render)
        Render();
}

void CRichTextGump::SetText(std::u16string_view text, int32_t colour)
{
    // The new document is built before the old one is destroyed; after that, pointers into the old
    // runs dangle.
    document = std::make_unique<CHtmlDocument>(text, flags, colour);
    // An editable view always has its one run, so typing into an empty text works.
    if (Editable() && document->runs.empty())
        document->runs.push_back(HtmlRun {});
    // Provisional: Render replaces it with the measured range, unless the view has no bitmap to
    // draw into.
    scrollRange = 100;
    scrollOffset = 0;
    ScrollBarSetThumbPosition(scrollBar, 0, scrollRange);
    Render();
}

void CRichTextGump::DrawFrame(GumpImage& image)
{
    const auto& a = frameArts;
    // The frame stops where the scroll bar begins, so the right-hand pieces are placed against
    // this width and not the view's.
    const int usable = width - (scrollBar ? ArtWidth(kScrollBarArt) : 0);
    const int topHeight = ArtHeight(a[1]);
    const platform::SurfaceView view = image.View();
    ::DrawGumpArt(SpanCopy, a[0], 0, 0, view);
    TileRow(image, a[1], ArtWidth(a[0]), usable - ArtWidth(a[2]), 0);
    ::DrawGumpArt(SpanCopy, a[2], usable - ArtWidth(a[2]), 0, view);
    // Stepping by the lowest of the three pieces leaves no gap in any column; a higher piece is
    // overlapped by the next row. A height of 0 would never end the loop.
    const int rowHeight = std::min({ ArtHeight(a[3]), ArtHeight(a[4]), ArtHeight(a[5]) });
    if (rowHeight > 0) {
        for (int row = topHeight; row < height - topHeight; row += rowHeight) {
            ::DrawGumpArt(SpanCopy, a[3], 0, row, view);
            TileRow(image, a[4], ArtWidth(a[3]), usable - ArtWidth(a[5]), row);
            ::DrawGumpArt(SpanCopy, a[5], usable - ArtWidth(a[5]), row, view);
        }
    }
    // The bottom edge is taken to be as high as the top one, as in SetRect. It is drawn last to
    // cover a middle row that reaches into it.
    const int bottom = height - topHeight;
    ::DrawGumpArt(SpanCopy, a[6], 0, bottom, view);
    TileRow(image, a[7], ArtWidth(a[6]), usable - ArtWidth(a[8]), bottom);
    ::DrawGumpArt(SpanCopy, a[8], usable - ArtWidth(a[8]), bottom, view);
}

void CRichTextGump::Render()
{
    GumpImage* image = GetFrame(0);
    if (!image || image->pixels.empty())
        return;
    // The frame's middle pieces paint over the old text; without them the bitmap has to be wiped.
    if (flags & kNoFrame)
        image->Clear();
    else
        DrawFrame(*image);
    if (document) {
        UnicodeTextStateScope keep;
        const int documentHeight = document->Draw(image->pixels.data(), image->width, image->height, &inner,
            scrollOffset, caret, selectionEnd, flags & kNoFrame);
        // The range is what does not fit: a document 300 high in a rectangle from 6 to 94 gives
        // 300 - 88 = 212, and one that fits gives 0.
        scrollRange = std::max(documentHeight + inner.top - inner.bottom, 0);
        scrollOffset = std::min(scrollOffset, scrollRange);
    }
    ScrollBarSetThumbPosition(scrollBar, scrollOffset, scrollRange);
    if (inverted)
        InvertRect(inner.left, inner.top, inner.right, inner.bottom);
}

void CRichTextGump::ScrollTo(int offset)
{
    // std::clamp needs an upper bound that is not below the lower one, hence the inner max.
    scrollOffset = std::clamp(offset, 0, std::max(scrollRange, 0));
    ScrollBarSetThumbPosition(scrollBar, scrollOffset, scrollRange);
    Render();
}

void CRichTextGump::TakeFocus()
{
    // A view that has the focus keeps it untouched: giving it up and taking it again could reach
    // OnFocusLost, which drops the caret just placed.
    if (KeyboardFocusGump() == this)
        return;
    ReleaseKeyboardFocus();
    SetKeyboardFocus(this);
}

void CRichTextGump::ClearPlaceholder()
{
    if (placeholder) {
        placeholder = false;
        if (document && document->FirstRun())
            document->FirstRun()->text.clear();
    }
    caret = selectionEnd = 0;
    Render();
    TakeFocus();
}

// ---- Editing ------------------------------------------------------------------------------------------

void CRichTextGump::InsertText(std::u16string_view text)
{
    if (!Editable() || !document || !document->FirstRun() || caret < 0)
        return;
    std::u16string& run = document->FirstRun()->text;
    const int length = static_cast<int>(run.size());
    if (((flags & kOneLine) && length > kMaxOneLineLength) || length > kMaxTextLength)
        return;
    // The text never grows past the limit, however much is pasted at once.
    text = text.substr(0, std::min(text.size(), static_cast<size_t>(kMaxTextLength + 1 - length)));
    // SetText leaves the caret alone, so after a shorter text it can lie past the end.
    caret = std::min(caret, length);
    run.insert(static_cast<size_t>(caret), text);
    const int added = static_cast<int>(text.size());
    caret += added;
    // The selection end shifts with the inserted text: with both ends at 3 and two characters
    // added, both become 5. A missing selection end joins the caret.
    selectionEnd = selectionEnd >= 0 ? std::min(selectionEnd + added, length + added) : caret;
    EnsureCaretVisible();
}

void CRichTextGump::DeleteSelection(bool copy)
{
    // Callers run this before an insertion without asking, so having no selection is a normal case
    // and changes nothing.
    if (!HasSelection() || !document || !document->FirstRun())
        return;
    std::u16string& run = document->FirstRun()->text;
    const size_t length = run.size();
    // The selection can run either way: caret 7 with end 3 removes the four characters from 3 up
    // to 7. Both ends are also cut to the text's length, because erase throws on a start beyond
    // it.
    const size_t low = std::min(static_cast<size_t>(std::min(caret, selectionEnd)), length);
    const size_t high = std::min(static_cast<size_t>(std::max(caret, selectionEnd)), length);
    caret = selectionEnd = static_cast<int32_t>(low);
    // The cut has to be stored before the erase, while the run still holds the selected
    // characters.
    if (copy)
        StoreCut(std::u16string_view(run).substr(low, high - low));
    run.erase(low, high - low);
    EnsureCaretVisible();
}

void CRichTextGump::DeleteCharAtCaret()
{
    if (!document || !document->FirstRun() || caret < 0)
        return;
    std::u16string& run = document->FirstRun()->text;
    // At the end of the text there is nothing to remove. Otherwise the following characters move
    // up and the caret keeps its index.
    if (static_cast<size_t>(caret) < run.size())
        run.erase(static_cast<size_t>(caret), 1);
    EnsureCaretVisible();
}

void CRichTextGump::EnsureCaretVisible()
{
    // Rendering first brings scrollRange up to date with the edited text. ScrollTo clamps against
    // it, so a newly added last line could otherwise stay out of reach.
    Render();
    if (!document)
        return;
    int cx = 0, cy = 0;
    // The selection end is followed rather than the caret, since it is the end that Shift and
    // dragging move.
    if (!document->CaretPosition(std::max(selectionEnd, 0), cx, cy, inner, scrollOffset))
        return;
    // The offset changes by just the part that sticks out: a line at -4 with inner.top at 6 lowers
    // it by 10, and a line ending 5 pixels below inner.bottom raises it by 5.
    int offset = scrollOffset;
    if (cy < inner.top)
        offset -= inner.top - cy;
    else if (cy + CHtmlDocument::kLineHeight > inner.bottom)
        offset += cy + CHtmlDocument::kLineHeight - inner.bottom;
    if (offset != scrollOffset)
        ScrollTo(offset);
}

// ---- Mouse ----------------------------------------------------------------------------------------------

void CRichTextGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    if (resizable && ShiftAlone()) {
        resizing = true;
        return;
    }
    // A press on any rich-text view answers a waiting target with the page queue's customer.
    if (GetTargetModeState().active) {
        // Without a callback or a customer the press simply goes on as an ordinary one.
        if (TargetCallbackFunction answer = TargetCallback())
            if (CDynamicItem* customer = FindObjectBySerial(GetPageCallCustomerSerial()))
                answer(customer);
        // The callback may have closed this window, so the view must be checked before another
        // member is touched.
        if (!IsValidGump(this))
            return;
    }
    // A movable view takes the press as the start of a drag, so it sets no caret and sends the
    // parent no command.
    if (movable) {
        moving = true;
        return;
    }
    const bool inText = inner.Contains(px, py);
    if (Editable() && inText && document) {
        // The prompt goes before the index is looked up, so that the caret is not placed by
        // characters about to vanish.
        if (placeholder) {
            placeholder = false;
            if (document->FirstRun())
                document->FirstRun()->text.clear();
        }
        const int index = document->CharIndexAt(px, py, inner, scrollOffset);
        if (index >= 0)
            caret = selectionEnd = index;
        Render();
        TakeFocus();
    }
    // The parent reads its commandId when it dispatches, so that is set first. Its handler may
    // delete this view, hence the check before the base class gets the press.
    if ((flags & kReportsClicks) && inText && parent && IsValidGump(parent)) {
        parent->commandId = viewCommand;
        parent->DispatchButtonCommand();
        if (!IsValidGump(this))
            return;
    }
    CChildPanelGump::OnLeftButtonDown(px, py);
}

void CRichTextGump::HandleCapturedMouseMove(int px, int py)
{
    // Shift is read again on each move, so pressing or releasing it in mid-drag switches between
    // sizing and moving.
    if (resizing && !ShiftAlone()) {
        resizing = false;
        moving = true;
    } else if (moving && resizable && ShiftAlone()) {
        moving = false;
        resizing = true;
    }
    if (moving) {
        // The press point stays as it is: the coordinates are relative to the view, which travels
        // with the mouse.
        MoveBy(px - pressX, py - pressY, true);
    } else if (resizing) {
        const int newWidth = width + px - pressX;
        const int newHeight = height + py - pressY;
        // A step that would go below the minimum is dropped whole and the press point kept, so
        // sizing resumes once the mouse comes back.
        if (newWidth >= kMinSize && newHeight >= kMinSize) {
            SetRect(x, y, newWidth, newHeight);
            // Sizing leaves the view's origin in place, so the press point must advance. From
            // width 200 a drag from 190 to 195 gives 205; without this, a move to 196 would add 6
            // more instead of 1.
            pressX = px;
            pressY = py;
            g_place.width = newWidth;
            g_place.height = newHeight;
        }
    } else if (Editable() && document && inner.Contains(px, py)) {
        if (placeholder) {
            placeholder = false;
            if (document->FirstRun())
                document->FirstRun()->text.clear();
        }
        // The caret stays where the press put it, as the fixed end of the selection.
        if (caret >= 0) {
            const int index = document->CharIndexAt(px, py, inner, scrollOffset);
            if (index >= 0)
                selectionEnd = index;
        }
        Render();
        TakeFocus();
    }
    CChildPanelGump::HandleCapturedMouseMove(px, py);
}

void CRichTextGump::OnLeftButtonUp(int px, int py)
{
    SetMouseCapture(nullptr);
    // The position is recorded only when the move ends, whereas the size is recorded with each
    // step of the drag.
    if (moving) {
        g_place.x = x;
        g_place.y = y;
    }
    moving = resizing = false;
    if (!(flags & kNoLinks) && document) {
        std::u16string target;
        // The result is read together with the target. With a target, 1 sends it through
        // SendGmsCommand and another value from 0 up treats it as an address; with an empty target
        // the result is itself the scroll offset. A negative result does nothing.
        const int32_t result = document->FollowLinkAt(px, py, target);
        if (!IsValidGump(this))
            return;
        if (result >= 0 && !target.empty()) {
            caret = selectionEnd = -1;
            if (result == 1) {
                SendGmsCommand(1, target.c_str());
            } else {
                LeaveFullScreenIfActive();
                // Only printable ASCII reaches the browser: narrowing other characters to their low
                // byte could make a different address out of a server's text.
                const bool plain
                    = std::all_of(target.begin(), target.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F; });
                if (plain)
                    OpenUrlInBrowser(std::string(target.begin(), target.end()).c_str());
                else
                    ReportError("CRichTextGump::OnLeftButtonUp - a link address with other than ASCII characters is "
                                "not opened");
                if (!IsValidGump(this))
                    return;
                Render();
            }
        } else if (result >= 0) {
            ScrollTo(result);
        }
    }
    CChildPanelGump::OnLeftButtonUp(px, py);
}

void CRichTextGump::OnRightButtonDown(int px, int py)
{
    if (!pageQueueMenu)
        return;
    LocalToScreen(px, py);
    ShowPageQueueMenu(this, px, py);
}

// Positive notches scroll towards the top: three notches at offset 50 lead to 20.
void CRichTextGump::OnMouseWheel(int, int, int notches) { ScrollTo(scrollOffset - notches * kWheelStep); }

void CRichTextGump::OnScrollBarThumb(int position, int range, CGump*)
{
    // The thumb's position is scaled from the bar's range to the document's: 25 of 100 with a
    // scrollRange of 212 gives 53. The product is formed in 64 bits so that it cannot overflow,
    // and a range of 0 is kept out of the division.
    if (position > 0 && range > 0)
        ScrollTo(static_cast<int>(static_cast<int64_t>(position) * scrollRange / range));
    else
        ScrollTo(0);
}

void CRichTextGump::OnScrollBarButton(int id, CGump*)
{
    // Button 1 goes one line down, another id one line up. Clamping here lets the comparison below
    // skip the redraw at either end.
    const int offset = std::clamp(
        scrollOffset + (id == 1 ? CHtmlDocument::kLineHeight : -CHtmlDocument::kLineHeight), 0, scrollRange);
    if (offset != scrollOffset)
        ScrollTo(offset);
}

void CRichTextGump::OnFocusLost()
{
    if (caret < 0 && selectionEnd < 0)
        return;
    caret = selectionEnd = -1;
    Render();
}

// ---- Keys -----------------------------------------------------------------------------------------------

void CRichTextGump::OnKey(int code)
{
    const bool shift = ShiftAlone();
    const bool editable = Editable();
    const bool multiLine = !(flags & (kOneLine | kReadOnly));
    const int length = Length();
    // Moves the caret (and collapses the selection onto it), or with Shift only the selection end.
    const auto moveTo = [&](int index, bool extend) {
        if (extend) {
            selectionEnd = index;
        } else {
            caret = selectionEnd = index;
        }
        EnsureCaretVisible();
    };
    // Goes by way of the picture: index to position, a line height up or down, then back to an
    // index, so the column is kept in pixels and not in characters. Where no position or character
    // is found, the starting index comes back.
    const auto lineStep = [&](int from, int lines) {
        int cx = 0, cy = 0;
        if (!document || !document->CaretPosition(from, cx, cy, inner, scrollOffset))
            return from;
        const int index = document->CharIndexAt(cx, cy + lines * CHtmlDocument::kLineHeight, inner, scrollOffset);
        return index >= 0 ? index : from;
    };

    switch (code) {
    case kKeyEscape:
        if (KeyboardFocusGump() == this)
            ReleaseKeyboardFocus();
        // Releasing the focus may already have cleared the caret or closed the view, so both are
        // asked again.
        if (IsValidGump(this) && (caret >= 0 || selectionEnd >= 0)) {
            caret = selectionEnd = -1;
            Render();
        }
        return;
    case kKeyBackspace:
        if (!editable)
            return;
        if (HasSelection()) {
            DeleteSelection(false);
        } else if (caret > 0) {
            // Steps back first and then deletes forward: from caret 5 it goes to 4 and removes the
            // character at index 4.
            caret = selectionEnd = std::min(caret, length) - 1;
            DeleteCharAtCaret();
        }
        return;
    case kKeyTab:
        if (!editable)
            return;
        // A parent that wants Tab gets it in place of the text, which otherwise receives four
        // spaces.
        if (tabToParent && parent && IsValidGump(parent)) {
            parent->OnTabKey();
            return;
        }
        // The deletion leaves the caret at the selection's lower end, which is where the insertion
        // then goes.
        DeleteSelection(false);
        InsertText(u"    ");
        return;
    case kKeyEnter:
        if (!multiLine)
            return;
        DeleteSelection(false);
        InsertText(u"\n");
        return;
    case kKeyHome:
        if (editable)
            moveTo(0, shift);
        return;
    case kKeyEnd:
        if (editable)
            moveTo(length, shift);
        return;
    case kKeyLeft:
        if (!editable)
            return;
        // The lower bound also turns a missing caret, -1, into index 0, so an arrow key can bring
        // the caret back.
        if (shift)
            moveTo(std::max(selectionEnd - 1, 0), true);
        else
            moveTo(std::max(caret - 1, 0), false);
        return;
    case kKeyRight:
        if (!editable)
            return;
        if (shift)
            moveTo(std::min(selectionEnd + 1, length), true);
        else if (caret < length)
            moveTo(caret + 1, false);
        return;
    case kKeyUp:
    case kKeyDown:
        // Unlike Left and Right, these need an existing caret, since the step starts from its
        // position.
        if (!multiLine || caret < 0)
            return;
        if (shift)
            moveTo(lineStep(std::max(selectionEnd, 0), code == kKeyUp ? -1 : 1), true);
        else
            moveTo(lineStep(caret, code == kKeyUp ? -1 : 1), false);
        return;
    case kKeyInsert:
        if (editable && shift) {
            // Not copied: storing the replaced text would overwrite the very text about to be
            // pasted.
            DeleteSelection(false);
            InsertText(RichTextCutBuffer());
        }
        return;
    case kKeyDelete:
        if (!editable)
            return;
        // Shift makes this a cut, but only with a selection; a single deleted character is not
        // stored.
        if (HasSelection())
            DeleteSelection(shift);
        else
            DeleteCharAtCaret();
        return;
    default:
        break;
    }
    // Only 0x20 to 0xDFFF counts as typed text, which also makes the code fit one UTF-16 unit.
    if (!editable || code < 0x20 || code >= 0xE000 || code > 0xFFFF)
        return;
    const char16_t unit = static_cast<char16_t>(code);
    // The glyph is looked up under the style of the run it would join. The pop stands before the
    // early return so that push and pop stay paired.
    PushUnicodeTextStyle(document && document->FirstRun() ? document->FirstRun()->style : 0);
    const bool drawable = HasUnicodeGlyph(unit);
    PopUnicodeTextStyle();
    if (!drawable)
        return;
    // The selection goes only after the glyph check, so a character that cannot be drawn does not
    // cost the selected text.
    DeleteSelection(false);
    InsertText(std::u16string_view(&unit, 1));
}
