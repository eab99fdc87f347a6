// The messenger windows over a real link to the test kit's service: the window base (placement,
// the minimised icon, dragging), the list views (groups, selection, scrolling), the Messages and Read
// windows, compose (new, reply, forward, the mail form, the picker), the address book, the notices
// and the web page window.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/session.h"
#include "comms/messenger_addresses.h"
#include "comms/messenger_compose.h"
#include "comms/messenger_lists.h"
#include "comms/messenger_messages.h"
#include "comms/messenger_notices.h"
#include "comms/messenger_web_page.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gump/rich_text_gump.h"
#include "messenger_fixture.h"
#include "platform/input_messages.h"
#include "render/art.h"
#include "render/spans.h"
#include "testkit/datakit/canvas.h"

namespace messenger_test {
namespace {

// The three stamps are an hour apart on one day, so a list built from them has a known time order.
// kDate1 is also what the Read window must show as 1/5/04.
constexpr const char* kDate1 = "Mon, Jan 05 10:00:00 2004 GMT";
constexpr const char* kDate2 = "Mon, Jan 05 11:00:00 2004 GMT";
constexpr const char* kDate3 = "Mon, Jan 05 12:00:00 2004 GMT";

// Drawing is more than output here: the disabled state of buttons, the icon image and the layout
// are checked after a draw, so a test that reads them has to call this first.
void DrawGumps() { RedrawGumps({ 0, 0, 640, 480 }, 0); }

// Each test plays both ends of the link. Clicks and commands make the client send request lines,
// which Heard hands back as text, and Deliver feeds in the service's answers and waits until its
// condition holds. Heard also takes the lines it returns, so a request left unread would turn up
// in the next exact comparison. Most tests therefore open the Messages window, deliver a list and
// an address book, act, and then compare both the client's tables and the lines sent.
class MessengerWindowsTest : public MessengerFixture {
protected:
    // Opens the Messages window; its list request is taken.
    CMessengerMessagesGump* OpenMessages()
    {
        // Opening the window sends the list request by itself. Taking it here keeps it out of the
        // comparisons made later by the calling test.
        OpenMessengerMessages();
        EXPECT_EQ(Heard(), std::vector<std::string> { "/s \r\n" });
        return MessengerMessagesWindow();
    }
    static CMessengerMessageListGump* List() { return MessengerMessagesWindow()->messageList; }
    // Every row of the message list from top to bottom, as "G:<label>" or "M:<from>|<subject>".
    static std::vector<std::string> Rows()
    {
        // Group rows lie in two vectors and message rows in a third, so none of them alone gives
        // the order on screen. Pairing each text with its y and sorting does; rows at the same y
        // would fall back to text order.
        std::vector<std::pair<int, std::string>> rows;
        const CMessengerMessageListGump* list = List();
        for (const auto* group : { &list->groupsBefore, &list->groupsAfter })
            for (const CMessengerGroupRowGump* row : *group)
                rows.emplace_back(row->y, "G:" + A(row->cells[0]->Text()));
        for (const CMessengerMessageRowGump* row : list->messageRows)
            rows.emplace_back(row->y, "M:" + A(row->cells[0]->Text()) + "|" + A(row->cells[1]->Text()));
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> out;
        for (auto& r : rows)
            out.push_back(r.second);
        return out;
    }
    // Counts group rows by their place from the top, so i is not a message index: with two letters
    // from Ann and then one from Bob, Bob's row is 1 though his letter has index 2. Past the last
    // row the result is null.
    static CMessengerGroupRowGump* GroupRow(size_t i)
    {
        std::vector<CMessengerGroupRowGump*> all = List()->groupsBefore;
        all.insert(all.end(), List()->groupsAfter.begin(), List()->groupsAfter.end());
        std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->y < b->y; });
        return i < all.size() ? all[i] : nullptr;
    }
    // Looks a row up by its index in the message table. Message rows exist for the opened group,
    // so the result is null while the group holding that message is closed.
    static CMessengerMessageRowGump* MessageRow(int index)
    {
        for (CMessengerMessageRowGump* row : List()->messageRows)
            if (row->messageIndex == index)
                return row;
        return nullptr;
    }
    // The buttons' rules run with every draw, as in the client's frame.
    static void PressButton(CMessengerGump* window, int type)
    {
        DrawGumps();
        // The draw above has just applied the enable rules, so the click meets the button in its
        // current state. A missing button ends this helper, but as with any fatal assertion in a
        // helper, the calling test runs on.
        CMessengerButtonGump* button = window->StandardButton(type);
        ASSERT_NE(button, nullptr) << type;
        ClickAt(button, button->width / 2, button->height / 2);
    }
    // Finds a notice by its debug name, which is what the cast relies on. It returns the first one
    // among the children, so a test with two open notices has to tell them apart itself; null
    // means that none is open.
    static CMessengerNoticeGump* OpenNotice(CGump* window)
    {
        for (CGump* child = window->firstChild; child; child = child->next)
            if (std::string(child->GetDebugName()) == "messenger notice gump")
                return static_cast<CMessengerNoticeGump*>(child);
        return nullptr;
    }
    // Two received letters from Ann (one read) and one from Bob, and the address book of both.
    void TwoCorrespondents()
    {
        // The messages get indexes 0 to 2: Ann's 11 and 12 form the first group and Bob's 13 the
        // second. The trailing 1 marks message 12 as already read, so reading 11 is enough to make
        // Ann's whole group read.
        DeliverList(ListEntry(11, "", "Ann", kDate1, "first") + ListEntry(12, "", "Ann", kDate2, "second", 1)
                + ListEntry(13, "", "Bob", kDate3, "third"),
            3);
        // Ann stands at index 0 of the address book and Bob at 1; the tests use these numbers as
        // picker rows and as recipient indexes.
        DeliverAddresses("<Ann@x> \"Ann\" (the herbalist)\r\n<Bob@x> \"Bob\" ()\r\n.\r\n", 2);
    }
    // The body of message `id`, sent as a "/r" line; handled once the store holds it.
    void DeliverBody(int id, const std::string& body)
    {
        // The condition finds the message by id on every check, because its index may change with
        // a new list. It holds from the first body on, so it cannot show that a second body for
        // the same id has arrived.
        Deliver(W("/r: " + std::to_string(id) + "\r\nSubject: x\r\n\r\n" + body + "\r\n.\r\n"), [id] {
            const MessengerMessage* m = GetMessengerMessage(FindMessengerMessageById(id));
            return m && m->bodyLoaded;
        });
    }
};

