// Bulletin boards through the board message (0x71) and the real mouse and keyboard: the thread order
// of the list (a table), expanding and scrolling, reading a message, replying and posting, the one
// request at a time, lines that leave with their items, closing, and bad summaries.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gump/button_gump.h"
#include "gumps/character/container_gump.h"
#include "gump/thumb_gump.h"
#include "gumps/social/bb_message_gump.h"
#include "gumps/social/bulletin_board_gump.h"
#include "text_window_fixture.h"
#include "world/item_queries.h"

namespace {

using namespace text_window_test;

constexpr uint32_t kBoard = 0x40000510;
constexpr uint32_t kFirst = 0x40000530;

uint32_t Serial(int n) { return kFirst + static_cast<uint32_t>(n) - 1; }

std::vector<uint8_t> Open(std::string_view name = "Notices")
{
    return Msg(0x71).U8(0).U32(kBoard).Field(name, 30).Done();
}

Msg& Texts(Msg& m, std::string_view author, std::string_view subject, std::string_view time)
{
    m.U8(author.size()).Bytes(author).U8(subject.size()).Bytes(subject).U8(time.size()).Bytes(time);
    return m;
}

std::vector<uint8_t> Summary(int message, int parent, std::string_view subject = "subject")
{
    Msg m(0x71);
    m.U8(1).U32(kBoard).U32(Serial(message)).U32(parent ? Serial(parent) : 0);
    return Texts(m, "Ann", subject, "Day 1").Done();
}

std::vector<uint8_t> Whole(int message, std::string_view subject, const std::vector<std::string>& lines)
{
    Msg m(0x71);
    m.U8(2).U32(kBoard).U32(Serial(message));
    Texts(m, "Ann", subject, "Day 1").U16(0).U16(0).U8(1).U16(7).U16(7).U8(lines.size());
    for (const std::string& line : lines)
        m.U8(line.size() + 1).Bytes(line).U8(0);
    return m.Done();
}

class BoardTest : public TextWindowFixture {
protected:
    void SetUp() override
    {
        TextWindowFixture::SetUp();
        board_ = Container(kBoard);
    }
    CBulletinBoardGump* Window() const { return FindBulletinBoardGump(board_); }
    // A message item lying in the board.
    CDynamicItem* Message(int n)
    {
        CDynamicItem* item = Item(Serial(n), 0x0EB0);
        item->AddToContainer(board_, 20, 20, 0);
        return item;
    }
    // The list as "n" for a thread's first message and "n>p" for a reply, with "*" on shown lines.
    std::string List() const
    {
        std::string out;
        for (const CBBLineGump* line : Window()->Lines()) {
            out += out.empty() ? "" : " ";
            out += std::to_string(line->MessageSerial() - kFirst + 1);
            if (line->ParentSerial())
                out += ">" + std::to_string(line->ParentSerial() - kFirst + 1);
            if (line->visible)
                out += "*";
        }
        return out;
    }
    CBBLineGump* Line(int n) const { return Window()->FindLine(Serial(n)); }
    std::vector<std::vector<uint8_t>> BoardRequests(uint8_t action) const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const std::vector<uint8_t>& m : Sent(0x71))
            if (m.size() > 3 && m[3] == action)
                out.push_back(m);
        return out;
    }
    CBBMsgGump* MessageWindow(bool newPost) const
    {
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (g->IsBulletinBoardMessageGump() && static_cast<CBBMsgGump*>(g)->IsNewPost() == newPost)
                return static_cast<CBBMsgGump*>(g);
        return nullptr;
    }

    CContainerItem* board_ = nullptr;
};

// ---- The thread order ---------------------------------------------------------------------------------------------

struct OrderCase {
    const char* name;
    // Summaries in arrival order: (message, parent or 0).
    std::vector<std::pair<int, int>> summaries;
    std::string list;
};

const OrderCase kOrderCases[] = {
    { "threads in arrival order, replies after their thread, collapsed", { { 1, 0 }, { 2, 0 }, { 3, 1 }, { 4, 1 }, { 5, 2 } },
        "1* 3>1 4>1 2* 5>2" },
    { "a reply whose parent has no line goes to the end, hidden", { { 3, 1 }, { 1, 0 }, { 2, 0 } }, "3>1 1* 2*" },
    { "a reply to a reply follows its thread's replies", { { 1, 0 }, { 2, 1 }, { 4, 0 }, { 3, 2 } },
        "1* 2>1 3>2 4*" },
    { "parents in a loop show neither line", { { 1, 2 }, { 2, 1 }, { 3, 0 } }, "1>2 2>1 3*" },
    { "a message that answers itself is a thread", { { 1, 1 } }, "1*" },
};

