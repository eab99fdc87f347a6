// The secure trade window and the server's dialogs (pickers, the string query and the prompts), opened
// by their messages as a server sends them and worked through the real mouse dispatch and keys: what
// each sends back, that every dialog answers exactly once however it closes, and what bad messages
// leave behind (nothing but one error line).

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "app/word_lists.h"
#include "comms/speech_entry_line.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/toggle_control.h"
#include "gumps/character/container_gump.h"
#include "gumps/character/picker_gumps.h"
#include "gumps/character/string_query_gump.h"
#include "gumps/character/trade_gump.h"
#include "net/packet_manager.h"
#include "render/art.h"
#include "render/back_buffer.h"
#include "render/spans.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/trade_art.h"
#include "testkit/fakeshard/wire.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world_scene_fixture.h"

namespace {

using fakeshard::Wire;
using world_scene::Message;
using namespace datakit::demo;

// Serials and the dialog id are fixed so that each test can look for them again in the bytes the
// client sends back.
constexpr uint32_t kPartner = 0x00000321;
constexpr uint32_t kMyOffer = 0x40000A40;
constexpr uint32_t kPartnerOffer = 0x40000A41;
constexpr uint32_t kDialog = 0x0DE10001;

// Fixture for tests that feed raw server messages to the registered handlers, drive the windows
// that open through mouse and key calls, and then read the client's answers out of sent_. Error
// lines are gathered in errors_, so a test can also check how a bad message was reported.
class TradeDialogsTest : public world_scene::WorldSceneFixture {
protected:
    TradeDialogsTest()
        : WorldSceneFixture([](const datakit::InstallFolder& folder) {
            // All three art sets go into one pair, because the pair is written once as the gump
            // files of the install folder.
            datakit::IdxMulPair gumps;
            datakit::AddControlArt(gumps);
            datakit::AddLoginArt(gumps);
            datakit::AddTradeArt(gumps);
            folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
        })
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        // The partner takes a fixed serial after it is added, so that the message builders can
        // name it without asking the scene.
        partner_ = scene_.AddMobile(0x190, 34, 32, 0, 4);
        partner_->SetSerial(kPartner);
        // Only lines whose caption contains "error" are kept; other report lines would upset the
        // tests that expect exactly one.
        SetReportLineObserver([this](const char* caption, const char* text) {
            if (std::string(caption).find("error") != std::string::npos)
                errors_.push_back(text);
        });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it is taken off before the fixture goes away. The
        // prompt state lives outside the fixture and would still be pending in the next test if it
        // were not reset.
        SetReportLineObserver(nullptr);
        GetSpeechPromptState() = {};
        WorldSceneFixture::TearDown();
    }
    // Runs the handler registered for the message's first byte directly, so its effects can be
    // checked on the next line.
    static void Deliver(const Message& message)
    {
        const Message delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    // Returns the first top-level gump for which the predicate holds, or null. The cast is
    // unchecked, so Window must be the type that the predicate stands for.
    template <typename Window> static Window* Find(bool (CGump::*kind)() const)
    {
        for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
            if ((gump->*kind)())
                return static_cast<Window*>(gump);
        return nullptr;
    }
    // Does the same by debug name, for windows looked up without a predicate. The name must belong
    // to Window, since this cast is unchecked too.
    template <typename Window> static Window* FindNamed(const std::string& name)
    {
        for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
            if (name == gump->GetDebugName())
                return static_cast<Window*>(gump);
        return nullptr;
    }
    // Puts one trade container on the player and one on the partner. This must come before
    // StartTrade, because a trade that names containers the world does not hold opens nothing.
    void OpenOffers()
    {
        const uint32_t player = scene_.Player()->GetSerial();
        Deliver(Wire(0x25).U32(kMyOffer).U16(kTradeContainer).U8(0).U16(1).U16(0).U16(0).U32(player).U16(0).Fixed());
        Deliver(
            Wire(0x25).U32(kPartnerOffer).U16(kTradeContainer).U8(0).U16(1).U16(0).U16(0).U32(kPartner).U16(0).Fixed());
    }
    // Action 0 opens the window. The defaults make a good message, so a test spoils one field by
    // passing only the arguments up to it.
    static Message StartTrade(uint32_t partner = kPartner, uint32_t mine = kMyOffer, uint32_t theirs = kPartnerOffer)
    {
        return Wire(0x6F, true).U8(0).U32(partner).U32(mine).U32(theirs).U8(1).Text("Wanderer", 30).Var();
    }
    // Action 1 closes the window and action 2 sets the switches. For action 2, a is the player's
    // container, b the state of the player's switch and c that of the partner's.
    static Message Trade(uint8_t action, uint32_t a, uint32_t b, uint32_t c)
    {
        return Wire(0x6F, true).U8(action).U32(a).U32(b).U32(c).U8(0).Var();
    }
    // The first graphic decides which window opens: a nonzero one gives the picture picker, while
    // 0 or an empty list gives the text picker. Each entry takes nine bytes: graphic 2, hue 2,
    // text length 1 and text 4.
    static Message PictureMenu(uint8_t count, uint16_t firstGraphic = kCrystal)
    {
        Wire w(0x7C, true);
        w.U32(kDialog).U16(7).U8(6).Text("Choose", 6).U8(count);
        for (int i = 0; i < count; ++i)
            w.U16(i == 0 ? firstGraphic : kIngots).U16(uint16_t(i == 0 ? kHueGreen : 0)).U8(4).Text("item", 4);
        return w.Var();
    }
    // Style 1 asks for text and style 2 for a number; cancel 0 means that Escape may not close the
    // dialog. The 9 after the dialog id comes back in the answer.
    static Message Query(uint8_t cancel, uint8_t style, uint32_t maximum)
    {
        return Wire(0xAB, true)
            .U32(kDialog)
            .U16(9)
            .U16(5)
            .Text("Name?", 5)
            .U8(cancel)
            .U8(style)
            .U32(maximum)
            .U16(4)
            .Text("desc", 4)
            .Var();
    }
public:
    // Public because the close functions in the table below call it through a TradeDialogsTest
    // reference, which a derived test class may not do with a protected member. LocalToScreen
    // changes its arguments in place, hence the copies.
    void ClickAt(CGump* gump, int lx, int ly)
    {
        int sx = lx, sy = ly;
        gump->LocalToScreen(sx, sy);
        Press(sx, sy);
        Release(sx, sy);
    }
protected:
    // The answers of one id the client sent.
    std::vector<Message> Sent(uint8_t id)
    {
        // The list is filtered but not emptied, so a test that wants only later answers clears
        // sent_ first.
        Ids();
        std::vector<Message> out;
        for (const Message& m : sent_)
            if (m[0] == id)
                out.push_back(m);
        return out;
    }

    // Not reset when a message removes the partner from the world; after that, look it up by
    // serial instead.
    CMobile* partner_ = nullptr;
    std::vector<std::string> errors_;
};

TEST_F(TradeDialogsTest, ATradeOpensAsksTheServerForEachSwitchAndClosesOnItsWord)
{
    OpenOffers();
    Deliver(StartTrade());
    auto* trade = Find<CTradeGump>(&CGump::IsTradeGump);
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->partnerName, "Wanderer");
    ASSERT_NE(trade->myArea, nullptr);
    ASSERT_NE(trade->partnerArea, nullptr);
    // The partner's mobile points back at the window, and the pointer must be null again once the
    // window has closed.
    EXPECT_EQ(partner_->m_tradeGump, trade);
    // The partner's offer shows in its area.
    Deliver(Wire(0x25).U32(0x40000A42).U16(kCrystal).U8(0).U16(1).U16(30).U16(20).U32(kPartnerOffer).U16(0).Fixed());
    EXPECT_NE(FindObjectBySerial(0x40000A42), nullptr);

