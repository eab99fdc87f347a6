/*
 * Builds a board window as one flat list of line gumps and derives what is on view from the list
 * order, the expansion of each thread and the top line. Adding, removing, toggling and dragging
 * the thumb change one of these and end in Relayout, while the step areas shift the lines in place
 * through StepLines. Presses on a line turn into a toggle, a drag of the board or a request for
 * the whole message, depending on timing. That request is kept in g_request, which is shared by
 * all boards, so a wait on one board also holds back reading on another.
 */
#include "gumps/social/bulletin_board_gump.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app/session.h"
#include "app/text_utf.h"
#include "app/utilities.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "gumps/social/bb_message_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"
#include "world/item_queries.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kLineIconArt = 5411;
constexpr int kButtonAreaArt = 5401;
constexpr int kCollapsedArt = 55;
constexpr int kExpandedArt = 56;
constexpr int kThumbArt = 2088;
constexpr int kTextFont = 1;
constexpr int kReplyIndent = 20;
constexpr int kThreadWidth = 246;
// Narrower than a thread line by exactly kReplyIndent (246 - 20 = 226), so both kinds of line end
// at the same x, 109 + 246 = 355.
constexpr int kReplyWidth = 226;
// A release left of this x is handled at once instead of waiting to see whether a second press
// follows.
constexpr int kButtonClickWidth = 22;
// Board texts, as the text drawing takes the colour (the top bit only marks it opaque).
constexpr uint16_t kBoardTextColour = 0x8842 & 0x7FFF;

constexpr uint8_t kRequestMessage = 3;
constexpr uint8_t kRequestSummary = 4;

// The serial lets a closing board clear its own request and leave another board's alone.
struct BoardRequest {
    bool pending = false;
    uint32_t board = 0;
    uint32_t time = 0;
};
BoardRequest g_request;

// Gives for example "Ann - Hello [Day 3]"; empty parts leave the separators standing.
std::u16string LineText(std::u16string_view author, std::u16string_view subject, std::u16string_view time)
{
    std::u16string text(author);
    text += u" - ";
    text += subject;
    text += u" [";
    text += time;
    text += u"]";
    return text;
}

// Nothing goes out when the builder reports failure, and the caller is not told.
void SendBoardRequest(uint8_t action, uint32_t board, uint32_t message)
{
    std::array<uint8_t, 16> buffer {};
    if (BuildBulletinBoardRequestMessage(buffer, action, board, message))
        SendGameMessage(buffer);
}

} // namespace

// ---- The message request ------------------------------------------------------------------------------------------

bool IsBoardMessageRequestPending()
{
    // An answer that never comes does not keep the board closed to reading for good.
    if (g_request.pending && platform::GetTickCount32() - g_request.time > kBoardRequestTimeoutMs)
        g_request.pending = false;
    // Asking is what expires an old request; no timer does it. Marked at tick 5000, it still
    // counts at 15000 and is dropped from 15001 on. The unsigned difference stays right when the
    // tick counter wraps.
    return g_request.pending;
}

void MarkBoardMessageRequest(uint32_t boardSerial) { g_request = { true, boardSerial, platform::GetTickCount32() }; }

void ClearBoardMessageRequest() { g_request = {}; }

// ---- A line -------------------------------------------------------------------------------------------------------

CBBLineGump::CBBLineGump(CDynamicItem* message, uint32_t parent, std::u16string_view author,
    std::u16string_view subjectText, std::u16string_view time)
    : CGump(parent ? CBulletinBoardGump::kListLeft + kReplyIndent : CBulletinBoardGump::kListLeft,
        CBulletinBoardGump::kListTop, nullptr, message, 1, parent ? kReplyWidth : kThreadWidth, kBoardLineHeight)
    , parentSerial(parent)
    , subject(subjectText)
{
    debugName = "bbline gump";
    // Without an item the serial is 0, which FindLine never matches.
    ownerSerial = message ? message->GetSerial() : 0;
    if (message) {
        // The item links back to its line through the first slot that is empty or holds a gump no
        // longer valid. When all slots are taken by valid gumps, the line still works but the item
        // has no link to it.
        for (CGump*& slot : message->m_attachedGumps)
            if (!slot || !IsValidGump(slot)) {
                slot = this;
                break;
            }
    }
    GumpImage* frame = AllocateFrame(0, width, height);
    // Without a frame the line stays blank, yet it keeps its size and its place in the list.
    if (!frame)
        return;
    const platform::SurfaceView view = frame->View();
    ::DrawGumpArt(SpanCopyNonZero, kLineIconArt, 18, 0, view);
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(kTextFont);
    const std::u16string text = LineText(author, subject, time);
    int w = 0, h = 0, third = 0;
    MeasureUnicodeText(text, w, h, third);
    const GumpRect area { 0, 0, width, height };
    // The text starts 24 pixels past the icon's width and is centred in the line's height: a text
    // 14 high starts at y (18 - 14) / 2 = 2.
    DrawUnicodeTextEllipsis(view, text, GumpArtSize(kLineIconArt).width + 24, (height - h) / 2,
        ScreenColour(kBoardTextColour), area);
}