// A window frame of 5-pixel pieces, as in the Part's example.
class MessengerLayoutTest : public MessengerWindowsTest {
protected:
    // GoogleTest runs the constructor before SetUp, so the hook is already set when the set-up
    // begins. The nine pieces, 2600 to 2608, are 5 by 5, which gives the corner width of 5 that
    // the layout sums are built on.
    MessengerLayoutTest()
    {
        extraArt = [](datakit::IdxMulPair& gumps) {
            datakit::AddMessengerArt(gumps);
            for (int id = 2600; id <= 2608; ++id)
                datakit::PutCanvas(gumps, id, datakit::Canvas(5, 5, datakit::Rgb5(20, 20, 20)));
        };
    }
};

TEST_F(MessengerLayoutTest, ButtonsArePlacedByTheirPositionCodes)
{
    auto* window = new CMessengerGump(0);
    window->CreateIconFrame();
    window->AddStandardButton(CMessengerGump::kCloseButton, 0);
    window->AddStandardButton(CMessengerGump::kMinimiseButton, 0);
    window->AddStandardButton(CMessengerGump::kResizeGrip, 0);
    // The second argument is the position code. Codes 1 to 6 are spread over six buttons in mixed
    // order, so that a button's place can be seen to follow its code and not the order of adding
    // or its type.
    window->AddStandardButton(12, 1);
    window->AddStandardButton(13, 5);
    window->AddStandardButton(8, 2);
    window->AddStandardButton(9, 3);
    window->AddStandardButton(10, 4);
    window->AddStandardButton(11, 6);
    window->ApplySize(400, 300, false);
    window->AddToParent(nullptr);
    ASSERT_EQ(window->CornerWidth(), 5);
    const int bw = datakit::kMessengerButtonWidth;
    ASSERT_EQ(window->StandardButton(12)->width, bw);
    // Code 1 is the left end of the row: the 5-pixel corner and a 5-pixel margin make 10.
    EXPECT_EQ(window->StandardButton(12)->x, 10);
    // Code 5 is the right end. 330 lies 70 from the right edge, and the same 70 must remain after
    // the window is widened below.
    EXPECT_EQ(window->StandardButton(13)->x, 330);
    EXPECT_EQ(window->StandardButton(8)->x, (400 - bw) / 2);
    // Codes 3 and 4 are the second and third of four buttons with equal gaps between the two
    // 10-pixel side margins. With buttons 60 wide, for example, the gap is (400 - 20 - 240) / 3 =
    // 46 in whole pixels, which puts them at 116 and 224.
    EXPECT_EQ(window->StandardButton(9)->x, (400 - 10 - 4 * bw - 10) / 3 + bw + 5 + 5);
    EXPECT_EQ(window->StandardButton(10)->x, 400 - 2 * bw - (400 - 10 - 4 * bw - 10) / 3 - 5 - 5);
    // Code 6 is the second of six buttons, so five gaps share what is left. With buttons 60 wide
    // that is (400 - 20 - 360) / 5 = 4, and x is 10 + 60 + 4 = 74.
    EXPECT_EQ(window->StandardButton(11)->x, (400 - 10 - 6 * bw - 10) / 5 + bw + 5 + 5);
    // Vertically only the corner counts, without the extra 5-pixel margin used at the sides.
    EXPECT_EQ(window->StandardButton(12)->y, 300 - datakit::kMessengerButtonHeight - 5);
    const CMessengerButtonGump* close = window->StandardButton(CMessengerGump::kCloseButton);
    EXPECT_EQ(close->x, 400 - close->width - 5);
    EXPECT_EQ(close->y, 12);
    const CMessengerButtonGump* grip = window->StandardButton(CMessengerGump::kResizeGrip);
    // Unlike the close button, the grip is not set in by the corner: it touches the right and
    // bottom edges.
    EXPECT_EQ(grip->x, 400 - grip->width);
    EXPECT_EQ(grip->y, 300 - grip->height);
    // Resizing lays the buttons out again.
    window->Resize(500, 320, 0);
    // The window grew by 100, and so did the x of the right-hand button: 330 becomes 430.
    EXPECT_EQ(window->StandardButton(13)->x, 430);
    delete window;
}

TEST_F(MessengerWindowsTest, TheMinimisedIconShowsUnreadMailAndADoubleClickRestores)
{
    CMessengerMessagesGump* window = OpenMessages();
    window->Minimise();
    // Draws the wanted art into an image of the icon's size and compares every pixel with the
    // window's frame 1. The redraw comes before the comparison because the frame has to reflect
    // the mail state of that moment.
    const auto iconIs = [&](int art) {
        GumpImage expected(window->minimisedWidth, window->minimisedHeight);
        ::DrawGumpArt(SpanCopyNonZero, art, 0, 0, expected.View());
        DrawGumps();
        return window->GetFrame(1)->pixels == expected.pixels;
    };
    EXPECT_TRUE(iconIs(CMessengerGump::kIconArt));
    // One unread letter is enough to change the icon, without the window being restored or
    // touched.
    DeliverList(ListEntry(11, "", "Ann", kDate1, "first"), 1);
    EXPECT_TRUE(iconIs(CMessengerGump::kUnreadIconArt));

    // One click: still an icon, however long the button is held.
    const auto [ix, iy] = At(window, 6, 4);
    // Going by the Advance calls, the three presses of this test fall at 0, 600 and 700. The first
    // is held across a hover update and a mouse tick, so that the hold has its chance to act; the
    // last two, 100 apart, are the double click.
    Press(ix, iy);
    clock_.Advance(600);
    UpdateMouseHover();
    window->OnMouseTick();
    Release(ix, iy);
    EXPECT_TRUE(window->minimised);
    // Two presses within the double-click time: restored.
    Click(ix, iy);

    clock_.Advance(100);
    Click(ix, iy);
    EXPECT_FALSE(window->minimised);
}

TEST_F(MessengerWindowsTest, AWindowWithAResizeGripIsDraggedAndANoticeIsNot)
{
    CMessengerMessagesGump* window = OpenMessages();
    const int x0 = window->x, y0 = window->y;
    // The press lands near the top edge, and the window must follow by exactly the pointer's 30
    // and 20. The info window below is pulled by the same distance at the same height, so the
    // different result comes from the window and not from the gesture.
    Drag(window, 150, 8, 30, 20);
    EXPECT_EQ(window->x, x0 + 30);
    EXPECT_EQ(window->y, y0 + 20);
    auto* info = new CMessengerInfoGump(nullptr, 50, 50, 200, 120, 0, u"Hello");
    const int ix = info->x, iy = info->y;
    Drag(info, 100, 8, 30, 20);
    EXPECT_EQ(info->x, ix);
    EXPECT_EQ(info->y, iy);
}

