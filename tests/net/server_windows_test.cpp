// The windows a server opens with its messages (generic gumps, tips, queries, menus, trades, profiles,
// dye pickers, error boxes, signs), sent over and over as a hostile server would: each kind keeps a
// bounded number of windows and pictures open, a window pushed out answers its server as its player's
// close does, and a message sent again under the key of an open window takes that window's place
// without an answer.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gumps/social/generic_gump.h"
#include "net/packet_manager.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/status_art.h"
#include "testkit/datakit/text_window_art.h"
#include "testkit/datakit/trade_art.h"
#include "testkit/fakeshard/wire.h"
#include "tests/gumps/character/world_scene_fixture.h"
#include "world/world_objects.h"

namespace {

using fakeshard::Wire;
using world_scene::Message;
using Messages = std::vector<Message>;

constexpr uint32_t kPartner = 0x00000321;
// Trade number i uses kOffers + i for the player's container and that plus 0x8000 for the
// partner's. With 1000 sends the first range ends at 0x400013E7, well below 0x40009000 where the
// second begins.
constexpr uint32_t kOffers = 0x40001000;
constexpr int kSends = 1000;

// The layout is a single square control, so side alone sets how many pixels the window holds.
// Varying x makes messages differ while serial and type, which identify the window, stay the same.
Message GenericGump(uint32_t serial, uint32_t type, int side, uint32_t x = 40)
{
    const std::string layout = "{ checkertrans 0 0 " + std::to_string(side) + " " + std::to_string(side) + " }";
    Wire w(0xB0, true);
    w.U32(serial).U32(type).U32(x).U32(30).U16(static_cast<uint16_t>(layout.size()));
    w.Raw(std::vector<uint8_t>(layout.begin(), layout.end())).U16(0);
    return w.Var();
}

Message Query(uint32_t serial, uint16_t id = 9)
{
    return Wire(0xAB, true).U32(serial).U16(id).U16(5).Text("Name?", 5).U8(1).U8(1).U32(20).U16(4).Text("desc", 4).Var();
}

// The first entry decides the kind of menu: a graphic of 0 gives a text menu, any other a picture
// menu. The second entry has a picture in both.
Message Menu(uint32_t serial, uint16_t firstGraphic, uint16_t id = 7)
{
    Wire w(0x7C, true);
    w.U32(serial).U16(id).U8(6).Text("Choose", 6).U8(2);
    for (int i = 0; i < 2; ++i)
        w.U16(i == 0 ? firstGraphic : datakit::demo::kIngots).U16(0).U8(4).Text("item", 4);
    return w.Var();
}

Message Tip(uint8_t type) { return Wire(0xA6, true).U8(type).U32(3).U16(5).Text("Hello", 5).Var(); }

Message Profile(uint32_t serial)
{
    return Wire(0xB8, true).U32(serial).Text("Header", 7).U16('F').U16(0).U16('P').U16(0).Var();
}

Message Dye(uint32_t serial) { return Wire(0x95).U32(serial).U16(0).U16(datakit::demo::kCrystal).Fixed(); }

Message ErrorCode(uint8_t code) { return Wire(0x53).U8(code).Fixed(); }

Message Sign(uint32_t serial)
{
    return Wire(0x8B, true).U32(serial).U16(datakit::kDemoSignArt).U16(1).Text("", 1).U16(4).Text("Shop", 4).Var();
}

// Messages go through the registered handlers, and the tests then walk the real list of top-level
// gumps. Answers land in the inherited sent_. The constructor collects the art of all window kinds
// into one gump file pair, so every kind can be drawn and its pixels counted.
class ServerWindowsTest : public world_scene::WorldSceneFixture {
protected:
    ServerWindowsTest()
        : WorldSceneFixture([](const datakit::InstallFolder& folder) {
            datakit::IdxMulPair gumps;
            datakit::AddControlArt(gumps);
            datakit::AddLoginArt(gumps);
            datakit::AddTradeArt(gumps);
            datakit::AddJournalArt(gumps);
            datakit::AddTextWindowArt(gumps);
            folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
        })
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        // The trade messages name kPartner as the other side, so a mobile with that serial stands
        // in the scene.
        scene_.AddMobile(0x190, 34, 32, 0, 4)->SetSerial(kPartner);
    }
    void TearDown() override
    {
        (void)TakeShownMessageBoxes();
        WorldSceneFixture::TearDown();
    }
    Messages Trade(uint32_t mine, const std::string& name = "Wanderer")
    {
        // The player's offer container comes first: a trade needs it in the world.
        const uint32_t player = scene_.Player()->GetSerial();
        return { Wire(0x25).U32(mine).U16(datakit::demo::kTradeContainer).U8(0).U16(1).U16(0).U16(0).U32(player).U16(0).Fixed(),
            Wire(0x6F, true).U8(0).U32(kPartner).U32(mine).U32(mine + 0x8000).U8(1).Text(name, 30).Var() };
    }
    // Handles the messages strictly in order, which a trade depends on. The converted copy is a
    // named local so that its bytes stay alive for the whole handler call. A handler must be
    // registered for each id used.
    static void Deliver(const Messages& messages)
    {
        for (const Message& message : messages) {
            const Message delivered = fakeshard::Delivered(message);
            GetMessageHandler(delivered[0])(delivered);
        }
    }
    // Counts every top-level gump, including those the scene opened itself, so tests compare
    // against a count taken before their first message.
    static size_t OpenWindows()
    {
        size_t count = 0;
        for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
            ++count;
        return count;
    }
    // The pixels the open windows hold, their controls' included.
    static size_t PictureBytes()
    {
        // The function calls itself through the captured reference, going down the tree of child
        // gumps. A pixel takes 2 bytes, so a 200 by 200 frame counts as 80,000; empty frame
        // entries count as 0.
        std::function<size_t(const CGump*)> bytes = [&](const CGump* gump) {
            size_t sum = 0;
            for (const auto& frame : gump->frames)
                sum += frame ? frame->pixels.size() * 2 : 0;
            for (const CGump* child = gump->firstChild; child; child = child->next)
                sum += bytes(child);
            return sum;
        };
        size_t sum = 0;
        for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
            sum += bytes(gump);
        return sum;
    }
    size_t SentWithId(uint8_t id) const
    {
        size_t count = 0;
        for (const Message& m : sent_)
            count += m[0] == id;
        return count;
    }
    // Closing a window may send its answer, so the list is cleared afterwards. In the other order
    // those answers would be counted in the next row.
    void CloseEverything()
    {
        CloseAllGumpsExceptView();
        sent_.clear();
    }
};