// Null until the line is linked under a board. The walks through the list depend on this, so a
// line has to be added to its parent before its place or visibility is worked out.
CBulletinBoardGump* CBBLineGump::Board() const
{
    return parent && IsValidGump(parent) && parent->IsBulletinBoardGump() ? static_cast<CBulletinBoardGump*>(parent)
                                                                         : nullptr;
}

// Tells whether the threads above are open, not whether the line lies inside the list area; that
// second test sets `visible`. A line with no parent serial counts as shown even without a board.
bool CBBLineGump::IsShown() const
{
    const CBulletinBoardGump* board = Board();
    // Up the thread while every parent is expanded. Parents the server names in a loop show none
    // of their lines: the walk is bounded by the number of lines.
    int steps = board ? board->LineCount() : 0;
    // With first message A, reply B and C replying to B, C climbs to B and then to A, and both
    // must be expanded. A chain without a loop climbs at most LineCount() - 1 times, so the step
    // limit never cuts off a proper thread. A parent that has no line hides the reply.
    for (const CBBLineGump* line = this; line->parentSerial; --steps) {
        const CBBLineGump* parentLine = board ? board->FindLine(line->parentSerial) : nullptr;
        if (steps <= 0 || !parentLine || parentLine == line || parentLine->expansion != 1)
            return false;
        line = parentLine;
    }
    return true;
}

CBBLineGump* CBBLineGump::NextShown() const
{
    const CBulletinBoardGump* board = Board();
    if (!board)
        return nullptr;
    // A line missing from the list has index -1, so i starts at 0 and the i > 0 test ends the loop
    // at once instead of answering the first line.
    for (int i = board->IndexOf(this) + 1; i > 0 && i < board->LineCount(); ++i)
        if (board->lines[static_cast<size_t>(i)]->IsShown())
            return board->lines[static_cast<size_t>(i)];
    return nullptr;
}

CBBLineGump* CBBLineGump::PrevShown() const
{
    const CBulletinBoardGump* board = Board();
    if (!board)
        return nullptr;
    // Here a missing line starts at -2 and the loop does not run.
    for (int i = board->IndexOf(this) - 1; i >= 0; --i)
        if (board->lines[static_cast<size_t>(i)]->IsShown())
            return board->lines[static_cast<size_t>(i)];
    return nullptr;
}

void CBBLineGump::DrawButton()
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    const ArtSize area = GumpArtSize(kButtonAreaArt);
    // The old button is wiped first because the art is copied without its zero pixels: the
    // previous picture would otherwise show through the gaps of the new one. The limits keep the
    // wipe inside a frame smaller than the button art.
    for (int row = 0; row < std::min<int>(area.height, frame->height); ++row)
        for (int col = 0; col < std::min<int>(area.width, frame->width); ++col)
            frame->pixels[static_cast<size_t>(row * frame->width + col)] = 0;
    if (expansion >= 0)
        ::DrawGumpArt(SpanCopyNonZero, expansion == 0 ? kCollapsedArt : kExpandedArt, 0, 0, frame->View());
}

void CBBLineGump::ToggleAt(int px, int py)
{
    const ArtSize area = GumpArtSize(kButtonAreaArt);
    // The real button area is the size of its art; kButtonClickWidth decides only when the click
    // is handled, not whether it hits.
    if (expansion < 0 || px < 0 || py < 0 || px >= area.width || py >= area.height)
        return;
    if (CBulletinBoardGump* board = Board())
        board->ToggleExpansion(this);
}

// The whole rectangle takes clicks, empty pixels between the letters included, and a line scrolled
// or folded away takes none.
bool CBBLineGump::ContainsPoint(int px, int py) { return visible && px >= 0 && py >= 0 && px < width && py < height; }