    // The switch asks; it shows what the server answers.
    ClickAt(trade, 52 + 5, 29 + 5);
    // The click lands five pixels inside the switch's corner at (52, 29). In the request, byte 3
    // after the id and the two length bytes is the action, then come the player's container and
    // the wanted state, 1 for on.
    std::vector<Message> asks = Sent(0x6F);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0][3], 2);
    EXPECT_EQ(SerialAt(asks[0], 4), kMyOffer);
    EXPECT_EQ(SerialAt(asks[0], 8), 1u);
    // The click alone must not turn the switch on; only the server's action 2 does.
    EXPECT_FALSE(trade->mySwitch->IsOn());
    Deliver(Trade(2, kMyOffer, 1, 0));
    EXPECT_TRUE(trade->mySwitch->IsOn());
    EXPECT_FALSE(trade->partnerSwitch->IsOn());
    Deliver(Trade(2, kMyOffer, 1, 1));
    EXPECT_TRUE(trade->partnerSwitch->IsOn());

    // The right button asks to cancel; the window waits for the server.
    sent_.clear();
    // A point on the window away from both switches, so that the right click reaches the window
    // itself.
    int sx = 150, sy = 20;
    trade->LocalToScreen(sx, sy);
    MoveTo(sx, sy);
    HandleRightButtonDown(sx, sy);
    HandleRightButtonUp(sx, sy);
    asks = Sent(0x6F);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0][3], 1);
    EXPECT_TRUE(IsValidGump(trade));
    Deliver(Trade(1, kMyOffer, 0, 0));
    EXPECT_FALSE(IsValidGump(trade));
    EXPECT_EQ(partner_->m_tradeGump, nullptr);
}

