/*
 * Shows the messenger's messages and addresses as scrolling lists of row gumps, on top of a shared
 * view that owns the frame, the scroll bar and an offset kept in whole rows. A redraw paints the
 * frame, then throws the rows away and creates new ones from the store, only for the slots that
 * fit, and finally places the scroll thumb. The frame has to come first because each row copies
 * the picture beneath it. A press goes from the row to its list, which changes the selection and
 * redraws, destroying the row that was pressed. The functions at the end redraw the lists of
 * whichever messenger windows are open.
 */
#include "comms/messenger_lists.h"

#include <algorithm>
#include <mutex>

#include "comms/messenger_addresses.h"
#include "comms/messenger_compose.h"
#include "comms/messenger_messages.h"
#include "comms/gm_link_socket.h"
#include "comms/messenger_store.h"
#include "gump/control_drawing.h"
#include "gump/rich_text_gump.h"
#include "platform/input_messages.h"
#include "render/unicode_fonts.h"

namespace {

constexpr int kStatusStyle = 4;
constexpr int kHeadStyle = 36;
constexpr int kDateWidthStyle = 2;
constexpr uint16_t kUnavailableColour = 15360;
constexpr uint16_t kGreyColour = 15855;
// Passed to the text drawing as it stands, while the two colours above go through ScreenColour
// first.
constexpr uint16_t kPlainColour = 1;
constexpr int32_t kCellTextColour = 1;
constexpr int kEscape = 27;

// The digits and the minus sign are ASCII, so widening them one by one gives valid UTF-16.
std::u16string Decimal(int value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Gives exactly 66 characters: "From" gets 62 spaces after it, and a longer text would be cut.
std::u16string PaddedHead(std::u16string_view head)
{
    std::u16string text(head);
    text.resize(66, u' ');
    return text;
}

} // namespace

// ---- Shared view -----------------------------------------------------------------------------------

CMessengerListViewGump::CMessengerListViewGump(CGump* owner)
    : CChildPanelGump(owner, false)
{
    debugName = "messenger list gump";
    scrollBar = new CScrollBarGump(this);
    AddToParent(owner);
}

int CMessengerListViewGump::ScrollBarWidth() const { return GumpArtSize(CScrollBarGump::kDownArt).width; }

// Null when the owner is gone or is not a child panel, so a list placed elsewhere sends no
// command.
CGump* CMessengerListViewGump::Window() const
{
    return parent && IsValidGump(parent) && parent->IsChildPanelGump() ? parent : nullptr;
}

// Sets the limits that the row builders work with, so it must run before Redraw. With a width of
// 300, a scroll bar 15 wide and a side border of 10, rightLimit is 275; with a height of 200 and a
// top border of 8, bottomLimit is 192. Width and height are kept at 1 or more.
void CMessengerListViewGump::TakeRect(const GumpRect& rect)
{
    x = rect.left;
    y = rect.top;
    width = std::max(rect.right - rect.left, 1);
    height = std::max(rect.bottom - rect.top, 1);
    AllocateFrame(0, width, height);
    leftInset = GumpArtSize(kFrameArt + 3).width;
    topInset = GumpArtSize(kFrameArt + 1).height;
    rightLimit = width - ScrollBarWidth() - leftInset;
    bottomLimit = height - topInset;
    if (scrollBar && IsValidGump(scrollBar)) {
        // The bar is hidden when the two borders leave no height for rows between them.
        const bool shown = height > 2 * topInset;
        scrollBar->visible = shown;
        if (shown)
            scrollBar->SetRect(width - ScrollBarWidth(), 0, height);
    }
}

void CMessengerListViewGump::DrawFrame()
{
    // The border stops short of the scroll bar's strip, although the picture itself covers the
    // full width.
    const int w = std::max(width - ScrollBarWidth(), 1);
    AllocateFrame(0, width, height);
    DrawGumpArt(0, 0, w, height,
        { kFrameArt, kFrameArt + 1, kFrameArt + 2, kFrameArt + 3, kFrameArt + 4, kFrameArt + 5, kFrameArt + 6,
            kFrameArt + 7, kFrameArt + 8 },
        false, 0, 0);
}

void CMessengerListViewGump::PlaceThumb()
{
    if (scrollBar && IsValidGump(scrollBar))
        ScrollBarSetThumbPosition(scrollBar, scrollOffset, scrollRange);
}

// Rounds the hidden height up to whole rows, so that the last row can be scrolled fully into view:
// if rows were 20 high, 45 pixels would give 60. When everything fits the result is 1 and not 0,
// which stays a positive range while the offset still rounds down to 0.
int32_t CMessengerListViewGump::ScrollRangeFor(int32_t pixels)
{
    if (pixels <= 0)
        return 1;
    return (pixels + kRowHeight - 1) / kRowHeight * kRowHeight;
}

// Returns true only when the offset had to change, which tells the caller that the rows it has
// just built stand in the wrong places. If rows were 20 high, an offset of 100 with a range of 60
// would become 60.
bool CMessengerListViewGump::ClampScrollOffset()
{
    const int32_t last = std::max(scrollRange, 0) / kRowHeight * kRowHeight;
    const int32_t offset = std::clamp(scrollOffset, 0, last);
    if (offset == scrollOffset)
        return false;
    scrollOffset = offset;
    return true;
}

void CMessengerListViewGump::OnKey(int code)
{
    if (code == kEscape)
        ReleaseKeyboardFocusOf(this);
}

void CMessengerListViewGump::OnScrollBarThumb(int position, int range, CGump*)
{
    if (range <= 0 || scrollRange <= 0)
        return;
    // The product is taken in 64 bits because position times scrollRange could overflow 32. The
    // result is rounded down to a row: position 50 of 100 with a scrollRange of 60 gives 30, which
    // becomes 20 if rows are 20 high. Placing the thumb again then snaps it to that row.
    const int64_t offset = int64_t { position } * scrollRange / range;
    scrollOffset = static_cast<int32_t>(offset / kRowHeight * kRowHeight);
    PlaceThumb();
    Redraw();
}

void CMessengerListViewGump::OnScrollBarButton(int id, CGump*)
{
    const int32_t before = scrollOffset;
    // Id 1 scrolls down one row, any other id scrolls up. The clamp and the rounding can bring the
    // offset back to its old value at either end, and then nothing is redrawn.
    int32_t offset = scrollOffset + (id == 1 ? kRowHeight : -kRowHeight);
    offset = std::clamp(offset, 0, std::max(scrollRange, 0));
    scrollOffset = offset / kRowHeight * kRowHeight;
    if (scrollOffset != before) {
        PlaceThumb();
        Redraw();
    }
}

// ---- Rows -------------------------------------------------------------------------------------------

CMessengerRowGump::CMessengerRowGump(CGump* list, int px, int py, int w)
    : CChildPanelGump(list, false)
{
    debugName = "messenger row gump";
    x = px;
    y = py;
    width = std::max(w, 1);
    height = CMessengerListViewGump::kRowHeight;
    GumpImage* image = AllocateFrame(0, width, height);
    // The row shows the list's picture under it, so that inverting it marks the selection.
    const GumpImage* under = list->GetFrame(0);
    // Needs the list's frame 0 to be painted already, which is why Redraw calls DrawFrame before
    // BuildRows. The row's position is added because the picture is read in the list's
    // coordinates.
    if (image && under) {
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                image->pixels[static_cast<size_t>(row) * image->width + static_cast<size_t>(col)]
                    = under->At(px + col, py + row);
    }
}

// The cell's left and right edges are relative to the row, not to the list. A column squeezed to
// nothing still gets a cell 1 pixel wide.
CRichTextGump* CMessengerRowGump::AddCell(std::u16string_view text, int cellX, int cellRight, bool unread)
{
    auto* cell = new CRichTextGump(this, 0,
        unread ? CMessengerListViewGump::kUnreadCellFlags : CMessengerListViewGump::kReadCellFlags, 0, 0);
    cell->AddToParent(this);
    // The row takes the presses; the cells only show text.
    cell->noHit = true;
    cell->placeholder = false;
    cell->SetRect(cellX, 0, std::max(cellRight - cellX, 1), height);
    cell->SetText(text, kCellTextColour);
    cells.push_back(cell);
    return cell;
}

// Call this after the last AddCell: it inverts the row's picture from the given x to the right
// edge and renders again the cells that exist by then. A cell added later would stay unmarked.
void CMessengerRowGump::MarkSelected(int from)
{
    InvertRect(from, 0, width, height);
    for (CRichTextGump* cell : cells) {
        cell->inverted = true;
        cell->Render();
    }
}

CMessengerMessageRowGump::CMessengerMessageRowGump(
    CMessengerMessageListGump* list, int px, int py, int w, int index)
    : CMessengerRowGump(list, px, py, w)
    , messageIndex(index)
{
    debugName = "messenger message row gump";
}

void CMessengerMessageRowGump::OnLeftButtonDown(int px, int py)
{
    // The list and the index are copied to locals before the base handler runs, so the call below
    // does not read them from a row that may be gone.
    CGump* list = parent;
    const int index = messageIndex;
    CChildPanelGump::OnLeftButtonDown(px, py);
    // Selecting rebuilds the rows, this one too: nothing of the row is used after it.
    if (list && IsValidGump(list))
        static_cast<CMessengerMessageListGump*>(list)->OnMessageRowPressed(index);
}

CMessengerGroupRowGump::CMessengerGroupRowGump(CMessengerMessageListGump* list, int px, int py, int w, int first)
    : CMessengerRowGump(list, px, py, w)
    , firstIndex(first)
{
    debugName = "messenger group row gump";
}

void CMessengerGroupRowGump::OnLeftButtonDown(int px, int py)
{
    CGump* list = parent;
    const int first = firstIndex;
    // Taken before the press is handled, because the list uses it to decide between closing and
    // opening the group.
    const bool wasOpened = opened;
    CChildPanelGump::OnLeftButtonDown(px, py);
    if (list && IsValidGump(list))
        static_cast<CMessengerMessageListGump*>(list)->OnGroupRowPressed(first, wasOpened);
}

CMessengerAddressRowGump::CMessengerAddressRowGump(CMessengerAddressListGump* list, int px, int py, int w, int index)
    : CMessengerRowGump(list, px, py, w)
    , addressIndex(index)
{
    debugName = "messenger address row gump";
}

void CMessengerAddressRowGump::OnLeftButtonDown(int px, int py)
{
    CGump* list = parent;
    const int index = addressIndex;
    CChildPanelGump::OnLeftButtonDown(px, py);
    if (list && IsValidGump(list))
        static_cast<CMessengerAddressListGump*>(list)->OnAddressRowPressed(index);
}

// ---- Message list -------------------------------------------------------------------------------------

CMessengerMessageListGump::CMessengerMessageListGump(CGump* owner)
    : CMessengerListViewGump(owner)
{
    debugName = "messenger message list gump";
}

// A column given as -1 is worked out here. The date column is as wide as a sample date with some
// space after it, and the subject starts halfway between the other two. With leftInset 10,
// rightLimit 275 and a date width of 65, the columns start at 10, 110 and 210. In a very narrow
// list, negative subject and date positions become 1 and 2.
void CMessengerMessageListGump::SetRect(const GumpRect& rect, int from, int subject, int date)
{
    TakeRect(rect);
    int d = 0;
    {
        const UnicodeTextStateScope keep;
        PushUnicodeTextStyle(kDateWidthStyle);
        d = MeasureUnicodeTextWidth(u"12/30/99    ");
        PopUnicodeTextStyle();
    }
    fromX = from == -1 ? leftInset : from;
    subjectX = subject == -1 ? (leftInset + rightLimit - d) / 2 : subject;
    dateX = date == -1 ? rightLimit - d : date;
    if (subjectX < 0)
        subjectX = 1;
    if (dateX < 0)
        dateX = 2;
    Redraw();
}

// The validity test passes over rows that were already destroyed some other way. Clearing the
// arrays afterwards leaves no pointer to a deleted row.
void CMessengerMessageListGump::DeleteRows()
{
    for (auto* rows : { &groupsBefore, &groupsAfter })
        for (CMessengerGroupRowGump* row : *rows)
            if (IsValidGump(row))
                delete row;
    for (CMessengerMessageRowGump* row : messageRows)
        if (IsValidGump(row))
            delete row;
    groupsBefore.clear();
    groupsAfter.clear();
    messageRows.clear();
}

void CMessengerMessageListGump::Redraw()
{
    DrawFrame();
    // Done before the state is read below, so a closed link shows the unavailable text whatever
    // the state was.
    if (!IsGmLinkOpen())
        SetMessengerListState(kMessengerListUnavailable);
    GumpImage* frame = GetFrame(0);
    if (frame) {
        const platform::SurfaceView view = frame->View();
        const GumpRect all { 0, 0, width, height };
        const UnicodeTextStateScope keep;
        const int tx = fromX + 2;
        const int state = GetMessengerListState();
        const auto status = [&](std::u16string_view text, uint16_t colour) {
            PushUnicodeTextStyle(kStatusStyle);
            DrawUnicodeText(view, text, tx, topInset, ScreenColour(colour), all);
            PopUnicodeTextStyle();
        };
        // The states are tested before the message count, so a list that is waiting or processing
        // shows that text even while the store holds messages.
        if (state == kMessengerListUnavailable) {
            status(u"Varnhold Messenger not available", kUnavailableColour);
        } else if (state == kMessengerListWaiting) {
            status(u"Waiting for messages...", kGreyColour);
        } else if (state == kMessengerListProcessing) {
            status(u"Processing...", kGreyColour);
        } else if (MessengerMessageCount() > 0) {
            PushUnicodeTextStyle(kHeadStyle);
            const uint16_t grey = ScreenColour(kGreyColour);
            // Each heading is clipped where the next column starts, so its trailing spaces cannot
            // run into the neighbour.
            DrawUnicodeText(view, PaddedHead(u"From"), fromX + 2, topInset, grey, { 0, 0, subjectX, height });
            DrawUnicodeText(view, PaddedHead(u"Subject"), subjectX + 2, topInset, grey, { 0, 0, dateX, height });
            DrawUnicodeText(view, PaddedHead(u"Date"), dateX + 2, topInset, grey, { 0, 0, rightLimit, height });
            PopUnicodeTextStyle();
        } else {
            PushUnicodeTextStyle(kStatusStyle);
            DrawUnicodeText(view, u"You have no messages.", tx, topInset, kPlainColour, all);
            PopUnicodeTextStyle();
        }
    }
    if (GetMessengerListState() == kMessengerListReceived)
        BuildRows();
    PlaceThumb();
}

void CMessengerMessageListGump::BuildRows()
{
    // Held for the whole build because pointers into the store are used throughout. The repeat
    // build at the end takes it again while it is still held, so it must be a lock that one thread
    // can take twice.
    std::lock_guard guard(MessengerLock());
    DeleteRows();
    const int count = MessengerMessageCount();
    // The store may have shrunk since the selection was made: with 3 messages left, a start of 5
    // clears it, and no group is open.
    if (selectionStart >= count)
        selectionStart = selectionEnd = -1;
    int first = selectionStart, last = selectionEnd;
    if (last < 0)
        last = first;
    if (first > last)
        std::swap(first, last);

    const int rowWidth = std::max(rightLimit - leftInset, 1);
    // Rows start one slot below the top border, since that slot holds the column headings, and
    // move up by the scroll offset.
    int slotY = topInset + kRowHeight - scrollOffset;
    int rowsEmitted = 0;
    bool openedSeen = false;
    // Only whole rows are created; one that would reach into the headings or the bottom border is
    // left out.
    const auto visibleSlot = [&](int slot) { return slot >= topInset + kRowHeight && slot + kRowHeight <= bottomLimit; };

    for (int start = 0; start < count;) {
        const MessengerMessage* head = GetMessengerMessage(start);
        int end = start + 1;
        bool allRead = head->read != 0;
        // A group is a run of neighbours with the same recipient or, if that is empty, the same
        // sender. The store's order therefore decides the grouping: with no recipients, senders A,
        // A, B, A give three groups, not two.
        while (end < count) {
            const MessengerMessage* m = GetMessengerMessage(end);
            if (m->toName != head->toName || (head->toName.empty() && m->fromName != head->fromName))
                break;
            ++end;
        }
        // One unread message is enough to give the whole group's label the unread look.
        for (int i = start; i < end; ++i)
            allRead = allRead && GetMessengerMessage(i)->read != 0;
        const int n = end - start;
        // Being open is not stored anywhere: the group that contains the start of the selection is
        // the open one, so no more than one can be.
        const bool opened = selectionStart >= start && selectionStart < end;

        std::u16string label = Decimal(n);
        if (!head->toName.empty())
            label += (n < 2 ? u" Message for " : u" Messages for ") + head->toName;
        else
            label += (n < 2 ? u" Message from " : u" Messages from ") + head->fromName;
        // The open group itself still goes to groupsBefore, because openedSeen is set only after
        // its row is made. The row limit applies to each of the two arrays separately.
        auto& groupRows = openedSeen ? groupsAfter : groupsBefore;
        if (visibleSlot(slotY) && groupRows.size() < kMaxRows) {
            auto* row = new CMessengerGroupRowGump(this, leftInset, slotY, rowWidth, start);
            row->opened = opened;
            row->AddCell(label, 15, rowWidth - 2, !allRead);
            row->AddToParent(this);
            groupRows.push_back(row);
        }
        // Position and count advance for rows that were not created too; the scroll range below
        // depends on the full count.
        slotY += kRowHeight;
        ++rowsEmitted;

        if (opened) {
            openedSeen = true;
            // Cells are placed relative to the row, which itself starts at leftInset, so that
            // inset is taken off: a subject column at 110 with an inset of 10 becomes 100. The
            // extra 30 indents the messages under their group's label.
            const int fromCell = fromX - leftInset + 30;
            const int subjectCell = subjectX - leftInset;
            const int dateCell = dateX - leftInset;
            for (int i = start; i < end; ++i) {
                const MessengerMessage* m = GetMessengerMessage(i);
                if (visibleSlot(slotY) && messageRows.size() < kMaxRows) {
                    auto* row = new CMessengerMessageRowGump(this, leftInset, slotY, rowWidth, i);
                    const bool unread = m->read == 0;
                    row->AddCell(m->fromName, fromCell, subjectCell - 2, unread);
                    row->AddCell(m->subject, subjectCell, dateCell - 2, unread);
                    row->AddCell(m->date, dateCell, rowWidth - 2, unread);
                    // The range covers both ends. The marking starts at the sender cell, which
                    // leaves the indent plain, and comes after the three cells so that they are
                    // inverted too.
                    if (i >= first && i <= last) {
                        row->selected = true;
                        row->MarkSelected(fromCell);
                    }
                    row->AddToParent(this);
                    messageRows.push_back(row);
                }
                slotY += kRowHeight;
                ++rowsEmitted;
            }
        }
        start = end;
    }
    // Hidden height is all the rows plus the heading slot, less the space between the borders. For
    // example, 12 rows of 20 with topInset 8 and bottomLimit 192 give 240 + 8 - 192 + 20 = 76,
    // rounded up to 80. At that offset the last row ends at 188, inside the border.
    scrollRange = ScrollRangeFor(rowsEmitted * kRowHeight + topInset - bottomLimit + kRowHeight);
    // The range does not depend on the offset: the second build keeps it.
    if (ClampScrollOffset())
        BuildRows();
}

// Gives the selection as an ordered range with both ends included. When nothing is selected it
// returns false and leaves the two outputs untouched.
bool CMessengerMessageListGump::SelectionRange(int& first, int& last) const
{
    if (selectionStart < 0)
        return false;
    first = selectionStart;
    last = selectionEnd < 0 ? selectionStart : selectionEnd;
    if (first > last)
        std::swap(first, last);
    return true;
}

void CMessengerMessageListGump::OnMessageRowPressed(int index)
{
    const uint32_t keys = platform::CurrentKeyModifiers();
    const bool shift = keys & platform::kModShift;
    const bool ctrlOrAlt = keys & (platform::kModCtrl | platform::kModAlt);
    // Shift extends from the start of the selection, which is its smaller end after an extension:
    // 5, then Shift on 2, gives 2 to 5, and Shift on 7 then gives 2 to 7. Together with Ctrl or
    // Alt, Shift counts as a plain press.
    if (shift && !ctrlOrAlt && selectionStart >= 0) {
        const int anchor = selectionStart;
        selectionStart = std::min(anchor, index);
        selectionEnd = std::max(anchor, index);
        Redraw();
        return;
    }
    // A plain press inside a larger selection first reduces it to that one message; only the next
    // press on it reads it.
    if (selectionStart != index || selectionEnd != index) {
        selectionStart = selectionEnd = index;
        Redraw();
        return;
    }
    // A second press on the one selected row reads it.
    if (CGump* window = Window()) {
        window->commandId = kMessengerReadCommand;
        window->OnCommand(kMessengerReadCommand);
    }
}

void CMessengerMessageListGump::OnGroupRowPressed(int firstIndex, bool opened)
{
    // Clearing the selection is what closes a group, and selecting its first message is what opens
    // it.
    if (opened)
        selectionStart = selectionEnd = -1;
    else
        selectionStart = selectionEnd = firstIndex;
    Redraw();
}

// ---- Address list -----------------------------------------------------------------------------------------

CMessengerAddressListGump::CMessengerAddressListGump(CGump* owner)
    : CMessengerListViewGump(owner)
{
    debugName = "messenger address list gump";
}

void CMessengerAddressListGump::SetRect(const GumpRect& rect)
{
    TakeRect(rect);
    Redraw();
}

void CMessengerAddressListGump::DeleteRows()
{
    for (CMessengerAddressRowGump* row : rows)
        if (IsValidGump(row))
            delete row;
    rows.clear();
}

void CMessengerAddressListGump::Redraw()
{
    DrawFrame();
    BuildRows();
    // Comes after BuildRows, which works out the range and may correct the offset that the thumb
    // shows.
    PlaceThumb();
}

void CMessengerAddressListGump::BuildRows()
{
    std::lock_guard guard(MessengerLock());
    DeleteRows();
    const int count = MessengerAddressCount();
    const int selected = SelectedIndex();
    const int rowWidth = std::max(rightLimit - leftInset, 1);
    // There is no heading slot in this list, so the first row sits directly under the top border.
    int slotY = topInset - scrollOffset;
    for (int i = 0; i < count; ++i, slotY += kRowHeight) {
        if (slotY < topInset || slotY + kRowHeight > bottomLimit || rows.size() >= kMaxRows)
            continue;
        const MessengerAddress* entry = GetMessengerAddress(i);
        std::u16string text = entry->name;
        // A description is added in brackets, as in "Name (description)", unless it is empty or
        // the entry's flag is set.
        if (!entry->description.empty() && !entry->flag)
            text += u" (" + entry->description + u")";
        auto* row = new CMessengerAddressRowGump(this, leftInset, slotY, rowWidth, i);
        row->AddCell(text, 2, rowWidth - 2, false);
        if (i == selected) {
            row->selected = true;
            row->MarkSelected(0);
        }
        row->AddToParent(this);
        rows.push_back(row);
    }
    // The same sum as in the message list without the heading slot: 12 rows of 20 with borders at
    // 8 and 192 give 56, rounded up to 60.
    scrollRange = ScrollRangeFor(count * kRowHeight + topInset - bottomLimit);
    if (ClampScrollOffset())
        BuildRows();
}

void CMessengerAddressListGump::OnAddressRowPressed(int index)
{
    // The selection is remembered by address and not by row number, so it stays with its entry
    // when the store's order changes. An index with no entry clears it.
    if (const MessengerAddress* entry = GetMessengerAddress(index))
        selectedAddress = entry->address;
    else
        selectedAddress.reset();
    Redraw();
}

int CMessengerAddressListGump::SelectedIndex() const
{
    // With nothing selected the result is -1, which matches no row in BuildRows.
    return selectedAddress ? FindMessengerAddress(*selectedAddress) : -1;
}

// ---- Redraws from the store ---------------------------------------------------------------------------------

void RedrawMessengerMessageList()
{
    CMessengerMessagesGump* window = MessengerMessagesWindow();
    if (window && window->messageList && IsValidGump(window->messageList))
        window->messageList->Redraw();
}

void RedrawMessengerAddressLists()
{
    // The address book and the picker can be open together, each with its own list, scroll offset
    // and selection over the same store, so both are redrawn.
    if (CMessengerAddressesGump* book = MessengerAddressesWindow(); book && book->addressList)
        book->addressList->Redraw();
    if (CMessengerAddressPickerGump* picker = MessengerAddressPicker(); picker && picker->addressList)
        picker->addressList->Redraw();
}