TEST_F(MessengerWindowsTest, TheListGroupsRunsOfOneCorrespondentAndOpensOneGroupAtATime)
{
    // In ListEntry an empty second argument makes a received letter, labelled by its sender; a
    // filled one makes a sent letter, labelled by its recipient. Labels also switch between
    // Message and Messages with the count.
    CMessengerMessagesGump* window = OpenMessages();
    ASSERT_NE(window, nullptr);
    // A, B, A in time order: three groups, not two.
    DeliverList(ListEntry(1, "", "Ann", kDate1, "a1") + ListEntry(2, "", "Bob", kDate2, "b1")
            + ListEntry(3, "", "Ann", kDate3, "a2") + ListEntry(4, "Cid", "me", kDate1, "to cid")
            + ListEntry(5, "Cid", "me", kDate2, "to cid again"),
        5);
    EXPECT_EQ(Rows(),
        (std::vector<std::string> { "G:1 Message from Ann", "G:1 Message from Bob", "G:1 Message from Ann",
            "G:2 Messages for Cid" }));
    // The group row opens its group with its first message selected.
    ClickAt(GroupRow(3), 30, 5);
    EXPECT_EQ(Rows(),
        (std::vector<std::string> { "G:1 Message from Ann", "G:1 Message from Bob", "G:1 Message from Ann",
            "G:2 Messages for Cid", "M:me|to cid", "M:me|to cid again" }));
    // The selection is held as message indexes. Three letters come before the two to Cid, so his
    // group starts at index 3; that it is also the fourth group row is chance.
    EXPECT_EQ(List()->selectionStart, 3);
    EXPECT_TRUE(MessageRow(3)->selected);
    // Shift on the row below makes a range; pressing the opened group's row closes it.
    platform::SetCurrentKeyModifiers(platform::kModShift);
    ClickAt(MessageRow(4), 60, 5);
    // The modifier state is global, so it is put back at once; otherwise the click on the group
    // row below would count as a shift click too.
    platform::SetCurrentKeyModifiers(0);
    int first = 0, last = 0;
    // Both ends of the range are included: 3 and 4 stand for two selected messages.
    ASSERT_TRUE(List()->SelectionRange(first, last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 4);
    ClickAt(GroupRow(3), 30, 5);
    // Closing the group takes its selection along, so no command can act on messages that are out
    // of sight. Of the six rows, the four group rows remain.
    EXPECT_FALSE(List()->HasSelection());
    EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(MessengerWindowsTest, TheListShowsItsStateAndKeepsItsRowsWhileWaiting)
{
    CMessengerMessagesGump* window = OpenMessages();
    (void)window;
    // An empty list is still an answer: the state becomes Received with no rows, which differs
    // from Waiting and from Unavailable.
    Deliver(u"/s: ", [] { return GetMessengerListState() == kMessengerListReceived; });
    EXPECT_TRUE(Rows().empty());
    DeliverList(ListEntry(1, "", "Ann", kDate1, "a1"), 1);
    EXPECT_EQ(Rows().size(), 1u);
    // "/p": the client asks again and shows Waiting, with the rows it had.
    Deliver(u"/p: ", [] { return GetMessengerListState() == kMessengerListWaiting; });
    // The redraw is called directly because it is the step that must not drop the row while the
    // state is Waiting.
    List()->Redraw();
    EXPECT_EQ(Rows().size(), 1u);
    // Without the link the list is unavailable.
    DeleteGmChatLink();
    List()->Redraw();
    EXPECT_EQ(GetMessengerListState(), kMessengerListUnavailable);
}

TEST_F(MessengerWindowsTest, ScrollRangesAreWholeRows)
{
    // The using-declaration makes the inherited function callable from the test through Probe. It
    // is called on the type, so no list view has to be built.
    struct Probe : CMessengerListViewGump {
        using CMessengerListViewGump::ScrollRangeFor;
    };
    // Rows are 18 pixels high and a started row counts as a whole one: 36 is exactly two rows,
    // while 37 begins a third and gives 54. Zero and negative heights give 1, so the range is
    // never 0.
    EXPECT_EQ(Probe::ScrollRangeFor(36), 36);
    EXPECT_EQ(Probe::ScrollRangeFor(37), 54);
    EXPECT_EQ(Probe::ScrollRangeFor(0), 1);
    EXPECT_EQ(Probe::ScrollRangeFor(-20), 1);
}

TEST_F(MessengerWindowsTest, ReadingAsksForTheBodyAndTheReadWindowShowsItAndMarksItRead)
{
    OpenMessages();
    TwoCorrespondents();
    // The first click opens Ann's group and selects message 0 but asks for nothing; that makes the
    // next click on the row the second press.
    ClickAt(GroupRow(0), 30, 5);
    ASSERT_NE(MessageRow(0), nullptr);
    // The second press on the selected row reads it: the body is asked for first.
    ClickAt(MessageRow(0), 60, 5);
    EXPECT_EQ(Heard(), std::vector<std::string> { "/r 11\r\n" });
    // Until the body arrives there is no window, so the Read window never has to show a message
    // without its text.
    EXPECT_EQ(MessengerReadWindow(), nullptr);
    DeliverBody(11, "Dear friend,<BR>hello.");
    CMessengerReadGump* read = MessengerReadWindow();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->fromText, u"Ann");
    EXPECT_EQ(read->subjectText, u"first");
    EXPECT_EQ(read->dateText, u"1/5/04");
    // The line break tag ends the first run, so the front run holds just the words before it.
    EXPECT_EQ(read->bodyView->Document()->runs.front().text, u"Dear friend,");
    // Showing the message is what marks it read, both at the service with this line and in the
    // local table, without waiting for an answer.
    EXPECT_EQ(Heard(), std::vector<std::string> { "/j 11 1\r\n" });
    EXPECT_EQ(GetMessengerMessage(0)->read, 1);
    // Ann's group is all read now; Bob's is not.
    EXPECT_EQ(GroupRow(0)->cells[0]->flags, CMessengerListViewGump::kReadCellFlags);
    EXPECT_EQ(GroupRow(1)->cells[0]->flags, CMessengerListViewGump::kUnreadCellFlags);
}

TEST_F(MessengerWindowsTest, DeletingARangeSendsEachIdAndAskingForCardsFollowsTheAddressBook)
{
    CMessengerMessagesGump* window = OpenMessages();
    DeliverList(ListEntry(1, "", "Ann", kDate1, "a1") + ListEntry(2, "", "Ann", kDate2, "a2")
            + ListEntry(3, "", "Ann", kDate3, "a3") + ListEntry(4, "", "Bob", kDate3, "b1"),
        4);
    DeliverAddresses("<Bob@x> \"Bob\" (smith)\r\n.\r\n", 1);
    ClickAt(GroupRow(0), 30, 5);
    platform::SetCurrentKeyModifiers(platform::kModShift);
    // Opening the group selected message 0, so the shift click on 2 selects 0 to 2, the messages
    // with ids 1, 2 and 3.
    ClickAt(MessageRow(2), 60, 5);
    platform::SetCurrentKeyModifiers(0);
    PressButton(window, 8);
    CMessengerNoticeGump* notice = OpenNotice(window);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->resultCode, kDialogDeleteMessages);
    EXPECT_EQ(notice->topText, u"Are you sure you want to delete these messages?");
    PressButton(notice, CMessengerGump::kOkButton);
    // The service is told of each message by id in a line of its own. Ids are needed here, since
    // each removal moves the indexes of the messages after it.
    EXPECT_EQ(Heard(3), (std::vector<std::string> { "/o 1\r\n", "/o 2\r\n", "/o 3\r\n" }));
    EXPECT_EQ(MessengerMessageCount(), 1);
    EXPECT_EQ(OpenNotice(window), nullptr);

    // The card of a sender in the book: command 5, then the message goes and the list is asked for.
    ClickAt(GroupRow(0), 30, 5);
    // With Ann's three messages gone, Bob's group is row 0. Opening it selected his letter, and
    // the card in question is the one for that letter's sender.
    PressButton(window, 9);
    notice = OpenNotice(window);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->topText,
        u"This will permanently delete the greeting card you gave Bob. Are you sure you want to do this?");
    PressButton(notice, CMessengerGump::kOkButton);
    EXPECT_EQ(Heard(2), (std::vector<std::string> { "/v <Bob@x> \"Bob\" (smith)\r\n", "/s \r\n" }));
    EXPECT_EQ(MessengerAddressCount(), 0);
}