// The window drawn over the world: each switch shows its art for what the server said of it.
TEST_F(TradeDialogsTest, BothSwitchesAreDrawnAndShowTheServersWord)
{
    // The expected picture is drawn straight from the art and compared pixel by pixel with the
    // same square of the composed screen.
    OpenOffers();
    Deliver(StartTrade());
    auto* trade = Find<CTradeGump>(&CGump::IsTradeGump);
    ASSERT_NE(trade, nullptr);
    const int side = datakit::kTradeSwitchSize;
    CreateBackBuffer(640, 480);
    // What the screen shows at a switch, and what the art looks like.
    const auto shown = [&](int lx, int ly) {
        // The buffer is first filled with 0x1234 in place of the world, then the gumps are drawn
        // over it. The art helper starts from the same value, so pixels that neither drawing
        // touches compare equal.
        const BackBufferState& buffer = BackBuffer();
        std::vector<uint16_t> world(static_cast<size_t>(buffer.width) * buffer.height, 0x1234);
        CopyScreenRectIn({ 0, 0, buffer.width, buffer.height }, world.data(), buffer.width);
        RedrawGumps({ 0, 0, buffer.width, buffer.height }, 0);
        trade->LocalToScreen(lx, ly);
        std::vector<uint16_t> out(static_cast<size_t>(side * side));
        CopyScreenRectOut({ lx, ly, lx + side, ly + side }, out.data(), side);
        return out;
    };
    const auto art = [&](int id) {
        std::vector<uint16_t> out(static_cast<size_t>(side * side), 0x1234);
        ::DrawGumpArt(SpanCopyNonZero, id, 0, 0, out.data(), side, side);
        return out;
    };
    const std::vector<uint16_t> off = art(2151), on = art(2153);
    // If both pictures were the same, the comparisons below would pass whatever the switches
    // showed.
    ASSERT_NE(off, on);
    EXPECT_EQ(shown(52, 29), off);
    EXPECT_EQ(shown(266, 160), off) << "the partner's switch is drawn";
    // Only the partner's state is set here, so a window that mixed up the two states would fail on
    // both switches.
    Deliver(Trade(2, kMyOffer, 0, 1));
    EXPECT_EQ(shown(52, 29), off);
    EXPECT_EQ(shown(266, 160), on) << "the partner's tick shows";
    Deliver(Trade(2, kMyOffer, 1, 1));
    EXPECT_EQ(shown(52, 29), on);
    EXPECT_EQ(shown(266, 160), on);
    ReleaseBackBufferBitmap();
}