// clickStage is 0 at rest, 1 after a first press and 2 when a second press comes before
// OnMouseTick has let the double click time run out. Only the first press sets the time, so the
// wait is measured from there.
void CBBLineGump::OnLeftButtonDown(int px, int py)
{
    if (CBulletinBoardGump* board = Board())
        board->BringToFront();
    // Kept for two later uses: the offset of a drag and the point that a delayed toggle tests.
    pressX = px;
    pressY = py;
    buttonDown = 1;
    if (clickStage == 1) {
        clickStage = 2;
    } else {
        clickStage = 1;
        pressTime = platform::GetTickCount32();
    }
}

void CBBLineGump::OnLeftButtonUp(int px, int py)
{
    buttonDown = 0;
    CBulletinBoardGump* board = Board();
    // The press outlasted the double click time, so it ends here with neither a toggle nor a
    // request.
    if (held) {
        held = 0;
        clickStage = 0;
    } else if (clickStage == 2) {
        clickStage = 0;
        // While an answer is awaited the double click is dropped, not queued, and the player has
        // to repeat it.
        if (board && !IsBoardMessageRequestPending()) {
            MarkBoardMessageRequest(board->BoardSerial());
            // The message window answers a read reply within its thread.
            board->pendingReplyTo = parentSerial;
            SendBoardRequest(kRequestMessage, board->BoardSerial(), ownerSerial);
        }
    } else if (px < kButtonClickWidth) {
        // The button acts at once; the press is done with.
        clickStage = 0;
        // ToggleAt still checks the point, so a release left of or above the line, or on a line
        // without replies, changes nothing.
        ToggleAt(px, py);
    }
    // A first release further right leaves clickStage at 1, so a second press or the tick can
    // still decide what it was.
    ReleaseMouseCaptureOf(this);
}

// Settles a lone press once the double click time has passed: still down, it becomes a hold;
// already released, it is tried as a click at the press point. Releases left of kButtonClickWidth
// have reset the stage by then and are not toggled twice.
void CBBLineGump::OnMouseTick()
{
    if (clickStage != 1 || platform::GetTickCount32() - pressTime <= platform::GetDoubleClickTime())
        return;
    clickStage = 0;
    if (buttonDown)
        held = 1;
    else
        ToggleAt(pressX, pressY);
}

void CBBLineGump::OnRightButtonUp(int px, int py)
{
    // The local point is turned into the board's by adding the line's position. The board closes
    // itself in this call and deletes its lines, this one included, so no member may be touched
    // afterwards.
    if (CBulletinBoardGump* board = Board())
        board->OnRightButtonUp(px + x, py + y);
}

void CBBLineGump::HandleCapturedMouseMove(int px, int py)
{
    // Dragging a line moves the whole board by the distance from the press point; the line keeps
    // its place in the list.
    if (CBulletinBoardGump* board = Board(); board && buttonDown)
        board->MoveBy(px - pressX, py - pressY, true);
}

// ---- The board ---------------------------------------------------------------------------------------------------

CBulletinBoardGump::CBulletinBoardGump(CDynamicItem* board, std::u16string_view name)
{
    debugName = "bulletinboard gump";
    ownerObject = board;
    ownerSerial = board ? board->GetSerial() : 0;
    // Only an item that passes HasCellShift is treated as a container. RequestBoardMessageSummary
    // later reads this link to learn whether the board is open.
    if (board && board->HasCellShift())
        static_cast<CContainerItem*>(board)->m_openGump = this;
    artId = kBoardArt;
    const ArtSize size = GumpArtSize(kBoardArt);
    width = size.width;
    height = size.height;
    rowPitch = width;
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    x = savedX = iconX = (screenWidth - width) / 2;
    y = savedY = iconY = (screenHeight - height) / 2;
    if (GumpImage* frame = AllocateFrame(0, width, height)) {
        const platform::SurfaceView view = frame->View();
        ::DrawGumpArt(SpanCopyNonZero, kBoardArt, 0, 0, view);
        const UnicodeTextStateScope keep;
        SelectUnicodeFont(kTextFont);
        int w = 0, h = 0, third = 0;
        MeasureUnicodeText(name, w, h, third);
        // The name is centred on the point (240, 47): a name 100 wide starts at x 190.
        DrawUnicodeText(view, name, 240 - w / 2, 47 - h / 2, ScreenColour(kBoardTextColour), { 0, 0, width, height });
    }
    thumb = new CThumbGump(356, 162, true, 316, this, kThumbArt);
    thumb->AddToParent(this);
    // Range 1 for an empty list, the same lower limit Relayout keeps.
    thumb->SetPosition(0, 1);
    // The board keeps no pointer to these buttons; they hang under it as children and act through
    // their callbacks.
    const auto areaButton = [this](int left, int top, int right, int bottom, int mode, GumpCallback action) {
        CButtonGump* button = CButtonGump::CButtonGumpWithSize(left, top, right, bottom, mode, 0, action, false);
        button->pixelExactHit = false;
        button->AddToParent(this);
    };
    areaButton(21, 171, 92, 250, CButtonGump::kPush, GumpAction(&CBulletinBoardGump::OnPostButton));
    areaButton(356, 144, 374, 156, CButtonGump::kRepeat, GumpAction(&CBulletinBoardGump::ScrollUp));
    areaButton(356, 320, 374, 334, CButtonGump::kRepeat, GumpAction(&CBulletinBoardGump::ScrollDown));
}