// Two delete questions open at once: the one answered deletes what it asked about, and the other
// one, cancelled, takes nothing with it.
TEST_F(MessengerWindowsTest, EachDeleteQuestionKeepsItsOwnMessages)
{
    CMessengerMessagesGump* window = OpenMessages();
    TwoCorrespondents();
    // This argument is the index of the group's first message, not a row number: 0 is Ann's 11 and
    // 2 is Bob's 13. Calls and commands are used in place of clicks, so the first notice cannot
    // stand in the way of opening the second.
    List()->OnGroupRowPressed(0, false);
    window->OnCommand(8);
    List()->OnGroupRowPressed(2, false);
    window->OnCommand(9);
    CMessengerNoticeGump* aboutAnnsLetter = nullptr;
    CMessengerNoticeGump* aboutBobsCard = nullptr;
    // Both notices are children of one window, so the result code tells them apart. The
    // conditional chooses which of the two pointers is assigned.
    for (CGump* child = window->firstChild; child; child = child->next)
        if (auto* notice = dynamic_cast<CMessengerNoticeGump*>(child))
            (notice->resultCode == kDialogDeleteMessage ? aboutAnnsLetter : aboutBobsCard) = notice;
    ASSERT_NE(aboutAnnsLetter, nullptr);
    ASSERT_NE(aboutBobsCard, nullptr);
    aboutBobsCard->OnCommand(CMessengerNoticeGump::kCancelCommand);
    // By now the list's selection is on Bob's letter. An answer taken from the current selection
    // would delete 13; the notice must use the message it was opened for, 11.
    aboutAnnsLetter->OnCommand(CMessengerNoticeGump::kOkCommand);
    EXPECT_EQ(Heard(), std::vector<std::string> { "/o 11\r\n" });
    EXPECT_EQ(FindMessengerMessageById(11), -1);
    EXPECT_NE(FindMessengerMessageById(13), -1);
    EXPECT_EQ(MessengerAddressCount(), 2);
}

// A body that comes again opens nothing: the reply it opened the first time keeps its draft.
TEST_F(MessengerWindowsTest, ABodyThatComesAgainLeavesTheOpenReplyAndItsDraft)
{
    CMessengerMessagesGump* window = OpenMessages();
    TwoCorrespondents();
    ClickAt(GroupRow(0), 30, 5);
    // Reply needs the original text, so with no body loaded the button sends a request, and the
    // compose window opens when the body arrives.
    PressButton(window, 7);
    EXPECT_EQ(Heard(), std::vector<std::string> { "/r 11\r\n" });
    DeliverBody(11, "Herbs for sale.");
    auto* compose = static_cast<CMessengerComposeGump*>(MessengerComposeWindow());
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(Heard(), std::vector<std::string> { "/j 11 1\r\n" });
    compose->bodyView->Document()->runs.front().text = u"My draft";
    // DeliverBody would not do here, as its condition already holds from the first body. Comparing
    // the text shows that the second one has been stored.
    Deliver(u"/r: 11\r\nSubject: x\r\n\r\nHerbs, cheaper.\r\n.\r\n", [] {
        const MessengerMessage* m = GetMessengerMessage(FindMessengerMessageById(11));
        return m && m->body && *m->body == u"Herbs, cheaper.";
    });
    // The same pointer shows that no new window took the place of the old one; the draft and the
    // silence on the link are checked separately.
    ASSERT_EQ(MessengerComposeWindow(), compose);
    EXPECT_EQ(compose->bodyView->Document()->runs.front().text, u"My draft");
    EXPECT_TRUE(Heard(0).empty());
}