TEST_F(TradeDialogsTest, APartnerLeavingTheWorldCancelsTheTradeAndClosesTheWindow)
{
    OpenOffers();
    Deliver(StartTrade());
    auto* trade = Find<CTradeGump>(&CGump::IsTradeGump);
    ASSERT_NE(trade, nullptr);
    sent_.clear();
    // The partner is removed from the world. Unlike the right button, which waits for the server,
    // this closes the window at once and the client sends the cancel itself.
    Deliver(Wire(0x1D).U32(kPartner).Fixed());
    EXPECT_EQ(FindObjectBySerial(kPartner), nullptr);
    EXPECT_FALSE(IsValidGump(trade));
    EXPECT_EQ(Find<CTradeGump>(&CGump::IsTradeGump), nullptr);
    const std::vector<Message> asks = Sent(0x6F);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0][3], 1);
    EXPECT_EQ(SerialAt(asks[0], 4), kMyOffer);
    // The player's own offer container is untouched and forgets the closed window.
    auto* mine = dynamic_cast<CContainerItem*>(FindObjectBySerial(kMyOffer));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->m_openGump, nullptr);
}

TEST_F(TradeDialogsTest, TradesFromIgnoredOrUnknownPartnersOrContainersOpenNothing)
{
    OpenOffers();
    // An ignored partner is answered with a cancel for the player's container.
    const WordLists saved = GetWordLists();
    // The ignore list is global, so it is saved before and put back before the bad messages;
    // otherwise those would be refused for the ignored partner and not for their own fault.
    AddIgnoreEntry("Wanderer", kPartner);
    Deliver(StartTrade());
    EXPECT_EQ(Find<CTradeGump>(&CGump::IsTradeGump), nullptr);
    std::vector<Message> asks = Sent(0x6F);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0][3], 1);
    EXPECT_EQ(SerialAt(asks[0], 4), kMyOffer);
    GetWordLists() = saved;
    sent_.clear();

    const Message bad[] = {
        StartTrade(0x00000999), // no such partner
        StartTrade(kPartner, 0x40009999, 0x40009998), // containers that do not exist
        StartTrade(kPartner, kPartner, kPartnerOffer), // a mobile is not an offer container
        Wire(0x6F, true).U8(0).U32(kPartner).U32(kMyOffer).Var(), // cut short
    };
    // Each message leaves one error line and no window, and none of them is answered, unlike the
    // trade of the ignored partner.
    for (const Message& m : bad) {
        errors_.clear();
        Deliver(m);
        EXPECT_EQ(Find<CTradeGump>(&CGump::IsTradeGump), nullptr);
        EXPECT_EQ(errors_.size(), 1u);
    }
    EXPECT_TRUE(Sent(0x6F).empty());
    // Updates and closes for windows that are not there do nothing.
    Deliver(Trade(2, kMyOffer, 1, 1));
    Deliver(Trade(1, 0x40009999, 0, 0));
    // Action 7 is none of the known ones. No check follows these three messages; the handlers only
    // have to return.
    Deliver(Trade(7, kMyOffer, 0, 0));
}