class BoardOrder : public BoardTest, public ::testing::WithParamInterface<OrderCase> { };

TEST_P(BoardOrder, LinesStandInThreadOrder)
{
    HandleBulletinBoardMessage(Open());
    for (int n = 1; n <= 5; ++n)
        Message(n);
    for (const auto& [message, parent] : GetParam().summaries)
        HandleBulletinBoardMessage(Summary(message, parent));
    EXPECT_EQ(List(), GetParam().list);
    // Shown lines stand one under the other from the list's top.
    int y = CBulletinBoardGump::kListTop;
    for (const CBBLineGump* line : Window()->Lines())
        if (line->visible) {
            EXPECT_EQ(line->y, y);
            EXPECT_EQ(line->x, line->ParentSerial() ? 129 : 109);
            y += kBoardLineHeight;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, BoardOrder, ::testing::ValuesIn(kOrderCases),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return "case" + std::to_string(info.index); });

// ---- The board ------------------------------------------------------------------------------------------------------

TEST_F(BoardTest, TheBoardOpensOnceAndAsksForTheSummaryOfEveryMessagePutIntoIt)
{
    HandleBulletinBoardMessage(Open("Caldora Notices"));
    HandleBulletinBoardMessage(Open("Caldora Notices"));
    int boards = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        boards += g->IsBulletinBoardGump();
    EXPECT_EQ(boards, 1);
    Message(1);
    Message(2);
    const auto requests = BoardRequests(4);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Payload(requests[1]), (std::vector<uint8_t> { 4, 0x40, 0, 0x05, 0x10, 0x40, 0, 0x05, 0x31 }));
    // A board of an object the world does not know opens nothing.
    HandleBulletinBoardMessage(Msg(0x71).U8(0).U32(0x4000FFFF).Field("x", 30).Done());
    boards = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        boards += g->IsBulletinBoardGump();
    EXPECT_EQ(boards, 1);
}

TEST_F(BoardTest, TheFirstReplyGivesItsThreadAButtonAndExpandingMovesLaterLines18PerReply)
{
    HandleBulletinBoardMessage(Open());
    for (int n = 1; n <= 5; ++n)
        Message(n);
    HandleBulletinBoardMessage(Summary(1, 0));
    HandleBulletinBoardMessage(Summary(2, 0));
    EXPECT_EQ(Line(1)->expansion, -1);
    for (int reply : { 3, 4, 5 })
        HandleBulletinBoardMessage(Summary(reply, 1));
    EXPECT_EQ(Line(1)->expansion, 0);
    EXPECT_FALSE(Line(3)->visible);
    const int before = Line(2)->y;
    // The button at the line's left toggles at once.
    ClickAt(Line(1), 4, 4);
    EXPECT_EQ(Line(1)->expansion, 1);
    EXPECT_EQ(List(), "1* 3>1* 4>1* 5>1* 2*");
    EXPECT_EQ(Line(2)->y, before + 54);
    ClickAt(Line(1), 4, 4);
    EXPECT_EQ(Line(2)->y, before);
    // A click on the text is no toggle.
    SingleClickAt(Line(1), 100, 4);
    EXPECT_EQ(Line(1)->expansion, 0);
}

TEST_F(BoardTest, ScrollingMovesTheTopLineAmongTheShownLinesOnly)
{
    HandleBulletinBoardMessage(Open());
    for (int n = 1; n <= 12; ++n) {
        Message(n);
        HandleBulletinBoardMessage(Summary(n, n == 2 ? 1 : 0));
    }
    // Nine lines fit the list; the tenth and later are hidden below it.
    EXPECT_TRUE(Line(10)->visible);
    EXPECT_FALSE(Line(11)->visible);
    Window()->ScrollDown();
    EXPECT_EQ(Window()->TopLine(), Line(3));
    EXPECT_FALSE(Line(1)->visible);
    EXPECT_TRUE(Line(11)->visible);
    Window()->ScrollUp();
    EXPECT_EQ(Window()->TopLine(), Line(1));
    // The thumb at the end of its track picks the last shown line.
    Window()->OnThumbMoved(100, 100, Window()->Thumb());
    EXPECT_EQ(Window()->TopLine(), Line(12));
    EXPECT_EQ(Line(12)->y, CBulletinBoardGump::kListTop);
}