// A new address book re-sorts the table under the open windows: the address book's question, the
// picker's selection and the compose window's recipient all stay with the person they show.
TEST_F(MessengerWindowsTest, ANewAddressBookLeavesEveryWindowWithItsPerson)
{
    CMessengerMessagesGump* window = OpenMessages();
    TwoCorrespondents();
    PressButton(window, 13);
    CMessengerAddressesGump* book = MessengerAddressesWindow();
    ASSERT_NE(book, nullptr);
    // Bob is at index 1 when the question opens, and at 1 again when he is selected in the picker.
    // Both windows then live through a change of that number.
    ClickAt(book->addressList->rows[1], 20, 5);
    PressButton(book, 9);
    CMessengerNoticeGump* question = OpenNotice(book);
    ASSERT_NE(question, nullptr);
    // From here the windows lie over one another, so New and the picker are opened by command and
    // not by a click that might hit the wrong one.
    window->OnCommand(12);
    auto* compose = static_cast<CMessengerComposeGump*>(MessengerComposeWindow());
    ASSERT_NE(compose, nullptr);
    compose->OnCommand(50);
    CMessengerAddressPickerGump* picker = MessengerAddressPicker();
    ASSERT_NE(picker, nullptr);
    ClickAt(picker->addressList->rows[1], 20, 5);

    // Aaron comes first now: Bob stands at index 2.
    const std::string book2 = "<Ann@x> \"Ann\" (the herbalist)\r\n<Bob@x> \"Bob\" ()\r\n";
    DeliverAddresses("<Aaron@x> \"Aaron\" ()\r\n" + book2 + ".\r\n", 3);
    // The selected row moved from 1 to 2 along with Bob. A kept index would now mean Ann, and OK
    // would hand her to the compose window.
    EXPECT_TRUE(picker->addressList->rows[2]->selected);
    PressButton(picker, CMessengerGump::kOkButton);
    EXPECT_EQ(compose->recipientField->Text(), u"Bob");
    // And Abe: index 3.
    DeliverAddresses("<Abe@x> \"Abe\" ()\r\n<Aaron@x> \"Aaron\" ()\r\n" + book2 + ".\r\n", 4);
    compose->bodyView->ClearPlaceholder();
    compose->bodyView->InsertText(u"Hi Bob.");
    PressButton(compose, 6);
    // The name in the From line is the character's name followed by the rest. No character name is
    // set in this test, which is why the quoted text starts with a space.
    EXPECT_EQ(Heard(), std::vector<std::string> { "/x\r\nTo: <Bob@x> \"Bob\" ()\r\nFrom: <42@messenger.varnhold.net> "
                                                  "\" of Nowhere\"\r\nSubject: \r\n\r\nHi Bob.\r\n" });
    // The question has been open since Bob was at index 1; two address books later he is at 3. The
    // line sent must still carry his card.
    question->OnCommand(CMessengerNoticeGump::kOkCommand);
    EXPECT_EQ(Heard(2), (std::vector<std::string> { "/v <Bob@x> \"Bob\" ()\r\n", "/s \r\n" }));
    EXPECT_EQ(FindMessengerAddress(u"Bob@x"), -1);
    EXPECT_EQ(MessengerAddressCount(), 3);
}

// Scrolled to the end of a long list, a short one arrives: its rows show, from the top.
TEST_F(MessengerWindowsTest, AShorterListComesBackIntoView)
{
    CMessengerMessagesGump* window = OpenMessages();
    std::string messages, addresses;
    // Forty different senders give forty groups, so the closed list is already longer than its
    // view. Starting at 10 keeps all names at two digits, S10 to S49, so text order and number
    // order agree.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "S" + std::to_string(10 + i);
        messages += ListEntry(100 + i, "", name, kDate1, "s");
        addresses += "<" + name + "@x> \"" + name + "\" ()\r\n";
    }
    DeliverList(messages, 40);
    PressButton(window, 13);
    CMessengerAddressesGump* book = MessengerAddressesWindow();
    ASSERT_NE(book, nullptr);
    DeliverAddresses(addresses + ".\r\n", 40);
    // The element type is spelled out because the two lists have different pointer types, from
    // which a braced list cannot deduce a common one.
    for (CMessengerListViewGump* view : std::initializer_list<CMessengerListViewGump*> { List(), book->addressList }) {
        view->OnScrollBarThumb(100, 100, nullptr);
        EXPECT_GT(view->scrollOffset, 0);
    }
    DeliverList(ListEntry(1, "", "Ann", kDate1, "a1"), 1);
    DeliverAddresses("<Ann@x> \"Ann\" ()\r\n.\r\n", 1);
    // An offset left over from forty rows would put the single new row above the visible part, and
    // the list would look empty.
    EXPECT_EQ(List()->scrollOffset, 0);
    EXPECT_EQ(Rows(), std::vector<std::string> { "G:1 Message from Ann" });
    EXPECT_EQ(book->addressList->scrollOffset, 0);
    EXPECT_EQ(book->addressList->rows.size(), 1u);
}

TEST_F(MessengerWindowsTest, AReadWindowDeletesItsOwnMessageAfterANewListRenumberedTheTable)
{
    OpenMessages();
    TwoCorrespondents();
    ClickAt(GroupRow(0), 30, 5);
    DeliverBody(11, "Herbs.");
    // The body is already in the store, so the read command opens the window at once, without a
    // request.
    MessengerMessagesWindow()->OnCommand(kMessengerReadCommand);
    CMessengerReadGump* read = MessengerReadWindow();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->messageIndex, 0);
    // Opening the Read window sent the line that marks 11 as read. It is taken here so that the
    // later comparison sees the deletion alone.
    Heard();
    // An earlier letter arrives: message 11 now stands at index 1.
    Deliver(W("/s: " + ListEntry(10, "", "Cid", "Sun, Jan 04 10:00:00 2004 GMT", "older")
                + ListEntry(11, "", "Ann", kDate1, "first") + ListEntry(13, "", "Bob", kDate3, "third")),
        [] { return FindMessengerMessageById(11) == 1; });
    // The window was opened when its message had index 0, where message 10 stands now. Deleting by
    // the old index would remove the wrong letter, so the checks below look at both ids.
    read->OnCommand(8);
    CMessengerNoticeGump* notice = OpenNotice(read);
    ASSERT_NE(notice, nullptr);
    PressButton(notice, CMessengerGump::kOkButton);
    EXPECT_EQ(Heard(), std::vector<std::string> { "/o 11\r\n" });
    EXPECT_EQ(FindMessengerMessageById(10), 0);
    EXPECT_EQ(FindMessengerMessageById(11), -1);
    EXPECT_EQ(MessengerReadWindow(), nullptr);
}

TEST_F(MessengerWindowsTest, ALineBreakInASubjectStaysInTheSubjectLine)
{
    CMessengerMessagesGump* window = OpenMessages();
    TwoCorrespondents();
    window->OnCommand(12);
    auto* compose = static_cast<CMessengerComposeGump*>(MessengerComposeWindow());
    // This is the answer the picker gives on OK, passed in directly: index 1 is Bob. It spares the
    // test from opening the picker.
    compose->OnDialogResult(kDialogUseRecipient, nullptr, 1);
    // The text is put straight into the document, so the line break reaches the send step
    // unchanged by any typing rules.
    compose->subjectField->Document()->runs.front().text = u"hi\r\nFrom: <0@x> \"Admin\"";
    compose->bodyView->Document()->runs.front().text = u"text";
    compose->OnCommand(6);
    // Carriage return and line feed each become one space, hence the two spaces after "hi". Left
    // as they were, they would end the Subject line, and the rest would be read as a second From
    // header.
    EXPECT_EQ(Heard(), std::vector<std::string> { "/x\r\nTo: <Bob@x> \"Bob\" ()\r\nFrom: <42@messenger.varnhold.net> "
                                                  "\" of Nowhere\"\r\nSubject: hi  From: <0@x> \"Admin\"\r\n\r\ntext\r\n" });
}