TEST_F(TradeDialogsTest, ThePicturePickerAnswersTheDoubleClickedEntry)
{
    Deliver(PictureMenu(3));
    auto* picker = FindNamed<CObjPickerGump>("objpicker gump");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->x, 0);
    EXPECT_EQ(picker->entryCount, 3);
    // One slide to the right, run to its end.
    picker->ScrollObjPickerRight();
    // The frame limit makes a slide that never ends fail the next check instead of hanging the
    // test.
    for (int frame = 0; frame < 100 && picker->sliding; ++frame)
        picker->Update();
    EXPECT_EQ(picker->firstVisible, 1);
    // The first visible entry is entry 2 of the list.
    int sx = 42, sy = 69;
    picker->LocalToScreen(sx, sy);
    // Two presses and releases at one point, with no time passed between them, make the double
    // click.
    Press(sx, sy);
    Release(sx, sy);
    Press(sx, sy);
    Release(sx, sy);
    EXPECT_FALSE(IsValidGump(picker));
    const std::vector<Message> answers = Sent(0x7D);
    ASSERT_EQ(answers.size(), 1u);
    // This answer has a fixed length and so no length bytes: dialog id at 1, the menu's 7 at 5,
    // the choice at 7 and its graphic at 9. Choices count from 1, so firstVisible 1 gives choice
    // 2, whose graphic is kIngots; 0 is kept for cancel.
    EXPECT_EQ(SerialAt(answers[0], 1), kDialog);
    EXPECT_EQ(WordAt(answers[0], 5), 7);
    EXPECT_EQ(WordAt(answers[0], 7), 2);
    EXPECT_EQ(WordAt(answers[0], 9), kIngots);
}

// A pointer that slips a pixel during the second press moves the window with it and still chooses.
TEST_F(TradeDialogsTest, ThePicturePickerTakesADoubleClickWhoseSecondPressSlipsAPixel)
{
    Deliver(PictureMenu(3));
    auto* picker = FindNamed<CObjPickerGump>("objpicker gump");
    ASSERT_NE(picker, nullptr);
    int sx = 42, sy = 69;
    picker->LocalToScreen(sx, sy);
    Press(sx, sy);
    Release(sx, sy);
    Press(sx, sy);
    MoveTo(sx + 1, sy);
    // The held press moves the window only when a tick runs, so the move by one pixel shows after
    // it.
    Tick(10);
    EXPECT_EQ(picker->x, 1) << "the window follows the held press";
    Release(sx + 1, sy);
    EXPECT_FALSE(IsValidGump(picker));
    const std::vector<Message> answers = Sent(0x7D);
    ASSERT_EQ(answers.size(), 1u);
    // Nothing was scrolled here, so the entry under the pointer is the first.
    EXPECT_EQ(WordAt(answers[0], 7), 1);
}