TEST_F(BoardTest, AMessageIsAskedForOnceAndAReplyToAReplyAnswersTheThread)
{
    HandleBulletinBoardMessage(Open());
    Message(1);
    Message(2);
    HandleBulletinBoardMessage(Summary(1, 0, "Lost ring"));
    HandleBulletinBoardMessage(Summary(2, 1, "RE: Lost ring"));
    ClickAt(Line(1), 4, 4);
    sent.clear();
    DoubleClickAt(Line(2), 100, 4);
    DoubleClickAt(Line(1), 100, 4);
    const auto asked = BoardRequests(3);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(Payload(asked[0]), (std::vector<uint8_t> { 3, 0x40, 0, 0x05, 0x10, 0x40, 0, 0x05, 0x31 }));

    // The answer opens the message; its reply answers the thread's first message.
    std::vector<std::string> body(85);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = "line " + std::to_string(i);
    HandleBulletinBoardMessage(Whole(2, "RE: Lost ring", body));
    CBBMsgGump* read = MessageWindow(false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Body().size(), 80u);
    EXPECT_EQ(read->ReplyTo(), Serial(1));
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(IsBoardMessageRequestPending());
    read->Reply();
    CBBMsgGump* post = MessageWindow(true);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->PostSubject(), u"RE: RE: Lost ring");
    // The subject field has the keyboard focus.
    ASSERT_NE(KeyboardFocusGump(), nullptr);
    EXPECT_TRUE(KeyboardFocusGump()->IsUnicodeInputControl());
    EXPECT_EQ(KeyboardFocusGump()->parent, post);

    // The body is written after a click into it; the post button sends it and closes the window.
    ClickAt(post, 40, 125);
    Type(u"Found it");
    Key(text_keys::kEnter);
    Type(u"by the well");
    sent.clear();
    post->Post();
    EXPECT_EQ(MessageWindow(true), nullptr);
    ASSERT_EQ(Sent(0x71).size(), 1u);
    std::vector<uint8_t> expected { 5, 0x40, 0, 0x05, 0x10, 0x40, 0, 0x05, 0x30 };
    const std::string subject = "RE: RE: Lost ring";
    expected.push_back(static_cast<uint8_t>(subject.size() + 1));
    expected.insert(expected.end(), subject.begin(), subject.end());
    expected.push_back(0);
    expected.push_back(2);
    for (std::string line : { "Found it", "by the well" }) {
        expected.push_back(static_cast<uint8_t>(line.size() + 1));
        expected.insert(expected.end(), line.begin(), line.end());
        expected.push_back(0);
    }
    EXPECT_EQ(Payload(Sent(0x71)[0]), expected);
}

TEST_F(BoardTest, ALostAnswerDoesNotKeepTheBoardClosedToReading)
{
    HandleBulletinBoardMessage(Open());
    Message(1);
    HandleBulletinBoardMessage(Summary(1, 0));
    sent.clear();
    DoubleClickAt(Line(1), 100, 4);
    EXPECT_TRUE(IsBoardMessageRequestPending());
    // An answer for a message the world no longer knows ends the wait all the same.
    HandleBulletinBoardMessage(Whole(9, "gone", {}));
    EXPECT_FALSE(IsBoardMessageRequestPending());
    DoubleClickAt(Line(1), 100, 4);
    EXPECT_EQ(BoardRequests(3).size(), 2u);
    // No answer at all: the wait ends after a while.
    clock_.Advance(kBoardRequestTimeoutMs + 1);
    DoubleClickAt(Line(1), 100, 4);
    EXPECT_EQ(BoardRequests(3).size(), 3u);
    // So does the board's closing.
    delete Window();
    EXPECT_FALSE(IsBoardMessageRequestPending());
}

TEST_F(BoardTest, AMessageLeavingTheBoardTakesItsLineAndTheThreadsButtonWithTheLastReply)
{
    HandleBulletinBoardMessage(Open());
    CDynamicItem* first = Message(1);
    CDynamicItem* reply = Message(2);
    Message(3);
    HandleBulletinBoardMessage(Summary(1, 0));
    HandleBulletinBoardMessage(Summary(2, 1));
    HandleBulletinBoardMessage(Summary(3, 0));
    ClickAt(Line(1), 4, 4);
    EXPECT_EQ(List(), "1* 2>1* 3*");
    // The server deletes the reply: its line goes and the thread has no button any more.
    reply->Destroy();
    EXPECT_EQ(List(), "1* 3*");
    EXPECT_EQ(Line(1)->expansion, -1);
    EXPECT_EQ(Line(3)->y, CBulletinBoardGump::kListTop + kBoardLineHeight);
    // The top line goes: the next shown line takes its place.
    first->RemoveFromWorld();
    EXPECT_EQ(List(), "3*");
    EXPECT_EQ(Window()->TopLine(), Line(3));
    EXPECT_EQ(Line(3)->y, CBulletinBoardGump::kListTop);
}