TEST_F(MessengerWindowsTest, ACancelledNoticeChangesNothing)
{
    CMessengerMessagesGump* window = OpenMessages();
    DeliverList(ListEntry(1, "", "Ann", kDate1, "a1"), 1);
    ClickAt(GroupRow(0), 30, 5);
    PressButton(window, 8);
    PressButton(OpenNotice(window), CMessengerGump::kCancelButton);
    EXPECT_EQ(OpenNotice(window), nullptr);
    EXPECT_EQ(MessengerMessageCount(), 1);
    // Heard(0) covers the case where nothing is expected: neither opening the question nor
    // cancelling it may send a line.
    EXPECT_TRUE(Heard(0).empty());
}

TEST_F(MessengerWindowsTest, ANewMessageAsksForItsRecipientAndSendsTheMailText)
{
    CMessengerMessagesGump* window = OpenMessages();
    TwoCorrespondents();
    PressButton(window, 12);
    auto* compose = static_cast<CMessengerComposeGump*>(MessengerComposeWindow());
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->title, u"Send Message");
    EXPECT_EQ(compose->recipientField->Text(), kRecipientPrompt);
    // No recipient and no body yet: Send is disabled, and so is New in the Messages window.
    DrawGumps();
    EXPECT_TRUE(compose->StandardButton(6)->disabled);
    EXPECT_TRUE(window->StandardButton(12)->disabled);
    // The recipient field opens the picker; OK without a selection changes nothing.
    ClickAt(compose->recipientField, 20, 10);
    CMessengerAddressPickerGump* picker = MessengerAddressPicker();
    ASSERT_NE(picker, nullptr);
    PressButton(picker, CMessengerGump::kOkButton);
    EXPECT_EQ(MessengerAddressPicker(), nullptr);
    // -1 stands for no recipient chosen yet. OK on an empty selection closes the picker but must
    // leave this value alone.
    EXPECT_EQ(compose->RecipientIndex(), -1);
    ClickAt(compose->recipientField, 20, 10);
    picker = MessengerAddressPicker();
    ClickAt(picker->addressList->rows[1], 20, 5);
    PressButton(picker, CMessengerGump::kOkButton);
    EXPECT_EQ(compose->RecipientIndex(), 1);
    EXPECT_EQ(compose->recipientField->Text(), u"Bob");
    // Typing into the body (the placeholder goes with the first press).
    compose->bodyView->ClearPlaceholder();
    compose->bodyView->InsertText(u"Bring iron.");
    DrawGumps();
    // Recipient and body are both there now. The subject still holds its placeholder, and that
    // does not keep Send disabled.
    EXPECT_FALSE(compose->StandardButton(6)->disabled);
    PressButton(compose, 6);
    // A mail that the link has taken closes its window, which also makes room for the next compose
    // window.
    EXPECT_EQ(MessengerComposeWindow(), nullptr);
    // The placeholder subject goes as an empty subject.
    EXPECT_EQ(Heard(), std::vector<std::string> { "/x\r\nTo: <Bob@x> \"Bob\" ()\r\nFrom: <42@messenger.varnhold.net> "
                                                  "\" of Nowhere\"\r\nSubject: \r\n\r\nBring iron.\r\n" });
}