CBulletinBoardGump::~CBulletinBoardGump()
{
    // Set before anything is deleted: from here RemoveMessageLine does nothing, so a removal that
    // comes back while items are destroyed cannot change the list or lay it out again.
    closing = 1;
    // A message asked for from this board will not find it any more.
    if (g_request.pending && g_request.board == ownerSerial)
        ClearBoardMessageRequest();
    // The server sends the messages again the next time the board opens. Only the items this board
    // shows as messages go: whatever else lies in the container is not the board's to delete.
    std::vector<uint32_t> messages;
    // The list is emptied before its lines are deleted, and the serials are noted first because
    // they are still needed once the lines are gone.
    for (CBBLineGump* line : std::exchange(lines, {})) {
        messages.push_back(line->MessageSerial());
        delete line;
    }
    // The item is looked up again by serial and must be the very object the window was opened for;
    // a pointer kept since then may be stale, or the serial may have passed to another item.
    CDynamicItem* board = ownerSerial ? FindObjectBySerial(ownerSerial) : nullptr;
    if (board && board == ownerObject && board->HasCellShift())
        for (const uint32_t serial : messages)
            if (CDynamicItem* message = FindObjectBySerial(serial); message && message->m_parent == board)
                message->Destroy();
}

int CBulletinBoardGump::IndexOf(const CBBLineGump* line) const
{
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

CBBLineGump* CBulletinBoardGump::FindLine(uint32_t messageSerial) const
{
    // Serial 0 means "no message", both for a line without an item and for a line without a
    // parent, so it must not match.
    if (!messageSerial)
        return nullptr;
    for (CBBLineGump* line : lines)
        if (line->MessageSerial() == messageSerial)
            return line;
    return nullptr;
}

// In list order and including lines scrolled out of the list area, so indexes into it can serve as
// scroll positions.
std::vector<CBBLineGump*> CBulletinBoardGump::ShownLines() const
{
    std::vector<CBBLineGump*> shown;
    for (CBBLineGump* line : lines)
        if (line->IsShown())
            shown.push_back(line);
    return shown;
}

// Has to run after a change to the order, an expansion or the top line. It settles a valid top
// line first, since the positions of the other lines are counted from it.
void CBulletinBoardGump::Relayout()
{
    const std::vector<CBBLineGump*> shown = ShownLines();
    if (topLine && !topLine->IsShown()) {
        // A top line whose thread was collapsed gives way to the nearest shown line before it.
        CBBLineGump* before = topLine->PrevShown();
        topLine = before ? before : topLine->NextShown();
    }
    if (!topLine && !shown.empty())
        topLine = shown.front();
    const auto top = std::find(shown.begin(), shown.end(), topLine);
    const int topIndex = top == shown.end() ? 0 : static_cast<int>(top - shown.begin());
    for (CBBLineGump* line : lines)
        line->visible = false;
    for (size_t i = 0; i < shown.size(); ++i) {
        CBBLineGump* line = shown[i];
        // With topIndex 2 the first shown line lands at 159 - 36 = 123 and is hidden, while the
        // third lands at 159. Nine lines fit: the ninth ends at 321, and a tenth would end at 339,
        // past 324. Folded replies keep their old y.
        line->y = kListTop + kBoardLineHeight * (static_cast<int>(i) - topIndex);
        line->visible = line->y >= kListTop && line->y + kBoardLineHeight <= kListBottom;
    }
    if (thumb && IsValidGump(thumb))
        thumb->SetPosition(topIndex, std::max(static_cast<int>(shown.size()) - 1, 1));
}

int CBulletinBoardGump::AddMessageLine(CDynamicItem* message, CDynamicItem* parentMessage, std::u16string_view author,
    std::u16string_view subject, std::u16string_view time)
{
    if (!message)
        return kListTop;
    // The server's second summary of a message takes the place of the first.
    if (CBBLineGump* old = FindLine(message->GetSerial()))
        RemoveMessageLine(old);
    const uint32_t parentSerial = parentMessage ? parentMessage->GetSerial() : 0;
    auto* line = new CBBLineGump(message, parentSerial, author, subject, time);
    // Linked before the insertion below, because IsShown and Relayout reach the board through the
    // line's parent.
    line->AddToParent(this);
    size_t at = lines.size();
    if (CBBLineGump* parentLine = parentSerial ? FindLine(parentSerial) : nullptr) {
        // In the list A, a1, B a new reply to A starts at 1, passes a1 and goes in at 2, before B.
        // A reply to a1 lands there too: the replies of a thread form one run whatever their
        // depth.
        at = static_cast<size_t>(IndexOf(parentLine)) + 1;
        while (at < lines.size() && lines[at]->ParentSerial() != 0)
            ++at;
        // The first reply gives its parent a button, folded, so the new line stays hidden until
        // the player opens the thread. An already open parent stays open.
        if (parentLine->expansion < 0) {
            parentLine->expansion = 0;
            parentLine->DrawButton();
        }
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    if (!topLine && line->IsShown())
        topLine = line;
    Relayout();
    return line->y + kBoardLineHeight;
}

// Deletes the line, so the caller's pointer is dead afterwards. Replies to the removed message
// stay in the list but are not shown, as their parent is no longer found.
void CBulletinBoardGump::RemoveMessageLine(CBBLineGump* line)
{
    if (closing || !line)
        return;
    const int index = IndexOf(line);
    if (index < 0)
        return;
    // When the last reply to a message goes, its parent loses the button, since there is nothing
    // left to unfold.
    if (const uint32_t parentSerial = line->ParentSerial()) {
        bool otherReply = false;
        for (const CBBLineGump* other : lines)
            otherReply = otherReply || (other != line && other->ParentSerial() == parentSerial);
        if (CBBLineGump* parentLine = FindLine(parentSerial); parentLine && !otherReply) {
            parentLine->expansion = -1;
            parentLine->DrawButton();
        }
    }
    // The new top is chosen while the line is still in the list, because NextShown and PrevShown
    // start from its index. Taking the next one first lets the lines below move up into the gap.
    if (topLine == line) {
        CBBLineGump* next = line->NextShown();
        topLine = next ? next : line->PrevShown();
    }
    lines.erase(lines.begin() + index);
    delete line;
    Relayout();
}

void CBulletinBoardGump::ToggleExpansion(CBBLineGump* line)
{
    // A line that is not in this board's list is refused, as is one without replies.
    if (!line || line->expansion < 0 || IndexOf(line) < 0)
        return;
    // Replies further down keep their own expansion, so folding and reopening a thread brings back
    // its inner state.
    line->expansion = line->expansion == 0 ? 1 : 0;
    line->DrawButton();
    Relayout();
}

void CBulletinBoardGump::ComposeMessage(uint32_t replyTo, std::u16string_view subject)
{
    // The item may have gone while the window stayed open; the new window then gets a null board.
    CDynamicItem* board = ownerObject && IsLiveObject(ownerObject) ? static_cast<CDynamicItem*>(ownerObject) : nullptr;
    const std::u16string author = Utf8ToUtf16(GetSession().characterName);
    auto* post = new CBBMsgGump(board, replyTo, author, subject, u"-/-", true);
    post->PlaceBeside(this);
    // The post window stands at the top level and the board keeps no pointer to it. Focus is taken
    // only once it is linked.
    post->AddToParent(nullptr);
    post->TakeFocus();
}

// Reply serial 0 starts a new thread.
void CBulletinBoardGump::OnPostButton() { ComposeMessage(0, u""); }

// The earlier line becomes the top, so the lines move down by one height. At the first shown line
// nothing happens.
void CBulletinBoardGump::ScrollUp()
{
    CBBLineGump* previous = topLine ? topLine->PrevShown() : nullptr;
    if (previous)
        StepLines(previous, kBoardLineHeight);
}

// Steps on until the last shown line is the top one, leaving empty room below it.
void CBulletinBoardGump::ScrollDown()
{
    CBBLineGump* next = topLine ? topLine->NextShown() : nullptr;
    if (next)
        StepLines(next, -kBoardLineHeight);
}

void CBulletinBoardGump::StepLines(CBBLineGump* newTop, int dy)
{
    topLine = newTop;
    // Every line moves, hidden ones too, so an expanded thread later finds its lines in place. A
    // line is shown only where it fits the list area whole; a collapsed reply stays hidden there.
    // The thumb counts the shown lines in list order, as they stand on the board.
    int index = 0, shown = 0;
    for (CBBLineGump* line : lines) {
        // On a step down the top line goes from 159 to 141 and is hidden, the next goes from 177
        // to 159, and a tenth goes from 321 to 303 and comes into view.
        line->y += dy;
        const bool isShown = line->IsShown();
        if (line->y < kListTop || line->y + kBoardLineHeight > kListBottom)
            line->visible = false;
        else if (isShown)
            line->visible = true;
        if (!isShown)
            continue;
        if (line == topLine)
            index = shown;
        ++shown;
    }
    // The new top is itself a shown line, so the count is at least 1 and the range is not
    // negative.
    if (thumb && IsValidGump(thumb))
        thumb->SetPosition(index, shown - 1);
}

void CBulletinBoardGump::OnThumbMoved(int position, int range, CGump*)
{
    const std::vector<CBBLineGump*> shown = ShownLines();
    if (shown.empty())
        return;
    const int count = static_cast<int>(shown.size());
    // Halfway, at 50 of 100 with 12 shown lines, gives index 6; the far end gives 12, which the
    // clamp brings back to 11. The product is taken in 64 bits so it cannot overflow, and a range
    // of 0 means the first line.
    int index = range > 0 ? static_cast<int>(static_cast<int64_t>(position) * count / range) : 0;
    index = std::clamp(index, 0, count - 1);
    topLine = shown[static_cast<size_t>(index)];
    // The thumb stays where the player holds it.
    const int thumbY = thumb ? thumb->y : 0;
    Relayout();
    if (thumb)
        thumb->y = thumbY;
}

void CBulletinBoardGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    buttonDown = 1;
    pressX = px;
    pressY = py;
}

void CBulletinBoardGump::OnLeftButtonUp(int, int)
{
    buttonDown = 0;
    ReleaseMouseCaptureOf(this);
}

void CBulletinBoardGump::OnRightButtonUp(int, int)
{
    // Capture is dropped whoever holds it, since a right click passed on by a line can arrive
    // while that line has it. It must go before the delete, or the mouse would still point at a
    // destroyed gump.
    SetMouseCapture(nullptr);
    delete this;
}

void CBulletinBoardGump::HandleCapturedMouseMove(int px, int py)
{
    if (buttonDown)
        MoveBy(px - pressX, py - pressY, true);
}

// ---- For the messages and the world model ---------------------------------------------------------------------

CBulletinBoardGump* FindBulletinBoardGump(const CDynamicItem* board)
{
    if (!board)
        return nullptr;
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        // The walk stops at an invalid gump, because its next pointer cannot be followed.
        if (!IsValidGump(gump))
            break;
        if (gump->IsBulletinBoardGump() && gump->ownerObject == board)
            return static_cast<CBulletinBoardGump*>(gump);
    }
    return nullptr;
}

// Does not touch g_request: summaries can be asked for in any number, even while a whole message
// is awaited.
void RequestBoardMessageSummary(CDynamicItem* board, CDynamicItem* message)
{
    if (!board || !message || !board->HasCellShift())
        return;
    CGump* window = static_cast<CContainerItem*>(board)->m_openGump;
    if (window && IsValidGump(window) && window->IsBulletinBoardGump())
        SendBoardRequest(kRequestSummary, board->GetSerial(), message->GetSerial());
}

void RemoveBoardLine(CGump* line)
{
    // Validity is tested before the virtual call, as the pointer may outlive its line.
    if (!line || !IsValidGump(line) || !line->IsBulletinBoardLineGump())
        return;
    auto* boardLine = static_cast<CBBLineGump*>(line);
    // With a board the line goes through RemoveMessageLine, which also mends the top line and the
    // parent's button; a line without one has no list to mend and is just deleted.
    if (CBulletinBoardGump* board = boardLine->Board())
        board->RemoveMessageLine(boardLine);
    else
        delete boardLine;
}