TEST_F(BoardTest, ClosingTheBoardDeletesItsMessagesAndReopeningAsksForThemAgain)
{
    // An item that lay in the container before the board opened is none of its messages, nor is one
    // whose summary never came.
    CDynamicItem* before = Item(Serial(9));
    before->AddToContainer(board_, 20, 20, 0);
    HandleBulletinBoardMessage(Open());
    Message(1);
    Message(2);
    CDynamicItem* unanswered = Message(3);
    HandleBulletinBoardMessage(Summary(1, 0));
    HandleBulletinBoardMessage(Summary(2, 1));
    EXPECT_EQ(CountContents(board_), 4);
    RightClickAt(Window(), 200, 100);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(CountContents(board_), 2);
    EXPECT_EQ(FindObjectBySerial(Serial(1)), nullptr);
    EXPECT_EQ(FindObjectBySerial(Serial(2)), nullptr);
    EXPECT_EQ(FindObjectBySerial(Serial(9)), before);
    EXPECT_EQ(FindObjectBySerial(Serial(3)), unanswered);
    sent.clear();
    HandleBulletinBoardMessage(Open());
    Message(1);
    Message(2);
    EXPECT_EQ(BoardRequests(4).size(), 2u);
}

TEST_F(BoardTest, AContainerOpenInAnotherWindowIsNoBoard)
{
    // The backpack's own window is open: the board would take its link and, on closing, its contents.
    constexpr uint32_t kPack = 0x40000600;
    CContainerItem* pack = Container(kPack, 0x0E75);
    Item(Serial(1))->AddToContainer(pack, 20, 20, 0);
    auto* window = new CContainerGump(10, 10, nullptr, pack, 1, 100, 100, 0x3C, false);
    window->AddToParent(nullptr);
    ASSERT_EQ(pack->m_openGump, window);
    errors = 0;
    HandleBulletinBoardMessage(Msg(0x71).U8(0).U32(kPack).Field("Pack", 30).Done());
    EXPECT_EQ(FindBulletinBoardGump(pack), nullptr);
    EXPECT_EQ(pack->m_openGump, window);
    EXPECT_EQ(errors, 1);
    // Items keep coming into it without a summary asked for.
    Item(Serial(2))->AddToContainer(pack, 20, 20, 0);
    EXPECT_TRUE(BoardRequests(4).empty());
    EXPECT_EQ(CountContents(pack), 2);
    // A board's own window does not stand in the way of its opening again.
    HandleBulletinBoardMessage(Open());
    HandleBulletinBoardMessage(Open());
    EXPECT_NE(Window(), nullptr);
    EXPECT_EQ(errors, 1);
}

TEST_F(BoardTest, ANewPostWrapsAt213PixelsAndTakesAtMost80Lines)
{
    HandleBulletinBoardMessage(Open());
    Window()->OnPostButton();
    CBBMsgGump* post = MessageWindow(true);
    ASSERT_NE(post, nullptr);
    ClickAt(post, 40, 125);
    ASSERT_EQ(KeyboardFocusGump(), post);
    // Words until the line is full: the word that crosses 213 pixels goes on to the next line.
    std::u16string typed;
    while (post->Body().size() < 2) {
        Type(u"word ");
        typed += u"word ";
    }
    ASSERT_EQ(post->Body().size(), 2u);
    EXPECT_EQ(post->Body()[0] + post->Body()[1], typed);
    EXPECT_EQ(post->Body()[0].back(), u' ');
    // Enter is refused once the body has 79 lines.
    for (int i = 0; i < 100; ++i)
        Key(text_keys::kEnter);
    EXPECT_EQ(post->Body().size(), 79u);
    EXPECT_EQ(post->Caret().line, 78);
    // The view follows the caret down.
    EXPECT_GT(post->FirstShownLine(), 0);
    // Backspace on an empty body's only line leaves no line at all.
    delete post;
    Window()->OnPostButton();
    post = MessageWindow(true);
    ClickAt(post, 40, 125);
    Type(u"x");
    Key(text_keys::kBackspace);
    Key(text_keys::kBackspace);
    EXPECT_TRUE(post->Body().empty());
}