TEST_F(MessengerWindowsTest, ReplyAndForwardTexts)
{
    CMessengerMessagesGump* window = OpenMessages();
    TwoCorrespondents();
    ClickAt(GroupRow(0), 30, 5);
    // The body is loaded once, ahead of all cases, so each Reply or Forward opens its window at
    // once and sends no request for the text.
    DeliverBody(11, "Herbs for sale.");
    struct Case {
        int command;
        bool quote;
        const char* title;
        const char* subject;
        const char* mail;
    };
    // The reply goes to the sender with the prefix Re:, while the forward gets Fwd: and needs a
    // recipient. The header lines end in a carriage return and line feed, but the line ends inside
    // the body are kept as bare line feeds, and the quoted letter stands between BQ tags.
    const Case cases[] = {
        { 7, true, "Reply To Message", "Re: first",
            "/x\r\nTo: <Ann@x> \"Ann\" (the herbalist)\r\nFrom: <42@messenger.varnhold.net> \" of Nowhere\"\r\n"
            "Subject: Re: first\r\n\r\nThanks!\n\n<BQ>\nHerbs for sale.\n\n\n</BQ>\r\n" },
        { 7, false, "Reply To Message", "Re: first",
            "/x\r\nTo: <Ann@x> \"Ann\" (the herbalist)\r\nFrom: <42@messenger.varnhold.net> \" of Nowhere\"\r\n"
            "Subject: Re: first\r\n\r\nThanks!\n\n\r\n" },
        { 10, true, "Forward Message", "Fwd: first",
            "/x\r\nTo: <Bob@x> \"Bob\" ()\r\nFrom: <42@messenger.varnhold.net> \" of Nowhere\"\r\n"
            "Subject: Fwd: first\r\n\r\nThanks!\n\n<BQ>\nHerbs for sale.\n\n\n</BQ>\r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PressButton(window, c.command);
        auto* compose = static_cast<CMessengerComposeGump*>(MessengerComposeWindow());
        ASSERT_NE(compose, nullptr);
        EXPECT_EQ(A(compose->title), c.title);
        EXPECT_EQ(A(compose->subjectField->Text()), c.subject);
        // The line that marks the message read is sent each time the message is taken up, also in
        // the later cases when it is already marked. It has to be taken before the mail itself is
        // compared.
        EXPECT_EQ(Heard(), std::vector<std::string> { "/j 11 1\r\n" });
        if (c.command == 7) {
            // A reply to a sender in the book: the check box, Send at code 4, the TO line with the name.
            ASSERT_NE(compose->StandardButton(CMessengerGump::kCheckBox), nullptr);
            EXPECT_EQ(compose->positionCodes[6], 4);
            EXPECT_EQ(A(compose->toText), "Ann (the herbalist)");
            EXPECT_EQ(compose->recipientField, nullptr);
            if (!c.quote) {
                PressButton(compose, CMessengerGump::kCheckBox);
                // The reply's own text is the first run and the quoted letter follows it. With
                // this flag only the first run goes into the mail, so the second case ends after
                // "Thanks!". Without a press on the check box the quote is included.
                EXPECT_TRUE(compose->bodyView->flags & kHtmlFirstRunOnly);
            }
        } else {
            EXPECT_EQ(compose->recipientField->Text(), kRecipientPrompt);
            compose->OnDialogResult(kDialogUseRecipient, nullptr, 1);
        }
        // The reply's own text replaces the placeholder line.
        compose->bodyView->Document()->runs.front().text = u"Thanks!\n\n";
        PressButton(compose, 6);
        EXPECT_EQ(Heard(), std::vector<std::string> { c.mail });
    }
}

TEST_F(MessengerWindowsTest, AFlaggedAddressSendsUnderTheAccountName)
{
    // The session is shared by all tests, and others expect the sender text with an empty
    // character name. Both fields are therefore cleared again at the end.
    GetSession().acctId = "acct";
    GetSession().characterName = "Hero";
    CMessengerMessagesGump* window = OpenMessages();
    DeliverAddresses("<svc@x> \"Service\" (\x02)\r\n<Ann@x> \"Ann\" ()\r\n.\r\n", 2);
    PressButton(window, 12);
    auto* compose = static_cast<CMessengerComposeGump*>(MessengerComposeWindow());
    EXPECT_EQ(compose->fromText, u"Hero of Nowhere");
    // Index 0 is the entry whose description is the single character 2; choosing it swaps the
    // sender to the account name. The next choice, an ordinary entry, must bring the character
    // name back, so the sender is worked out anew for each recipient.
    compose->OnDialogResult(kDialogUseRecipient, nullptr, 0);
    EXPECT_EQ(compose->fromText, u"acct");
    compose->OnDialogResult(kDialogUseRecipient, nullptr, 1);
    EXPECT_EQ(compose->fromText, u"Hero of Nowhere");
    GetSession().acctId.clear();
    GetSession().characterName.clear();
}

TEST_F(MessengerWindowsTest, AMailThatTheLinkCannotTakeStaysInItsWindow)
{
    CMessengerMessagesGump* window = OpenMessages();
    TwoCorrespondents();
    PressButton(window, 12);
    auto* compose = static_cast<CMessengerComposeGump*>(MessengerComposeWindow());
    compose->OnDialogResult(kDialogUseRecipient, nullptr, 0);
    compose->bodyView->ClearPlaceholder();
    compose->bodyView->InsertText(u"Hello");
    // The link goes away after the mail is complete, so Send is still enabled and the failure
    // happens in the sending itself.
    DeleteGmChatLink();
    PressButton(compose, 6);
    ASSERT_EQ(MessengerComposeWindow(), compose);
    bool told = false;
    // The message to the player hangs on the compose window as a child, which is why the search
    // goes through its children.
    for (CGump* child = compose->firstChild; child; child = child->next)
        told = told || std::string(child->GetDebugName()) == "messenger info gump";
    EXPECT_TRUE(told);
}

TEST_F(MessengerWindowsTest, TheMailFormSendsItsGivenRecipient)
{
    OpenMessages();
    SendMessengerMail(false, u"77", u"Help desk", false, true, u"", false, u"My question", u"Help Email", nullptr);
    // The mail form fills the same place as the compose window, so the same accessor returns it.
    // The cast relies on the call just above having opened a form.
    auto* form = static_cast<CMessengerMailFormGump*>(MessengerComposeWindow());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title, u"Help Email");
    EXPECT_EQ(form->toText, u"Help desk");
    // The recipient is given by the caller, so there is no field to choose another one, and the
    // form can send without an address book.
    EXPECT_EQ(form->recipientField, nullptr);
    PressButton(form, 6);
    // The 77 becomes the address in angle brackets and the display name goes in quotes. The
    // description in round brackets appears in the mail but not in the window's TO text.
    EXPECT_EQ(Heard(), std::vector<std::string> { "/x\r\nTo: <77> \"Help desk\" (dummy)\r\nFrom: "
                                                  "<42@messenger.varnhold.net> \" of Nowhere\"\r\nSubject: "
                                                  "\r\n\r\nMy question\r\n" });
}

TEST_F(MessengerWindowsTest, TheAddressBookDeletesCardsAndEditsDescriptions)
{
    CMessengerMessagesGump* window = OpenMessages();
    DeliverAddresses("<svc@x> \"Service\" (\x01)\r\n<Ann@x> \"Ann\" (herbs)\r\n<Bob@x> \"Bob\" ()\r\n.\r\n", 3);
    PressButton(window, 13);
    CMessengerAddressesGump* book = MessengerAddressesWindow();
    ASSERT_NE(book, nullptr);
    // A service entry can be written to, but neither deleted nor edited.
    ClickAt(book->addressList->rows[0], 20, 5);
    // The enable rules run with the draw; before it, the buttons would still show the state from
    // before this row was selected.
    DrawGumps();
    EXPECT_FALSE(book->StandardButton(6)->disabled);
    EXPECT_TRUE(book->StandardButton(9)->disabled);
    EXPECT_TRUE(book->StandardButton(11)->disabled);

    ClickAt(book->addressList->rows[1], 20, 5);
    PressButton(book, 11);
    CMessengerEditDescriptionGump* edit = nullptr;
    for (CGump* child = book->firstChild; child; child = child->next)
        if (std::string(child->GetDebugName()) == "messenger edit description gump")
            edit = static_cast<CMessengerEditDescriptionGump*>(child);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->topText, u"Ann");
    // Cancel changes nothing; OK stores the text before telling the service.
    PressButton(edit, CMessengerGump::kCancelButton);
    EXPECT_EQ(GetMessengerAddress(1)->description, u"herbs");
    PressButton(book, 11);
    // The second press on 11 opens a new edit window, so the pointer has to be looked up again
    // before its document is touched.
    for (CGump* child = book->firstChild; child; child = child->next)
        if (std::string(child->GetDebugName()) == "messenger edit description gump")
            edit = static_cast<CMessengerEditDescriptionGump*>(child);
    edit->bodyView->Document()->runs.front().text = u"healer";
    PressButton(edit, CMessengerGump::kOkButton);
    EXPECT_EQ(GetMessengerAddress(1)->description, u"healer");
    // The line names the owner of the book first and then the whole entry with its new
    // description, not just the changed text.
    EXPECT_EQ(Heard(), std::vector<std::string> { "/a <42@messenger.varnhold.net> <Ann@x> \"Ann\" (healer)\r\n" });

    PressButton(book, 9);
    PressButton(OpenNotice(book), CMessengerGump::kOkButton);
    // Ann is still the selected row after the edit. The card line carries the new description, so
    // it is made from the stored entry as it is now; the list is asked for again afterwards.
    EXPECT_EQ(Heard(2), (std::vector<std::string> { "/v <Ann@x> \"Ann\" (healer)\r\n", "/s \r\n" }));
    EXPECT_EQ(MessengerAddressCount(), 2);

    // While a compose window is open, the write button is disabled.
    ClickAt(book->addressList->rows[1], 20, 5);
    // Service and Bob are the entries left, so row 1 is Bob. Writing to him from the book opens a
    // compose window with no picker in between.
    PressButton(book, 6);
    ASSERT_NE(MessengerComposeWindow(), nullptr);
    DrawGumps();
    EXPECT_TRUE(book->StandardButton(6)->disabled);
}