struct Row {
    const char* name;
    // Builds everything needed to open window number i. That may be several messages, as for a
    // trade, which sends its container first.
    std::function<Messages(uint32_t i)> send;
    ServerWindowKind kind;
    uint8_t answerId; // what a window pushed out sends; 0 for none
};

// Each message a thousand times, each time for a new serial: the windows, their pictures and the
// answers of those pushed out.
TEST_F(ServerWindowsTest, EachKindKeepsABoundedNumberOfWindowsOpen)
{
    // The tip, notice, error box and sign without an object send the same message each time; the
    // other rows change a serial with i.
    const Row rows[] = {
        { "generic gump", [](uint32_t i) { return Messages { GenericGump(0x100 + i, 5, 200) }; },
            ServerWindowKind::kGenericGump, 0xB1 },
        { "tip", [](uint32_t) { return Messages { Tip(0) }; }, ServerWindowKind::kTipNotice, 0 },
        { "notice", [](uint32_t) { return Messages { Tip(2) }; }, ServerWindowKind::kTipNotice, 0 },
        { "string query", [](uint32_t i) { return Messages { Query(0x100 + i) }; }, ServerWindowKind::kStringQuery,
            0xAC },
        { "picture menu", [](uint32_t i) { return Messages { Menu(0x100 + i, datakit::demo::kCrystal) }; },
            ServerWindowKind::kItemMenu, 0x7D },
        { "text menu", [](uint32_t i) { return Messages { Menu(0x100 + i, 0) }; }, ServerWindowKind::kItemMenu, 0x7D },
        { "trade", [this](uint32_t i) { return Trade(kOffers + i); }, ServerWindowKind::kTrade, 0x6F },
        { "profile of no one", [](uint32_t i) { return Messages { Profile(0x100 + i) }; }, ServerWindowKind::kProfile,
            0 },
        { "dye picker", [](uint32_t i) { return Messages { Dye(0x40000100 + i) }; }, ServerWindowKind::kDyePicker,
            0x95 },
        { "error box", [](uint32_t) { return Messages { ErrorCode(3) }; }, ServerWindowKind::kErrorBox, 0 },
        { "sign without an object", [](uint32_t) { return Messages { Sign(0) }; }, ServerWindowKind::kSign, 0 },
        { "sign of an unknown object", [](uint32_t i) { return Messages { Sign(0x40000100 + i) }; },
            ServerWindowKind::kSign, 0 },
    };
    const size_t baseWindows = OpenWindows();
    const size_t baseBytes = PictureBytes();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Deliver(row.send(0));
        ASSERT_EQ(OpenWindows(), baseWindows + 1);
        // The first window is measured alone. Later ones in the row have pictures of the same
        // size, so the total may not exceed this value times the allowed number of windows.
        const size_t oneWindow = PictureBytes() - baseBytes;
        for (uint32_t i = 1; i < kSends; ++i)
            Deliver(row.send(i));
        const size_t open = OpenWindows() - baseWindows;
        EXPECT_GE(open, 1u);
        // This is only an upper limit, because a kind can also have a picture budget that pushes
        // windows out before their number reaches the bound.
        EXPECT_LE(open, GetServerWindowBound(row.kind).windows);
        EXPECT_LE(PictureBytes() - baseBytes, GetServerWindowBound(row.kind).windows * oneWindow);
        if (row.answerId) {
            // Every window no longer open was pushed out and must have answered exactly once: with
            // 10 still open, 990 answers are expected. The check has to run before
            // CloseEverything, which clears sent_.
            EXPECT_EQ(SentWithId(row.answerId), kSends - open);
        }
        CloseEverything();
    }
}