// Every dialog answers exactly once, however it closes: a table of the ways.
TEST_F(TradeDialogsTest, EveryDialogAnswersExactlyOnceHoweverItCloses)
{
    // Each row opens one dialog from its message, closes it in one way and names the single answer
    // expected.
    struct Case {
        const char* name;
        Message open;
        uint8_t answerId;
        std::function<void(TradeDialogsTest&, CGump*)> close;
        int index; // 0x7D: the index answered; 0xAC: 1 accepted, 0 cancelled
    };
    const auto rightClick = [](TradeDialogsTest& t, CGump* gump) {
        int sx = 30, sy = 10;
        gump->LocalToScreen(sx, sy);
        t.MoveTo(sx, sy);
        HandleRightButtonDown(sx, sy);
        HandleRightButtonUp(sx, sy);
    };
    // Closing everything must answer even a query that refuses Escape, which is why its row below
    // uses cancel 0.
    const auto closeAll = [](TradeDialogsTest&, CGump*) { CloseAllClosableGumps(); };
    // Deleting the window directly leaves only its destruction to send the answer.
    const auto deleted = [](TradeDialogsTest&, CGump* gump) { delete gump; };
    const Message textMenu = PictureMenu(3, 0);
    const Case cases[] = {
        { "pictures: right button", PictureMenu(3), 0x7D, rightClick, 0 },
        { "pictures: close all", PictureMenu(3), 0x7D, closeAll, 0 },
        { "texts: right button", textMenu, 0x7D, rightClick, 0 },
        { "texts: close all", textMenu, 0x7D, closeAll, 0 },
        { "texts: deleted", textMenu, 0x7D, deleted, 0 },
        { "texts: the second switch, then OK", textMenu, 0x7D,
            [](TradeDialogsTest& t, CGump* gump) {
                auto* picker = static_cast<CStringPickerGump*>(gump);
                // Index 1 in the toggles is the second switch, and the answer counts from 1, so
                // the row expects 2.
                CGump* second = picker->toggles[1];
                t.ClickAt(second, 4, 4);
                t.ClickAt(picker, 170, picker->height - 40);
            },
            2 },
        { "texts: cancel button", textMenu, 0x7D,
            [](TradeDialogsTest& t, CGump* gump) { t.ClickAt(gump, 50, gump->height - 40); }, 0 },
        { "query: accept button", Query(1, 1, 20), 0xAC,
            [](TradeDialogsTest& t, CGump* gump) { t.ClickAt(gump, 127, 195); }, 1 },
        { "query: cancel button", Query(1, 1, 20), 0xAC,
            [](TradeDialogsTest& t, CGump* gump) { t.ClickAt(gump, 214, 195); }, 0 },
        { "query: Escape", Query(1, 1, 20), 0xAC,
            [](TradeDialogsTest&, CGump* gump) { static_cast<CStringqueryGump*>(gump)->entry->OnKey(27); }, 0 },
        { "query: close all", Query(0, 1, 20), 0xAC, closeAll, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent_.clear();
        Deliver(c.open);
        // The scene has no other top-level gump, so the head of the list is the dialog just
        // opened.
        CGump* dialog = TopLevelGumpList();
        ASSERT_NE(dialog, nullptr);
        c.close(*this, dialog);
        EXPECT_FALSE(IsValidGump(dialog));
        const std::vector<Message> answers = Sent(c.answerId);
        ASSERT_EQ(answers.size(), 1u);
        // The choice is a word at 7 in a 0x7D. A 0xAC has two length bytes, so after id, length,
        // dialog id and the echoed word (1 + 2 + 4 + 2) its verdict is byte 9.
        if (c.answerId == 0x7D) {
            EXPECT_EQ(WordAt(answers[0], 7), c.index);
        } else {
            EXPECT_EQ(answers[0][9], c.index);
        }
        // A modal pointer left behind would still name the closed dialog.
        EXPECT_EQ(ModalGump(), nullptr);
    }
}

TEST_F(TradeDialogsTest, TheTextPickerIsModalAndWantsAChoice)
{
    // A menu without entries opens the text picker, where nothing can be chosen, so accepting
    // neither closes it nor sends anything. Deleting it then sends the one answer.
    Deliver(PictureMenu(0));
    auto* picker = FindNamed<CStringPickerGump>("stringpicker gump");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(ModalGump(), picker);
    picker->AcceptStringPicker();
    EXPECT_TRUE(IsValidGump(picker));
    EXPECT_TRUE(Sent(0x7D).empty());
    delete picker;
    ASSERT_EQ(Sent(0x7D).size(), 1u);

    // The graphics are echoed although the first is 0; one switch at a time.
    sent_.clear();
    Deliver(PictureMenu(3, 0));
    picker = FindNamed<CStringPickerGump>("stringpicker gump");
    ASSERT_NE(picker, nullptr);
    auto* first = static_cast<CToggleControl*>(picker->toggles[0]);
    auto* third = static_cast<CToggleControl*>(picker->toggles[2]);
    ClickAt(first, 4, 4);
    // This click must turn the first switch off. The third switch's own state is checked only
    // after it is clicked again.
    ClickAt(third, 4, 4);
    EXPECT_FALSE(first->IsOn());
    ClickAt(third, 4, 4);
    EXPECT_TRUE(third->IsOn());
    picker->AcceptStringPicker();
    const std::vector<Message> answers = Sent(0x7D);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(WordAt(answers[0], 7), 3);
    EXPECT_EQ(WordAt(answers[0], 9), kIngots);
}

TEST_F(TradeDialogsTest, TheQueryAnswersItsNumberAndKeepsToItsLimits)
{
    Deliver(Query(0, 2, 99999));
    auto* query = FindNamed<CStringqueryGump>("Stringquery gump");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(ModalGump(), query);
    ASSERT_NE(query->entry, nullptr);
    // Without cancel Escape does nothing.
    query->entry->OnKey(27);
    EXPECT_TRUE(IsValidGump(query));
    for (char c : std::string("1234"))
        query->entry->OnKey(c);
    // 13 is Return, which accepts the entry as the accept button does.
    query->entry->OnKey(13);
    EXPECT_FALSE(IsValidGump(query));
    const std::vector<Message> answers = Sent(0xAC);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][9], 1);
    // The length counts the closing zero: four digits and the zero make 5. The expected string is
    // built with an explicit length, since the zero would otherwise be dropped.
    EXPECT_EQ(WordAt(answers[0], 10), 5);
    EXPECT_EQ(std::string(answers[0].begin() + 12, answers[0].end()), std::string("1234\0", 5));

    // A text limit past what the entry holds is cut to it.
    Deliver(Query(1, 1, 0xFFFFFFFF));
    query = FindNamed<CStringqueryGump>("Stringquery gump");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->entry->GetMaximum(), CInputControl::kCapacity);
    delete query;
}