TEST_F(MessengerWindowsTest, ClosingTheMessagesWindowClosesItsPagesAndTellsTheService)
{
    CMessengerMessagesGump* window = OpenMessages();
    TwoCorrespondents();
    // The pages open over the window; its own buttons are reached through its commands.
    window->OnCommand(12);
    window->OnCommand(13);
    ASSERT_NE(MessengerComposeWindow(), nullptr);
    ASSERT_NE(MessengerAddressesWindow(), nullptr);
    window->CloseWindow();
    EXPECT_EQ(MessengerMessagesWindow(), nullptr);
    EXPECT_EQ(MessengerComposeWindow(), nullptr);
    EXPECT_EQ(MessengerAddressesWindow(), nullptr);
    // One line is all that is sent: the pages that close along with the window add none of their
    // own.
    EXPECT_EQ(Heard(), std::vector<std::string> { "/y \r\n" });
}

TEST_F(MessengerWindowsTest, TheWebPageShowsPagesAndBackAlternates)
{
    OpenMessengerWebPage();
    CMessengerWebPageGump* page = MessengerWebPageWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title, u"LOADING");
    EXPECT_EQ(Heard(), std::vector<std::string> { "/g http://messenger.varnhold.net/start.html\r\n" });
    // The window's title comes from the page's TITLE element and replaces LOADING, the text shown
    // until the first page arrives.
    Deliver(u"/h: <TITLE>Varnhold Messenger</TITLE><BODY>Letters</BODY>",
        [&] { return page->title == u"Varnhold Messenger"; });
    Deliver(u"/f: ", [&] { return page->bodyView->Text() == u"Cannot load the requested page."; });
    // A followed link: Back asks for the page before it, then for the newer one again.
    AppendHtmlLinkHistory(u"letters");
    // The history holds the start page and then "letters". Back does not walk further and further
    // back; it switches between the last two entries, so three presses give start, letters, start.
    PressButton(page, CMessengerWebPageGump::kBackCommand);
    PressButton(page, CMessengerWebPageGump::kBackCommand);
    PressButton(page, CMessengerWebPageGump::kBackCommand);
    EXPECT_EQ(Heard(3),
        (std::vector<std::string> { "/g http://messenger.varnhold.net/start.html\r\n", "/g letters\r\n",
            "/g http://messenger.varnhold.net/start.html\r\n" }));
}

TEST_F(MessengerWindowsTest, BadPagesAndLongHistoriesKeepTheirBounds)
{
    OpenMessengerWebPage();
    CMessengerWebPageGump* page = MessengerWebPageWindow();
    // Takes the request for the start page, so that the later comparison holds only what Back
    // sends.
    Heard();
    SetMessengerWebPage(page, u"<TITLE>Unclosed<BODY><B><I><A HREF=\"x\">never closed");
    // With no closing tag the title has no certain end. What is fixed is how it begins and that it
    // holds at most 256 characters.
    EXPECT_EQ(page->title.substr(0, 8), u"Unclosed");
    EXPECT_LE(page->title.size(), 256u);
    for (int i = 0; i < 10000; ++i)
        AppendHtmlLinkHistory(u"p" + W(std::to_string(i)));
    PressButton(page, CMessengerWebPageGump::kBackCommand);
    PressButton(page, CMessengerWebPageGump::kBackCommand);
    // After ten thousand links the last two, p9998 and p9999, are still the pair that Back
    // switches between.
    EXPECT_EQ(Heard(2), (std::vector<std::string> { "/g p9998\r\n", "/g p9999\r\n" }));
    // Draws the page with its unclosed tags; getting through the draw is the check.
    DrawGumps();
}

TEST_F(MessengerWindowsTest, AWebPageClosedUnderAModalBoxSaysLeaving)
{
    OpenMessengerWebPage();
    Heard();
    ShowMessageBox(std::u16string_view(u"Wait"));
    // The page is deleted directly while the box is up, so the farewell line must come from the
    // page's removal and not from a button or command.
    delete MessengerWebPageWindow();
    EXPECT_EQ(Heard(), std::vector<std::string> { "ECHO: leaving\r\n" });
}

} // namespace
TEST_F(MessengerWindowsTest, TheResizeGripOpensAnOutlineUpToTheScreensEdges)
{
    CMessengerMessagesGump* window = OpenMessages();
    ASSERT_NE(window, nullptr);
    const CMessengerButtonGump* grip = window->StandardButton(CMessengerGump::kResizeGrip);
    ASSERT_NE(grip, nullptr);
    // Checks the wiring first: the grip's press starts the resize by this callback, and the
    // outline found below is its result.
    EXPECT_EQ(grip->callback, GumpAction(&CMessengerGump::BeginMessengerResize));
    // The grip's art is a corner: the click goes on its last pixel.
    ClickAt(grip, grip->width - 1, grip->height - 1);
    // The outline takes the mouse capture while it follows the pointer, so asking for the capture
    // is how the test finds it.
    CGump* outline = GetMouseCapture();
    ASSERT_NE(outline, nullptr);
    ASSERT_STREQ(outline->GetDebugName(), "resize gump");
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    // The pointer goes far beyond the screen, and the outline has to stop at the screen's edges.
    // The new size is thus the screen size less the window's own position: at x 100 on a 640 wide
    // screen, for example, the width would be 540, give or take one.
    MovePointer(5000, 5000);
    UpdateMouseHover();
    Click(0, 0);
    EXPECT_NEAR(window->width, screenWidth - window->x, 1);
    EXPECT_EQ(window->height, screenHeight - window->y);
}

} // namespace messenger_test