TEST_F(BoardTest, SummariesForUnknownBoardsOrMessagesAndCutTextsAreDropped)
{
    // No window yet: nothing to add to.
    Message(1);
    HandleBulletinBoardMessage(Summary(1, 0));
    HandleBulletinBoardMessage(Open());
    HandleBulletinBoardMessage(Summary(7, 0));
    EXPECT_TRUE(Window()->Lines().empty());
    // Lengths past the message's end read as empty texts; a name without its NUL stays in its field.
    HandleBulletinBoardMessage(Msg(0x71).U8(1).U32(kBoard).U32(Serial(1)).U32(0).U8(200).Bytes("Ann").Done());
    ASSERT_EQ(Window()->Lines().size(), 1u);
    EXPECT_EQ(Line(1)->Subject(), u"");
    HandleBulletinBoardMessage(Msg(0x71).U8(0).U32(kBoard).Field(std::string(30, 'n'), 30).Done());
    HandleBulletinBoardMessage(Msg(0x71).U8(9).Done());
    HandleBulletinBoardMessage(Msg(0x71).Done());
}

// ---- The controls' actions ------------------------------------------------------------------------------------------

TEST_F(BoardTest, TheListsStepAreasMoveTheLinesALineAtATimeAndCountOnlyShownLinesForTheThumb)
{
    HandleBulletinBoardMessage(Open());
    // Thread 1 with two collapsed replies, then threads 4 to 12.
    for (int n = 1; n <= 12; ++n) {
        Message(n);
        HandleBulletinBoardMessage(Summary(n, n == 2 || n == 3 ? 1 : 0));
    }
    const CThumbGump* thumb = Window()->Thumb();
    const int thumbTop = thumb->y;
    // The top line is the first shown line: the up area does nothing.
    const int firstY = Line(1)->y;
    ClickAt(Window(), 365, 150);
    EXPECT_EQ(Window()->TopLine(), Line(1));
    EXPECT_EQ(Line(1)->y, firstY);
    EXPECT_EQ(thumb->y, thumbTop);

    // The down area: the next shown line (4, past the collapsed replies) becomes the top line and
    // every line moves up by 18; the replies stay hidden wherever they are.
    ClickAt(Window(), 365, 327);
    EXPECT_EQ(Window()->TopLine(), Line(4));
    EXPECT_EQ(Line(4)->y, firstY);
    EXPECT_FALSE(Line(1)->visible);
    EXPECT_FALSE(Line(2)->visible);
    EXPECT_FALSE(Line(3)->visible);
    EXPECT_TRUE(Line(12)->visible);
    // Ten shown lines (1 and 4 to 12): the thumb stands at the second of them.
    int thumbY = 0;
    {
        CThumbGump probe(0, thumb->minY, true, thumb->maxY, nullptr, 0);
        probe.SetPosition(1, 9);
        thumbY = probe.y;
    }
    EXPECT_EQ(thumb->y, thumbY);
    // At the last shown line the down area does nothing more.
    for (int i = 0; i < 20; ++i)
        ClickAt(Window(), 365, 327);
    EXPECT_EQ(Window()->TopLine(), Line(12));
    EXPECT_EQ(Line(12)->y, CBulletinBoardGump::kListTop);
    EXPECT_EQ(thumb->y, thumb->maxY);
}

TEST_F(BoardTest, ALineIsShownOnlyWhereItFitsTheListAreaWhole)
{
    struct Case {
        int startY;
        bool up;
        bool visible;
    };
    // A step up moves the lines down by 18, a step down up by 18.
    for (const Case c : { Case { 288, true, true }, Case { 289, true, false }, Case { 176, false, false },
             Case { 177, false, true } }) {
        HandleBulletinBoardMessage(Open());
        for (int n = 1; n <= 3; ++n) {
            Message(n);
            HandleBulletinBoardMessage(Summary(n, 0));
        }
        if (c.up)
            Window()->ScrollDown();
        Line(3)->y = c.startY;
        Line(3)->visible = !c.visible;
        c.up ? Window()->ScrollUp() : Window()->ScrollDown();
        EXPECT_EQ(Line(3)->y, c.startY + (c.up ? 18 : -18)) << c.startY;
        EXPECT_EQ(Line(3)->visible, c.visible) << c.startY;
        delete Window();
    }
}

