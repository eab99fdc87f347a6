// The GM page queue: the count lines of 0xCB, the call page of 0xC3 (its text, the call time's form,
// the caller's text kept out of the markup), calls that only print, malformed calls, the shard check,
// the menu's spoken commands and close messages through the real menu, and the escalation window.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../gump/control_fixture.h"
#include "app/client_wiring.h"
#include "app/report.h"
#include "app/session.h"
#include "comms/escalate_gump.h"
#include "comms/page_queue.h"
#include "comms/system_messages.h"
#include "gump/button_gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/rich_text_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "net/connection_registry.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "testkit/datakit/help_data.h"
#include "testkit/datakit/status_art.h"
#include "testkit/fakeshard/wire.h"

namespace {

using Bytes = std::vector<uint8_t>;
// The speech commands print these serials in decimal, so the tests below expect #512 for the
// caller and #2748 for the player's own character.
constexpr uint32_t kCaller = 0x00000200;
constexpr uint32_t kOwn = 0x00000ABC;

// One call as the shard would describe it. The defaults make a numbered call from the player's own
// shard, so a test changes just the fields it is about. The number -16 marks a call identified by
// text, and identifier, details and type are put on the wire for that number alone.
struct Call {
    int32_t number = 1042;
    uint32_t serial = kCaller;
    std::string identifier = "Q-77";
    uint8_t details = 1;
    std::string type = "Lost pet";
    std::string name = "Wanderer";
    std::string shard = "Caldora";
    uint32_t seconds = 3725;
    uint32_t callType = 0;
    uint8_t shardCheck = 1;
    std::u16string text = u"I am stuck.";
};

// Builds the 0xC3 message for a call. The order of writes is the wire layout, and the
// malformed-call test patches bytes by position, so a field added or moved here shifts those
// positions too. For a numbered call the caller's serial ends at byte 22 and the length byte of
// the name is byte 23.
Bytes Details(const Call& c)
{
    fakeshard::Wire w(0xC3, true);
    w.U32(0).U32(static_cast<uint32_t>(c.number)).U32(12).U32(7).U32(c.serial);
    // A short string is one length byte followed by that many characters with no terminator, so a
    // test string must stay within 255 bytes.
    auto shortString = [&w](const std::string& s) {
        w.U8(static_cast<uint8_t>(s.size()));
        w.Text(s, s.size());
    };
    // These three fields sit between the serial and the name, which moves everything after them. A
    // numbered call goes straight from serial to name.
    if (c.number == -16) {
        shortString(c.identifier);
        w.U8(c.details);
        shortString(c.type);
    }
    shortString(c.name);
    w.U16(0);
    shortString(c.shard);
    // The height is -3, sent as its 32-bit two's complement. The page must show it as -3, while
    // the teleport command prints the same bits unsigned.
    w.U32(c.seconds).U16(0).U32(1467).U32(1652).U32(static_cast<uint32_t>(-3)).U32(3).U32(2).U32(0).U32(c.callType);
    // The text length counts 16-bit units, not bytes. The default text has 11 units and so takes
    // 22 bytes, each written low byte first by the loop below.
    w.U8(c.shardCheck).Text("ENU", 3).U16(static_cast<uint16_t>(c.text.size()));
    for (char16_t ch : c.text)
        w.U8(static_cast<uint8_t>(ch & 0xFF)).U8(static_cast<uint8_t>(ch >> 8));
    return w.Var();
}

// Runs the page queue against real gumps and message handlers, and records what comes out of it:
// sent_ holds outgoing messages, lines_ the system messages and errors_ the number of error
// reports. Tests feed calls in through Deliver and read results back through PageText and Said.
class PageQueueTest : public gump_test::ControlFixture {
protected:
    PageQueueTest()
    {
        // Set in the constructor so that the help and journal art is already requested when
        // ControlFixture::SetUp runs.
        extraArt = [](datakit::IdxMulPair& gumps) {
            datakit::AddHelpArt(gumps);
            datakit::AddJournalArt(gumps);
        };
    }
    void SetUp() override
    {
        ControlFixture::SetUp();
        InstallClientWiring();
        // This equals the default shard of Call, so an unchanged call counts as one on the
        // player's own shard.
        GetSession().shardName = "Caldora";
        GetSession().playerSerial = kOwn;
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetSystemMessageSink([this](int, int, const std::string& text) { lines_.push_back(text); });
        // The comparison yields 0 or 1, so errors_ goes up by one for a report captioned "error: "
        // and stays put for other captions.
        SetReportLineObserver(
            [this](const char* caption, const char*) { errors_ += std::string(caption) == "error: "; });
    }
    void TearDown() override
    {
        // The queue forgets its state before the gumps are deleted. The sinks come off afterwards
        // because they capture this fixture, which is about to be destroyed, and the session
        // fields are cleared because the session outlives the test.
        ResetPageQueueForTest();
        // The loop takes the head of the list each time and ends because a deleted gump leaves the
        // list.
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        SetGameMessageSink(nullptr);
        SetSystemMessageSink(nullptr);
        SetReportLineObserver(nullptr);
        GetSession().shardName.clear();
        GetSession().playerSerial = 0;
        ControlFixture::TearDown();
    }
    static void Deliver(const Bytes& message)
    {
        // The test bytes are first turned into the form a handler receives, then passed to the
        // handler registered for the message's first byte, so the test takes the same lookup as
        // real traffic.
        const Bytes delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    // The page's text as the view shows it: its runs, line breaks as '|'.
    static std::u16string PageText()
    {
        // Without a view the result is empty, so a search for expected text fails as an ordinary
        // expectation instead of crashing.
        std::u16string text;
        if (CRichTextGump* view = GetPageDetailsView())
            for (const HtmlRun& run : view->Document()->runs)
                for (char16_t c : run.text)
                    text.push_back(c == u'\n' ? u'|' : c);
        return text;
    }
    // The spoken lines (0xAD, plain form) and the 0x12 text commands, in order.
    std::vector<std::string> Said()
    {
        std::vector<std::string> out;
        for (const Bytes& m : sent_) {
            if (m[0] == 0xAD) {
                std::string line;
                // Speech text starts at byte 12 and ends at a zero unit or the end of the message.
                // Units are high byte first and the low byte alone is kept, which is enough for
                // the ASCII commands expected here.
                for (size_t i = 12; i + 1 < m.size() && (m[i] || m[i + 1]); i += 2)
                    line.push_back(static_cast<char>(m[i + 1]));
                out.push_back("say " + line);
            } else if (m[0] == 0x12) {
                // Byte 3 is shown as a decimal number and the zero-terminated text after it as it
                // stands: 219 followed by "22" becomes "0x12 219 22".
                out.push_back(
                    "0x12 " + std::to_string(m[3]) + " " + std::string(reinterpret_cast<const char*>(m.data()) + 4));
            }
        }
        // Reading empties the record, so each call to Said reports what was sent since the last
        // one. A test that needs the raw bytes must look at sent_ first.
        sent_.clear();
        return out;
    }

    std::vector<Bytes> sent_;
    std::vector<std::string> lines_;
    int errors_ = 0;
};

TEST_F(PageQueueTest, TheCountSaysHowManyCallsWait)
{
    // Zero and two take the plural wording and one the singular, which covers both sides of the
    // special case.
    for (uint32_t count : { 0u, 1u, 2u })
        Deliver(fakeshard::Wire(0xCB).U8(0).U8(0).U32(count).Fixed());
    EXPECT_EQ(lines_,
        (std::vector<std::string> { "There are currently 0 calls in the global queue that you can answer.",
            "There is currently 1 call in the global queue that you can answer.",
            "There are currently 2 calls in the global queue that you can answer." }));
}

TEST_F(PageQueueTest, ACallShowsItsPageAndHighlightsTheCaller)
{
    Deliver(Details(Call {}));
    CRichTextGump* view = GetPageDetailsView();
    ASSERT_NE(view, nullptr);
    // The 3725 seconds split into 3600 + 120 + 5, shown as 1h 2m 5s. Call type 0 reads as STUCK,
    // and the numbers 12 and 7 from the message appear after the name in reverse order.
    EXPECT_EQ(PageText(),
        u"Customer: Wanderer 7 (12) |Coords: Caldora (1467,1652,-3) map Varnhold|ID: 1042|Rank: 2  Volume: 3|"
        u"Type: STUCK|Call Time: 1h 2m 5s||[ENU] I am stuck.");
    EXPECT_TRUE(view->movable);
    EXPECT_TRUE(view->resizable);
    EXPECT_TRUE(view->pageQueueMenu);
    EXPECT_EQ(view->GetX(), LastRichTextPlace().x);
    EXPECT_EQ(view->width, LastRichTextPlace().width);
    EXPECT_EQ(GetPageCustomerSerial(), kCaller);

    // The call time's parts need more than an hour and more than a minute; an offline caller.
    struct Case {
        uint32_t seconds;
        const char16_t* shown;
    };
    // Both values sit exactly on a limit and must stay in the smaller unit: 60 is not more than a
    // minute and shows as 60s, and 3600 is not more than an hour and shows as 60m 0s.
    for (const Case& c : { Case { 60, u"Call Time: 60s" }, Case { 3600, u"Call Time: 60m 0s" } }) {
        Call call;
        call.seconds = c.seconds;
        // A serial with every bit set is what makes the page add "Offline" after the caller; call
        // type 8 reads as HELPME.
        call.serial = 0xFFFFFFFF;
        call.callType = 8;
        Deliver(Details(call));
        EXPECT_EQ(GetPageDetailsView(), view) << "later calls reuse the view";
        EXPECT_NE(PageText().find(c.shown), std::u16string::npos) << c.seconds;
        EXPECT_NE(PageText().find(u"Wanderer 7 (12) Offline|"), std::u16string::npos);
        EXPECT_NE(PageText().find(u"Type: HELPME|"), std::u16string::npos);
    }
}

TEST_F(PageQueueTest, TheCallersTextCannotPutLinksIntoThePage)
{
    Call call;
    call.name = "<A HREF=\"?ForceTopic1\">x</A>";
    call.text = u"<A HREF=\"http://evil/\">click</A> \\<B>";
    Deliver(Details(call));
    ASSERT_NE(GetPageDetailsView(), nullptr);
    // Two things have to hold together: the document has no links, and the typed characters,
    // including the brackets and the backslash, still appear literally. Dropping the markup would
    // pass the first check and fail the others.
    EXPECT_TRUE(GetPageDetailsView()->Document()->links.empty());
    EXPECT_NE(PageText().find(u"<A HREF=\"http://evil/\">click</A> \\<B>"), std::u16string::npos);
    EXPECT_NE(PageText().find(u"Customer: <A HREF=\"?ForceTopic1\">x</A> 7"), std::u16string::npos);
}

TEST_F(PageQueueTest, TextCallsNothingAvailableAndMalformedCalls)
{
    // A text-identified call without details only prints; the view and the call stay as they were.
    Call text;
    text.number = -16;
    text.details = 0;
    Deliver(Details(text));
    EXPECT_EQ(GetPageDetailsView(), nullptr);
    EXPECT_EQ(GetCurrentPageCall().number, 0);
    // Nothing available.
    Deliver(fakeshard::Wire(0xC3, true).U32(0).U32(0xFFFFFFFF).Var());
    // The whole list is compared, so this also shows that the text call above put nothing through
    // the system message sink.
    EXPECT_EQ(lines_, std::vector<std::string> { "There is nothing in the queue available to you at this time." });
    // A negative short string length, a text longer than the message, a message cut short.
    Bytes negative = Details(Call {});
    // Byte 23 is the length of the name. As a signed byte 0x80 is -128, so a reader that skips the
    // sign check would step backwards or copy a huge amount.
    negative[23] = 0x80;
    Bytes longText = Details(Call {});
    // This is the low byte of the text length, directly before the 22 text bytes. It now claims
    // 200 units where 11 follow.
    longText[longText.size() - 2 * Call {}.text.size() - 1] = 200;
    Bytes cut = Details(Call {});
    cut.resize(40);
    // The length word is rewritten to 40 so that it agrees with the shortened message. The fault
    // is then found while reading fields: the shard name starts at byte 35 and has 5 of its 7
    // letters left.
    cut[1] = 0;
    cut[2] = 40;
    for (const Bytes& bad : { negative, longText, cut })
        Deliver(bad);
    // One report for each bad message, and neither a view nor a caller left behind by a half-read
    // call.
    EXPECT_EQ(errors_, 3);
    EXPECT_EQ(GetPageDetailsView(), nullptr);
    EXPECT_EQ(GetPageCustomerSerial(), 0u);
    // Long identifier and type texts are cut to 28 and 100 bytes.
    Call longer;
    longer.number = -16;
    longer.identifier = std::string(40, 'i');
    longer.type = std::string(120, 't');
    Deliver(Details(longer));
    // The type can come out right only if all 40 bytes of the identifier were consumed, although
    // just 28 are kept; otherwise the following fields would be read from the wrong place.
    EXPECT_EQ(GetCurrentPageCall().identifier, std::string(28, 'i'));
    EXPECT_EQ(GetCurrentPageCall().type, std::string(100, 't'));
}

TEST_F(PageQueueTest, ACallOnAnotherShardTeleportsOrSaysTheShardIsNotConnected)
{
    Call other;
    other.shard = "Elsewhere";
    other.shardCheck = 0;
    Deliver(Details(other));
    // With no link to the named shard the player gets a message, nothing is spoken, and the caller
    // is not taken over as the current customer.
    EXPECT_EQ(lines_, std::vector<std::string> { "You are not connected to Elsewhere!" });
    EXPECT_EQ(GetPageCustomerSerial(), 0u);
    EXPECT_TRUE(Said().empty());

    auto link = std::make_unique<CShardLink>();
    link->name = "ELSEWHERE";
    // The registry takes ownership of the link. The returned pointer is kept only to destroy it
    // later, before the last case, which then depends on the session's shard name alone.
    CShardLink* added = AddShardLink(std::move(link));
    Deliver(Details(other));
    const std::vector<std::string> said = Said();
    ASSERT_EQ(said.size(), 1u);
    // The start and the end of the teleport command are checked; what lies between them is left
    // open.
    EXPECT_EQ(said[0].rfind("say =tp (60", 0), 0u) << said[0];
    EXPECT_EQ(said[0].substr(said[0].size() - 2), " f");
    DestroyShardLink(added);
    // The comparison ignores case and covers the call's shard name.
    other.shard = "CALDORA";
    Deliver(Details(other));
    EXPECT_EQ(GetPageCustomerSerial(), kCaller);
}

TEST_F(PageQueueTest, TheMenuSpeaksCommandsAndClosesTheCall)
{
    // The client wiring has installed a pump of its own. It is checked here because the next step
    // replaces it with a scripted one.
    ASSERT_TRUE(HasPageQueueMenuPump());
    Deliver(Details(Call {}));
    CRichTextGump* view = GetPageDetailsView();
    ASSERT_NE(view, nullptr);
    // The pump plays the GM: it clicks the next line of its list whenever a menu is up.
    std::vector<int> choices;
    SetPageQueueMenuPump([&choices] {
        CPopupMenuGump* menu = GetOpenPopupMenu();
        if (menu && !choices.empty()) {
            int x = CPopupMenuGump::kMargin + 2, y = CPopupMenuGump::kMargin + choices.front() * menu->lineHeight + 2;
            // The choice is removed before the click, so if handling the click runs the pump again
            // for a submenu, that run finds the next choice and not the same one.
            choices.erase(choices.begin());
            menu->LocalToScreen(x, y);
            HandleLeftButtonDown(x, y);
            HandleLeftButtonUp(x, y);
        }
        return true;
    });
    const auto [x, y] = At(view, 40, 40);
    // The choices are stored before the button events because the menus are worked through while
    // those events are handled. Structured bindings cannot be captured directly in C++17, hence
    // the copies of x and y.
    auto rightClick = [&, x = x, y = y](std::vector<int> lines) {
        choices = std::move(lines);
        HandleRightButtonDown(x, y);
        HandleRightButtonUp(x, y);
    };
    // Player: find, go to the scene, follow.
    rightClick({ 0, 0 });
    rightClick({ 0, 1 });
    rightClick({ 0, 5 });
    // The height -3 is printed unsigned in the teleport command, as 4294967296 - 3 = 4294967293.
    EXPECT_EQ(
        Said(), (std::vector<std::string> { "say =go #512", "say =tp (1467 1652 4294967293) v", "say =fl #512" }));
    // Done: "General Game Play" (the first line) closes the call with 22.
    rightClick({ 2, 0 });
    // Closing first makes the player follow their own serial, which ends the following of the
    // caller started above, then sends the vislist command and last the closing code.
    EXPECT_EQ(Said(), (std::vector<std::string> { "say =fl #2748", "0x12 107 vislist 0", "0x12 219 22" }));
    EXPECT_EQ(GetPageDetailsView(), nullptr);
    EXPECT_EQ(GetPageCustomerSerial(), 0u);

    // A text-identified call closes with 0xF7: its identifier, "CLOSE", the code and "No Details".
    Call text;
    text.number = -16;
    Deliver(Details(text));
    ClosePageCall(21);
    // The same two steps come before the closing message here, so the 0xF7 message is the third
    // and last.
    ASSERT_EQ(sent_.size(), 3u);
    const Bytes& close = sent_.back();
    // (The length word is in host order until the connection sends it.)
    const std::string expected = std::string("\xF7Q-77\x00\x00\x05"
                                             "CLOSE\x00\x06",
                                     15)
        + std::string("2\x00"
                      "1\x00\x00\x00",
            6)
        + std::string("\x00\x16", 2) + std::string("N\0o\0 \0D\0e\0t\0a\0i\0l\0s\0\0\0", 22);
    EXPECT_EQ(close[0], 0x12);
    EXPECT_EQ(close[1] | (close[2] << 8), static_cast<int>(close.size()));
    EXPECT_EQ(std::string(close.begin() + 3, close.end()), expected);
    // "Close" only deletes the view.
    sent_.clear();
    Deliver(Details(Call {}));
    const auto [cx, cy] = At(GetPageDetailsView(), 40, 40);
    choices = { 4 };
    HandleRightButtonDown(cx, cy);
    HandleRightButtonUp(cx, cy);
    EXPECT_EQ(GetPageDetailsView(), nullptr);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(PageQueueTest, EscalationKeepsTheFirst255CharactersAndSendsThemWithTheCode)
{
    Deliver(Details(Call {}));
    ClosePageCall(14);
    // Code 14 does not close the call at once. The player stops following the caller, and the
    // escalation window opens beside the view.
    EXPECT_EQ(Said(), std::vector<std::string> { "say =fl #2748" });
    ASSERT_NE(GetPageDetailsView(), nullptr) << "the view stays until the escalation is sent";
    CEscalateGump* escalate = nullptr;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        if (g->IsEscalateGump())
            escalate = static_cast<CEscalateGump*>(g);
    ASSERT_NE(escalate, nullptr);
    ClickAt(escalate, 120, 150);
    EXPECT_TRUE(escalate->Editing());
    EXPECT_EQ(KeyboardFocusGump(), escalate);
    // Of 300 typed characters the last 45 are refused.
    for (int i = 0; i < 300; ++i)
        escalate->OnKey(u'a' + i % 26);
    EXPECT_EQ(escalate->Text().size(), 255u);
    // Key 8 removes one character, leaving 254, and key 13 adds a line break in the freed place,
    // which brings the size back to 255.
    escalate->OnKey(8);
    escalate->OnKey(13);
    EXPECT_EQ(escalate->Text().size(), 255u);
    EXPECT_EQ(escalate->Text().back(), u'\n');
    // Losing the focus ends the editing.
    ReleaseKeyboardFocus();
    EXPECT_FALSE(escalate->Editing());

    const std::u16string typed = escalate->Text();
    escalate->OnCommand(CEscalateGump::kEscalate);
    ASSERT_EQ(sent_.size(), 1u);
    const Bytes& m = sent_[0];
    ASSERT_GE(m.size(), 9u);
    EXPECT_EQ(m[0], 0x12);
    EXPECT_EQ(m[1] | (m[2] << 8), static_cast<int>(m.size()));
    // The code travels as decimal text with a terminating zero, after the 0xEF byte.
    EXPECT_EQ(std::string(m.begin() + 3, m.begin() + 7),
        std::string("\xEF"
                    "14\0",
            4));
    // The length is in bytes, high byte first: 255 characters give 510. The text follows low byte
    // first without a terminator, so the whole message is 9 + 510 = 519 bytes.
    EXPECT_EQ((m[7] << 8) | m[8], static_cast<int>(2 * typed.size()));
    EXPECT_EQ(m.size(), 9 + 2 * typed.size());
    EXPECT_EQ(m[9], 'a');
    EXPECT_EQ(m[10], 0);
    EXPECT_EQ(GetPageDetailsView(), nullptr);
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        EXPECT_FALSE(g->IsEscalateGump());
}

TEST_F(PageQueueTest, CancellingTheEscalationSendsNothing)
{
    Deliver(Details(Call {}));
    ClosePageCall(14);
    sent_.clear();
    CEscalateGump* escalate = nullptr;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        if (g->IsEscalateGump())
            escalate = static_cast<CEscalateGump*>(g);
    ASSERT_NE(escalate, nullptr);
    escalate->OnCommand(CEscalateGump::kCancel);
    EXPECT_TRUE(sent_.empty());
    // Cancelling drops the escalation but not the call, so its view has to stay open.
    EXPECT_NE(GetPageDetailsView(), nullptr);
}

// The view can go without the page queue closing it (a close-all); a window made afterwards, often at
// the freed view's address, is never taken for it, and an escalation sent after its view went leaves
// the next call's view open.
TEST_F(PageQueueTest, AViewThatWentIsNeverConfusedWithALaterWindow)
{
    Deliver(Details(Call {}));
    ASSERT_NE(GetPageDetailsView(), nullptr);
    CloseAllClosableGumps();
    // Created right after the close, before the queue is asked about its view, so the allocator
    // may hand out the freed address. Comparing addresses alone would then mistake this window for
    // the view.
    auto* stranger = new CRichTextGump(nullptr, 0, CRichTextGump::kReadOnly);
    EXPECT_EQ(GetPageDetailsView(), nullptr);
    Deliver(Details(Call {}));
    ASSERT_NE(GetPageDetailsView(), nullptr);
    EXPECT_NE(GetPageDetailsView(), stranger);
    delete stranger;

    ClosePageCall(14);
    CEscalateGump* escalate = nullptr;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        if (g->IsEscalateGump())
            escalate = static_cast<CEscalateGump*>(g);
    ASSERT_NE(escalate, nullptr);
    // Takes the view away while the escalation window is still open; the next call then opens a
    // view that the window has no claim on.
    RunPageQueueCommand(1);
    ASSERT_EQ(GetPageDetailsView(), nullptr);
    Call next;
    next.number = 1043;
    Deliver(Details(next));
    CRichTextGump* nextView = GetPageDetailsView();
    ASSERT_NE(nextView, nullptr);
    escalate->OnCommand(CEscalateGump::kEscalate);
    EXPECT_EQ(GetPageDetailsView(), nextView) << "the escalation belonged to the view that went";
}

TEST_F(PageQueueTest, TheEscalationWindowsButtonsReportTheirCommandsAndItsHandleResizesItsHeight)
{
    Deliver(Details(Call {}));
    ClosePageCall(14);
    CEscalateGump* escalate = nullptr;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        if (g->IsEscalateGump())
            escalate = static_cast<CEscalateGump*>(g);
    ASSERT_NE(escalate, nullptr);
    struct Row {
        int command, art, pressed, hover;
    };
    CButtonGump* cancel = nullptr;
    CButtonGump* grip = nullptr;
    for (const Row r :
        { Row { CEscalateGump::kEscalate, 2074, 2075, 2076 }, Row { CEscalateGump::kCancel, 2071, 2072, 2073 } }) {
        CButtonGump* found = nullptr;
        // A child is cast to CButtonGump only after IsButtonGump has confirmed its type.
        for (CGump* child = escalate->firstChild; child; child = child->next)
            if (child->IsButtonGump() && static_cast<CButtonGump*>(child)->reportsCommand
                && static_cast<CButtonGump*>(child)->command == r.command)
                found = static_cast<CButtonGump*>(child);
        ASSERT_NE(found, nullptr) << r.command;
        EXPECT_EQ(found->callback, &CGump::DispatchButtonCommand);
        EXPECT_EQ(found->mode, CButtonGump::kPush);
        EXPECT_EQ(found->artId, r.art);
        EXPECT_EQ(found->pressedArt, r.pressed);
        EXPECT_EQ(found->hoverArt, r.hover);
        if (r.command == CEscalateGump::kCancel)
            cancel = found;
    }
    // The handle is recognised by its callback, since it has no command of its own to search for
    // here.
    for (CGump* child = escalate->firstChild; child; child = child->next)
        if (child->IsButtonGump()
            && static_cast<CButtonGump*>(child)->callback == GumpAction(&CEscalateGump::BeginHeightResize))
            grip = static_cast<CButtonGump*>(child);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->artId, 2094);

    // The handle: the width stays, the height goes down to 20 above the screen's foot.
    int lx = -1, ly = -1;
    // Finds the first non-zero pixel of the handle's art, so the click does not land on an empty
    // part of it. The -1 in lx means none found yet and also stops both loops once one is.
    for (int y = 0; y < grip->height && lx < 0; ++y)
        for (int x = 0; x < grip->width && lx < 0; ++x)
            if (GetGumpArtPixel(grip->artId, x, y) != 0)
                lx = x, ly = y;
    ASSERT_GE(lx, 0);
    const int width = escalate->width;
    ClickAt(grip, lx, ly);
    CGump* outline = GetMouseCapture();
    ASSERT_NE(outline, nullptr);
    ASSERT_STREQ(outline->GetDebugName(), "resize gump");
    // The target is far to the right and far below the screen, so an ignored width and a limited
    // height both show up in the result.
    MovePointer(escalate->x + 900, 5000);
    UpdateMouseHover();
    Click(0, 0);
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    EXPECT_EQ(escalate->width, width);
    // With a screen 600 high and the window's top at 100, for example, the height would be 480.
    EXPECT_EQ(escalate->height, screenHeight - escalate->y - 20);

    // The cancel button closes the window through its command.
    ClickAt(cancel, cancel->width / 2, cancel->height / 2);
    // The window may be freed by now, so the list is searched again instead of using the old
    // pointer.
    bool open = false;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        open = open || g->IsEscalateGump();
    EXPECT_FALSE(open);
}

} // namespace