// Large server-drawn pictures are held to a sum, whatever their number.
TEST_F(ServerWindowsTest, LargeGenericGumpsAreHeldToTheirPictureBudget)
{
    const size_t baseBytes = PictureBytes();
    constexpr int kSide = 2000;
    // One picture takes 2000 * 2000 * 2 = 8,000,000 bytes, so the twelve sent below come to
    // 96,000,000.
    constexpr size_t kOne = size_t(kSide) * kSide * 2;
    const size_t budget = GetServerWindowBound(ServerWindowKind::kGenericGump).pictureBytes;
    // With room for fewer than two pictures, the test could not tell a budget from a rule that
    // keeps a single window.
    ASSERT_GE(budget, 2 * kOne);
    for (uint32_t i = 0; i < 12; ++i)
        Deliver({ GenericGump(0x100 + i, 5, kSide) });
    const size_t bytes = PictureBytes() - baseBytes;
    EXPECT_LE(bytes, budget);
    // Windows must not be pushed out too early either: what stays open comes within one picture of
    // the budget. The twelve sends have to be enough to reach that level.
    EXPECT_GE(bytes, budget - kOne);
    // Dividing the bytes by one picture gives the number of windows still open. If 4 remained, the
    // other 8 would each have sent a 0xB1.
    EXPECT_EQ(SentWithId(0xB1), 12 - bytes / kOne);
}

// The same window asked for a thousand times: one stays, and the server hears no answer for those
// it replaced.
TEST_F(ServerWindowsTest, AWindowSentAgainUnderItsKeyTakesTheOldOnesPlace)
{
    // The serial stays fixed in each row that has one, while the generic gump changes its position
    // and the trade its partner's name. A window is therefore replaced even when the new message
    // is not identical to the old.
    const Row rows[] = {
        { "generic gump", [](uint32_t i) { return Messages { GenericGump(0x100, 5, 200, i % 300) }; },
            ServerWindowKind::kGenericGump, 0xB1 },
        { "string query", [](uint32_t) { return Messages { Query(0x100) }; }, ServerWindowKind::kStringQuery, 0xAC },
        { "picture menu", [](uint32_t) { return Messages { Menu(0x100, datakit::demo::kCrystal) }; },
            ServerWindowKind::kItemMenu, 0x7D },
        { "text menu", [](uint32_t) { return Messages { Menu(0x100, 0) }; }, ServerWindowKind::kItemMenu, 0x7D },
        { "trade", [this](uint32_t i) { return Trade(kOffers, "Trader" + std::to_string(i)); }, ServerWindowKind::kTrade,
            0x6F },
        { "error box", [](uint32_t) { return Messages { ErrorCode(3) }; }, ServerWindowKind::kErrorBox, 0 },
        { "sign of an unknown object", [](uint32_t) { return Messages { Sign(0x40000100) }; },
            ServerWindowKind::kSign, 0 },
    };
    const size_t baseWindows = OpenWindows();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (uint32_t i = 0; i < kSends; ++i)
            Deliver(row.send(i));
        EXPECT_EQ(OpenWindows(), baseWindows + 1);
        if (row.answerId) {
            // A replaced window must stay silent, since an answer under the same key could be
            // taken for one to the window now showing.
            EXPECT_EQ(SentWithId(row.answerId), 0u);
        }
        CloseEverything();
    }
    // The newest message is what shows.
    Deliver({ GenericGump(0x100, 5, 200, 10), GenericGump(0x100, 5, 200, 20) });
    // The newest window is at the head of the list. Its x of 20 comes from the second message, so
    // the window sent first, at 10, is no longer the one in front.
    ASSERT_TRUE(TopLevelGumpList()->IsGenericGump());
    EXPECT_EQ(TopLevelGumpList()->x, 20);
    // Another type under the same serial is another gump.
    Deliver({ GenericGump(0x100, 6, 200) });
    // The serial matches but the type is 6 instead of 5, so the new gump opens beside the old one
    // and two windows stand above the starting count.
    EXPECT_EQ(OpenWindows(), baseWindows + 2);
}

} // namespace