TEST_F(BoardTest, TheBodysStepButtonsRepeatAndAOneLineMessageIgnoresThem)
{
    HandleBulletinBoardMessage(Open());
    Message(1);
    Message(2);
    HandleBulletinBoardMessage(Whole(1, "short", { "only line" }));
    CBBMsgGump* read = MessageWindow(false);
    ASSERT_NE(read, nullptr);
    CButtonGump* up = nullptr;
    CButtonGump* down = nullptr;
    for (CGump* child = read->firstChild; child; child = child->next) {
        if (!child->IsButtonGump())
            continue;
        auto* button = static_cast<CButtonGump*>(child);
        if (button->callback == GumpAction(&CBBMsgGump::ScrollUp))
            up = button;
        if (button->callback == GumpAction(&CBBMsgGump::ScrollDown))
            down = button;
    }
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->mode, CButtonGump::kRepeat);
    EXPECT_EQ(down->mode, CButtonGump::kRepeat);
    EXPECT_EQ(up->artId, 2084);
    EXPECT_EQ(down->artId, 2085);
    ClickAt(down, 5, 5);
    ClickAt(up, 5, 5);
    EXPECT_EQ(read->FirstShownLine(), 0);

    // Three lines: down twice reaches the last, a third does nothing; up stops at the first.
    delete read;
    HandleBulletinBoardMessage(Whole(2, "longer", { "one", "two", "three" }));
    read = MessageWindow(false);
    ASSERT_NE(read, nullptr);
    for (CGump* child = read->firstChild; child; child = child->next)
        if (child->IsButtonGump() && static_cast<CButtonGump*>(child)->callback == GumpAction(&CBBMsgGump::ScrollDown))
            down = static_cast<CButtonGump*>(child);
        else if (child->IsButtonGump()
            && static_cast<CButtonGump*>(child)->callback == GumpAction(&CBBMsgGump::ScrollUp))
            up = static_cast<CButtonGump*>(child);
    for (int i = 0; i < 3; ++i)
        ClickAt(down, 5, 5);
    EXPECT_EQ(read->FirstShownLine(), 2);
    for (int i = 0; i < 3; ++i)
        ClickAt(up, 5, 5);
    EXPECT_EQ(read->FirstShownLine(), 0);
}

TEST_F(BoardTest, AReplyCutsRePlusTheSubjectTo79AndAnswersTheMessageItselfWhenItHasNoThread)
{
    HandleBulletinBoardMessage(Open());
    Message(1);
    const std::string subject(79, 's');
    HandleBulletinBoardMessage(Summary(1, 0, subject));
    HandleBulletinBoardMessage(Whole(1, subject, { "body" }));
    CBBMsgGump* read = MessageWindow(false);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->ReplyTo(), 0u);
    CButtonGump* reply = nullptr;
    for (CGump* child = read->firstChild; child; child = child->next)
        if (child->IsButtonGump() && static_cast<CButtonGump*>(child)->callback == GumpAction(&CBBMsgGump::Reply))
            reply = static_cast<CButtonGump*>(child);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->artId, 2180);
    EXPECT_EQ(reply->mode, CButtonGump::kPush);
    ClickAt(reply, 5, 5);
    CBBMsgGump* post = MessageWindow(true);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->Subject(), u"RE: " + std::u16string(75, u's'));
    // The message has no thread of its own to answer: the reply answers the message.
    EXPECT_EQ(post->ReplyTo(), Serial(1));
    // The reading window stays open.
    EXPECT_EQ(MessageWindow(false), read);
}

TEST_F(BoardTest, ThePostAreaOpensANewPostWhosePostButtonSendsItAndCloses)
{
    HandleBulletinBoardMessage(Open());
    ClickAt(Window(), 50, 200);
    CBBMsgGump* post = MessageWindow(true);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->ReplyTo(), 0u);
    EXPECT_EQ(post->PostSubject(), u"");
    CButtonGump* button = nullptr;
    for (CGump* child = post->firstChild; child; child = child->next)
        if (child->IsButtonGump() && static_cast<CButtonGump*>(child)->callback == GumpAction(&CBBMsgGump::Post))
            button = static_cast<CButtonGump*>(child);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->artId, 2182);
    sent.clear();
    ClickAt(button, 5, 5);
    EXPECT_EQ(MessageWindow(true), nullptr);
    ASSERT_EQ(Sent(0x71).size(), 1u);
    // Action 5, the board's serial, no reply-to, an empty subject and no lines.
    EXPECT_EQ(Payload(Sent(0x71)[0]), (std::vector<uint8_t> { 5, 0x40, 0, 0x05, 0x10, 0, 0, 0, 0, 0, 0 }));
}

} // namespace