// A dialog the server sent cut short cannot be shown, but its server waits for the answer: it hears a
// cancel. One whose style or limit is out of range opens with what the window can take.
TEST_F(TradeDialogsTest, DialogsCutShortAreAnsweredAsCancelledOddOnesOpen)
{
    // Drops bytes from the end and writes the new size into the two length bytes, high byte first.
    // The message then agrees with its own length and only its contents stop early.
    const auto cut = [](Message m, size_t bytes) {
        m.resize(m.size() - bytes);
        m[1] = static_cast<uint8_t>(m.size() >> 8);
        m[2] = static_cast<uint8_t>(m.size());
        return m;
    };
    struct Case {
        const char* name;
        Message message;
        uint8_t answerId;
    };
    // Cutting 3 bytes breaks the last entry's text. Cutting 3 * 9 + 1 = 28 takes all three entries
    // and the count byte. Cutting 6 from the query takes its description together with that text's
    // length word.
    const Case cut_short[] = {
        { "menu", cut(PictureMenu(3), 3), 0x7D },
        { "menu cut before its count", cut(PictureMenu(3), 3 * 9 + 1), 0x7D },
        { "query", cut(Query(1, 1, 20), 6), 0xAC },
    };
    for (const Case& c : cut_short) {
        SCOPED_TRACE(c.name);
        sent_.clear();
        errors_.clear();
        Deliver(c.message);
        EXPECT_EQ(TopLevelGumpList(), nullptr);
        EXPECT_EQ(errors_.size(), 1u);
        const std::vector<Message> answers = Sent(c.answerId);
        ASSERT_EQ(answers.size(), 1u);
        if (c.answerId == 0x7D) {
            // The cancel repeats the dialog id and the word after it, both of which come before
            // the cut.
            EXPECT_EQ(SerialAt(answers[0], 1), kDialog);
            EXPECT_EQ(WordAt(answers[0], 5), 7);
            EXPECT_EQ(WordAt(answers[0], 7), 0);
        } else {
            EXPECT_EQ(SerialAt(answers[0], 3), kDialog);
            EXPECT_EQ(WordAt(answers[0], 7), 9);
            EXPECT_EQ(answers[0][9], 0);
        }
    }
    // Too short to name the dialog: nothing to answer.
    sent_.clear();
    // One byte is left where the word after the dialog id should be, and the menu below has none,
    // so neither holds the pair that an answer must repeat.
    Deliver(Wire(0xAB, true).U32(kDialog).U8(0).Var());
    Deliver(Wire(0x7C, true).U32(kDialog).Var());
    EXPECT_EQ(TopLevelGumpList(), nullptr);
    EXPECT_TRUE(sent_.empty());

    // A number limit past the signed range is the largest the entry takes; an unknown style has no entry.
    Deliver(Query(1, 2, 0xFFFFFFF6));
    // Read as a signed number, 0xFFFFFFF6 would be -10, a limit below zero; the entry must hold
    // INT32_MAX instead.
    auto* query = FindNamed<CStringqueryGump>("Stringquery gump");
    ASSERT_NE(query, nullptr);
    ASSERT_NE(query->entry, nullptr);
    EXPECT_EQ(query->entry->GetMaximum(), INT32_MAX);
    delete query;
    Deliver(Query(1, 7, 20));
    query = FindNamed<CStringqueryGump>("Stringquery gump");
    ASSERT_NE(query, nullptr);
    // With no entry to type in, the window still opens and still takes the modal place.
    EXPECT_EQ(query->entry, nullptr);
    EXPECT_EQ(ModalGump(), query);
}

TEST_F(TradeDialogsTest, BadDialogMessagesOpenNothingWithOneErrorLine)
{
    // The name message holds 3 bytes of its 30, the first prompt ends after one of its three
    // numbers, and the second has its numbers but no language or text.
    const Message cases[] = {
        Wire(0x98, true).U32(kPartner).Text("Wan", 3).Var(),
        Wire(0x9A, true).U32(1).Var(),
        Wire(0xC2, true).U32(1).U32(2).U32(3).Var(),
    };
    for (const Message& m : cases) {
        SCOPED_TRACE(std::to_string(m[0]));
        errors_.clear();
        Deliver(m);
        EXPECT_EQ(TopLevelGumpList(), nullptr);
        EXPECT_EQ(errors_.size(), 1u);
        EXPECT_FALSE(GetSpeechPromptState().pending);
    }
    // These messages are not answered with a cancel as the cut dialogs are. sent_ is never cleared
    // in this test, so the check covers all three.
    EXPECT_TRUE(sent_.empty());
}

TEST_F(TradeDialogsTest, PromptsWaitForTheSpeechLinesAnswer)
{
    Deliver(Wire(0x9A, true).U32(0x1234).U32(77).U32(0).Text("Say it", 7).Var());
    EXPECT_TRUE(GetSpeechPromptState().pending);
    EXPECT_FALSE(GetSpeechPromptState().unicode);
    EXPECT_EQ(GetSpeechPromptState().serial, 0x1234u);
    EXPECT_EQ(GetSpeechPromptState().promptId, 77u);
    // Reset between the two prompts, so that the checks after the second cannot pass on what the
    // first left behind.
    GetSpeechPromptState() = {};
    // The text is one whole two-byte character followed by a single byte; the odd byte at the end
    // must not keep the prompt from waiting.
    Deliver(Wire(0xC2, true).U32(0x1235).U32(78).U32(0).Text("ENU", 4).U16(0x0041).U8(0x42).Var());
    EXPECT_TRUE(GetSpeechPromptState().pending);
    EXPECT_TRUE(GetSpeechPromptState().unicode);
    EXPECT_EQ(GetSpeechPromptState().promptId, 78u);
}

TEST_F(TradeDialogsTest, AMobilesNameFillsTheFieldThatWaitsForIt)
{
    CInputControl* field = CInputControl::CInputControlSized(0, 0, 100, 16, 0, 30, 1, 902, true, false, false);
    field->AddToParent(nullptr);
    // The name handler writes into whichever field this global points at, then clears it, so a
    // later name cannot reach a field that is gone.
    TargetingInputControl() = field;
    // A name field of 30 bytes without its end.
    Deliver(Wire(0x98, true).U32(kPartner).Text(std::string(30, 'W'), 30).Var());
    // The name fills its 30 bytes with no closing zero, so the reader must stop at the field's
    // size: all 30 letters arrive and nothing after them.
    EXPECT_EQ(field->GetText(), std::string(30, 'W'));
    EXPECT_EQ(TargetingInputControl(), nullptr);
    delete field;
}

} // namespace
