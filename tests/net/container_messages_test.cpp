// The container and drag handlers: windows opened through the window hooks, single objects and
// whole contents put into containers, and the lifted item given back or kept gone.

#include <array>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/report.h"
#include "comms/system_messages.h"
#include "gump/drag_gump.h"
#include "gump/gump.h"
#include "net/container_messages.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/item_queries.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Delivered;
using fakeshard::Wire;

constexpr int kBag = 3701;
constexpr int kCoins = 3821;
// Both serials lie in the item range, from 0x40000000 up. Mobiles have low serials, such as the
// player's 0x1000.
constexpr uint32_t kBagA = 0x40000010;
constexpr uint32_t kBagB = 0x40000011;

// The fields of one contained object after its id (0x25's layout from byte 1).
Wire& Record(Wire& w, uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t x, uint16_t y, uint32_t container)
{
    // One record takes 19 bytes: 4 + 2 + 1 + 2 + 2 + 2 + 4 + 2. The closing zero word is the hue;
    // the lift test sends 0x21 in that place and reads it back as m_hue.
    return w.U32(serial).U16(graphic).U8(0).U16(amount).U16(x).U16(y).U32(container).U16(0);
}

// Puts a player and two bags on neighbouring tiles and catches what the client sends and prints.
// The tests hand in server messages through the handler table and then look at the world, the gump
// list and the drag record, which are all global, so TearDown has to bring them back to a known
// state.
class ContainerMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        ResetObjectUpdatesForTest();
        // The flags are set before any object is made from these graphics. The static_casts below
        // are valid only if the factory returns a CContainerItem for kBag.
        env_.Tile(kBag).flags = kTileFlagContainer;
        env_.Tile(kCoins).flags = kTileFlagStackable;
        player_ = new CPlayerMobile(0x1000, 400, 0);
        player_->PlaceAt(100, 100, 0);
        bagA_ = static_cast<CContainerItem*>(CreateServerObject(kBagA, kBag, 0));
        bagA_->PlaceAt(101, 100, 0);
        bagB_ = static_cast<CContainerItem*>(CreateServerObject(kBagB, kBag, 0));
        bagB_->PlaceAt(100, 101, 0);
        // The sinks capture this, so TearDown has to take them out before the fixture dies.
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetSystemMessageSink([this](int, int, const std::string& text) { lines_.push_back(text); });
    }
    void TearDown() override
    {
        // Windows go first, while the objects they point to through ownerObject still exist.
        CloseAllGumpsExceptView();
        SetGameMessageSink(nullptr);
        SetSystemMessageSink(nullptr);
        // Some tests put lambdas into the window hooks that refer to their own locals, which are
        // gone by now. The wiring is therefore installed again before the world objects are
        // destroyed.
        InstallClientWiring();
        ResetObjectUpdatesForTest();
        worldkit::DestroyAllWorldObjects();
    }
    // Takes the same way in as real traffic: the first byte is the message id and selects the
    // handler.
    static void Deliver(const Bytes& message)
    {
        const Bytes delivered = Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    // The count is taken from the list, so it agrees with the records here. Tests that need a
    // wrong count or length patch the finished bytes: the length is in bytes 1 and 2, the count in
    // bytes 3 and 4, and the records start at byte 5.
    static Bytes Contents(std::initializer_list<std::array<uint32_t, 3>> records)
    {
        Wire w(0x3C, true);
        w.U16(static_cast<uint16_t>(records.size()));
        for (const auto& r : records)
            Record(w, r[0], kCoins, 1, 10, 20, r[1]);
        return w.Var();
    }

    worldkit::WorldEnvironment env_;
    // These pointers do not own anything. The world objects are freed by DestroyAllWorldObjects in
    // TearDown, so a test that destroys one itself must not use its pointer afterwards.
    CPlayerMobile* player_ = nullptr;
    CContainerItem* bagA_ = nullptr;
    CContainerItem* bagB_ = nullptr;
    std::vector<Bytes> sent_;
    std::vector<std::string> lines_;
};

TEST_F(ContainerMessagesTest, OpeningAContainerMakesItsWindowOnce)
{
    Deliver(Wire(0x24).U32(kBagA).U16(0x3C).Fixed());
    CGump* window = FindGumpForObject(bagA_);
    ASSERT_NE(window, nullptr);
    // The same message again has to find the window through its owner and must not add a second
    // one.
    Deliver(Wire(0x24).U32(kBagA).U16(0x3C).Fixed());
    int windows = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        windows += g->ownerObject == bagA_;
    EXPECT_EQ(windows, 1);
    // A serial nobody carries opens nothing, nor does a spellbook art for it.
    Deliver(Wire(0x24).U32(0x40000099).U16(0x3C).Fixed());
    Deliver(Wire(0x24).U32(0x40000099).U16(0xFFFF).Fixed());
    int all = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        ++all;
    // The one window left is that of bag A, so neither message with the unknown serial added a
    // window of any kind, not even one without an owner.
    EXPECT_EQ(all, 1);
}

TEST_F(ContainerMessagesTest, ARepeatedStatusRequestBringsBackTheOneBar)
{
    // Collects the bars anew at each call, so the checks see the list as it stands after the
    // latest message.
    const auto bars = [] {
        std::vector<CGump*> out;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (g->IsStatusGump())
                out.push_back(g);
        return out;
    };
    // The value 8, in the place where a container's window art would be, leads to a status bar for
    // the mobile with this serial.
    Deliver(Wire(0x24).U32(player_->GetSerial()).U16(8).Fixed());
    ASSERT_EQ(bars().size(), 1u);
    CGump* bar = bars()[0];
    // Hidden and pushed off the screen, the bar comes back visible and whole on the screen.
    bar->visible = false;
    bar->x = -500;
    Deliver(Wire(0x24).U32(player_->GetSerial()).U16(8).Fixed());
    // Compares the pointer as well as the count: the existing bar has to be reused, not replaced
    // by an equal one.
    ASSERT_EQ(bars(), std::vector<CGump*> { bar });
    EXPECT_TRUE(bar->visible);
    EXPECT_GE(bar->x, 0);
}

TEST_F(ContainerMessagesTest, TheRadarOpensWithSerialOneAndClosesWithSerialZero)
{
    int deleted = 0;
    std::vector<int> made;
    WorldWindowHooks& hooks = GetWorldWindowHooks();
    // Both hooks are replaced by recorders, so no real radar is built. The create hook returns
    // null, which the handler has to accept as "no window made".
    hooks.deleteRadarGump = [&] { ++deleted; };
    hooks.createGumpByArtId = [&](CWorldObject*, int artId, bool) -> CGump* {
        made.push_back(artId);
        return nullptr;
    };
    Deliver(Wire(0x24).U32(1).U16(5010).Fixed());
    Deliver(Wire(0x24).U32(0).U16(5010).Fixed());
    // Two messages but one creation: serial 0 goes to the delete hook alone, and serial 1 does not
    // delete first.
    EXPECT_EQ(made, (std::vector<int> { 5010 }));
    EXPECT_EQ(deleted, 1);
}

TEST_F(ContainerMessagesTest, ContentsEmptyTheFirstContainerAndRedrawTheLast)
{
    // A single object is added without emptying its container. These coins, and the ones put into
    // bag B below, mark what each bag held before the contents message.
    Deliver(Wire(0x25).U32(0x40000020).U16(kCoins).U8(0).U16(5).U16(1).U16(2).U32(kBagA).U16(0).Fixed());
    ASSERT_NE(FindObjectBySerial(0x40000020), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000020)->m_parent, bagA_);
    Deliver(Wire(0x25).U32(0x40000021).U16(kCoins).U8(0).U16(5).U16(1).U16(2).U32(kBagB).U16(0).Fixed());

    // Count 0 changes nothing.
    Deliver(Contents({}));
    EXPECT_EQ(CountContents(bagA_), 1);

    std::vector<CContainerItem*> redrawn;
    // Records the calls in order, so that both a redraw of the wrong bag and a second redraw of
    // the right one would show.
    GetWorldWindowHooks().redrawContainerWindow = [&](CContainerItem* c) { redrawn.push_back(c); };
    CGump window;
    // Both bags get an open window, so bag A is missing from the redraw list because of its place
    // in the message and not for want of a window.
    bagA_->m_openGump = &window;
    bagB_->m_openGump = &window;
    Deliver(Contents({ { 0x40000030, kBagA, 0 }, { 0x40000031, kBagB, 0 } }));
    // A lost its old coins; B kept its coins and gained one.
    EXPECT_EQ(FindObjectBySerial(0x40000020), nullptr);
    // Bag A is named by the first record, so it was emptied before 0x40000030 went in: one object,
    // not two.
    EXPECT_EQ(CountContents(bagA_), 1);
    // Bag B comes later in the message and is not emptied: 0x40000021 stays and 0x40000031 joins
    // it.
    EXPECT_EQ(CountContents(bagB_), 2);
    EXPECT_EQ(redrawn, (std::vector<CContainerItem*> { bagB_ }));
    // The batch has to be closed when the handler returns; otherwise later changes would still
    // count as part of it.
    EXPECT_FALSE(IsContainerBatchActive());
    // The window is a local of this test, so the bags must let go of it before it is destroyed and
    // before TearDown destroys them.
    bagA_->m_openGump = nullptr;
    bagB_->m_openGump = nullptr;

    // A count past the message applies only the whole records.
    Bytes cut = Contents({ { 0x40000040, kBagA, 0 }, { 0x40000041, kBagA, 0 } });
    // Two records make 5 + 2 * 19 = 43 bytes. Without the last 5, 38 remain, and the second record
    // has 14 of its 19 bytes.
    cut.resize(cut.size() - 5);
    // The length field is rewritten, high byte first, to match the shortened message. The count
    // still says 2, so the count is the only field that is wrong.
    cut[1] = uint8_t(cut.size() >> 8);
    cut[2] = uint8_t(cut.size());
    Deliver(cut);
    EXPECT_NE(FindObjectBySerial(0x40000040), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000041), nullptr);
}

TEST_F(ContainerMessagesTest, RecordsThatCannotGoInAreRefusedWithOneErrorLinePerMessage)
{
    // Bag B, made again in bag A: a record of bag A for bag B would destroy its own container.
    Deliver(Wire(0x25).U32(kBagB).U16(kBag).U8(0).U16(1).U16(1).U16(2).U32(kBagA).U16(0).Fixed());
    // Looked up again because the bag was made anew, so bagB_ can no longer be relied on to point
    // at the live object.
    CDynamicItem* bagB = FindObjectBySerial(kBagB);
    ASSERT_NE(bagB, nullptr);
    ASSERT_EQ(bagB->m_parent, bagA_);
    std::vector<std::string> errors;
    // Keeps the error lines only; reports with another caption do not count towards the one line
    // per message.
    SetReportLineObserver([&](const char* caption, const char* text) {
        if (std::string(caption) == "error: ")
            errors.push_back(text);
    });
    // Four of the five are refused: bag A twice, since bag B lies inside it, the player, and bag B
    // into itself. Only 0x40000050 can go in. It stands between the refusals to show that a
    // refusal does not end the message.
    Bytes refusals = Contents({ { kBagA, kBagB, 0 }, { 0x1000, kBagB, 0 }, { 0x40000050, kBagB, 0 },
        { kBagA, kBagB, 0 }, { kBagB, kBagB, 0 } });
    Bytes cut = refusals;
    cut[3] = 0;
    // The count becomes 0x0028 = 40 while five records are present. Both findings have to share
    // one line.
    cut[4] = 40; // announces forty
    struct Case {
        const char* name;
        Bytes message;
        const char* says;
    };
    const Case cases[] = {
        { "one item", Wire(0x25).U32(0x1000).U16(kCoins).U8(0).U16(1).U16(1).U16(2).U32(kBagA).U16(0).Fixed(),
            "0x00001000 refused for container 0x40000010, as it is the player" },
        { "contents", refusals, "4 records refused, the first (0x40000010 for container 0x40000011)" },
        { "contents past their count", cut, "40 records announced, 5 in the message; 4 records refused" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        Deliver(c.message);
        // Exactly one line, however many records were refused.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        // What was refused stayed where it was; what could go in went in.
        EXPECT_EQ(FindObjectBySerial(kBagA), bagA_);
        EXPECT_EQ(FindObjectBySerial(kBagB), bagB);
        EXPECT_EQ(bagB->m_parent, bagA_);
        EXPECT_EQ(FindObjectBySerial(0x1000), player_);
    }
    // The observer refers to the local errors vector, so it is taken out before that vector goes.
    SetReportLineObserver(nullptr);
    ASSERT_NE(FindObjectBySerial(0x40000050), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000050)->m_parent, bagB);
}

TEST_F(ContainerMessagesTest, ARefusedLiftGivesTheItemBackWhereItWas)
{
    struct Case {
        const char* name;
        int reason;
        const char* line; // null: no message
        bool restored;
    } cases[] = {
        { "can not", 0, "You can not pick that up.", true },
        { "too far", 1, "That is too far away.", true },
        { "out of sight", 2, "That is out of sight.", true },
        { "not yours", 3, "That item does not belong to you.  You'll have to steal it.", true },
        { "already holding", 4, "You are already holding an item.", true },
        { "gone for good", 5, nullptr, false },
        { "other reasons", 9, nullptr, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines_.clear();
        // Position, hue and amount all differ from zero, so a field lost on the way through the
        // drag record would show when the item comes back.
        Deliver(Wire(0x25).U32(0x40000050).U16(kCoins).U8(0).U16(7).U16(30).U16(40).U32(kBagA).U16(0x21).Fixed());
        PickUpWorldItem(FindObjectBySerial(0x40000050), 7);
        // The lift takes the object out of the world at once. A restored item is therefore made
        // again from the drag record, not merely moved back.
        ASSERT_EQ(FindObjectBySerial(0x40000050), nullptr);
        ASSERT_NE(GetDragGump(), nullptr);
        Deliver(Wire(0x27).U8(static_cast<uint8_t>(c.reason)).Fixed());
        CDynamicItem* back = FindObjectBySerial(0x40000050);
        // Of the reasons tried, only 5 keeps the item gone. Reason 9 restores it without printing
        // a line.
        EXPECT_EQ(back != nullptr, c.restored);
        if (back) {
            EXPECT_EQ(back->m_parent, bagA_);
            EXPECT_EQ(back->m_x, 30);
            EXPECT_EQ(back->m_y, 40);
            EXPECT_EQ(back->m_hue, 0x21);
            EXPECT_EQ(back->m_amount, 7);
            // Clears the serial for the next case, which creates the same object again.
            back->Destroy();
        }
        // The hand is emptied for every reason, also when the item does not come back.
        EXPECT_EQ(GetDragGump(), nullptr);
        EXPECT_FALSE(GetDragRecord().dragging);
        EXPECT_EQ(lines_, c.line ? std::vector<std::string> { c.line } : std::vector<std::string> {});
    }
}

TEST_F(ContainerMessagesTest, ARefusalAfterTheDropGivesTheItemBackUntilTheServerHasAnswered)
{
    struct Case {
        const char* name;
        Bytes answer; // the server's answer between the drop and the refusal; empty: none
        bool restored;
    } cases[] = {
        { "no answer yet", {}, true },
        { "the drop accepted", Wire(0x29).Fixed(), false },
        { "the drag cancelled", Wire(0x28).U16(1).U16(2).Fixed(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deliver(Wire(0x25).U32(0x40000080).U16(kCoins).U8(0).U16(3).U16(30).U16(40).U32(kBagA).U16(0).Fixed());
        PickUpWorldItem(FindObjectBySerial(0x40000080), 3);
        CDragGump* drag = GetDragGump();
        ASSERT_NE(drag, nullptr);
        // Forgets whatever the lift sent, so that the count below covers the drop alone.
        sent_.clear();
        // Into the other bag: the drop goes out and the picture leaves the hand at once.
        ASSERT_TRUE(drag->DropOnObject(bagB_));
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_[0][0], 0x08);
        EXPECT_EQ(GetDragGump(), nullptr);
        EXPECT_FALSE(GetDragRecord().dragging); // the next item can be lifted meanwhile
        if (!c.answer.empty())
            Deliver(c.answer);
        // The refusal comes after the drop. It can restore the item only while the record still
        // awaits an answer; 0x29 or 0x28 settles it first, and then the refusal makes nothing.
        Deliver(Wire(0x27).U8(0).Fixed());
        CDynamicItem* back = FindObjectBySerial(0x40000080);
        EXPECT_EQ(back != nullptr, c.restored);
        if (back) {
            // The item returns to the bag it was lifted from, although the drop named the other
            // one.
            EXPECT_EQ(back->m_parent, bagA_);
            EXPECT_EQ(back->m_amount, 3);
            back->Destroy();
        }
        // After the refusal nothing is pending in any of the cases, so a second refusal would have
        // nothing to give back.
        EXPECT_FALSE(GetDragRecord().awaitingAnswer);
    }
}

TEST_F(ContainerMessagesTest, ALiftFromTheGroundOrABodyReturnsThere)
{
    CDynamicItem* ground = CreateServerObject(0x40000060, kCoins, 0);
    ground->m_amount = 1;
    // A height other than 0 shows that z is kept through the lift as well as x and y.
    ground->PlaceAt(101, 101, 3);
    PickUpWorldItem(ground, 0);
    Deliver(Wire(0x27).U8(0).Fixed());
    CDynamicItem* back = FindObjectBySerial(0x40000060);
    ASSERT_NE(back, nullptr);
    // No parent and not off the world: the item lies on the ground again.
    EXPECT_EQ(back->m_parent, nullptr);
    EXPECT_EQ(back->m_z, 3);
    EXPECT_FALSE(back->IsOffWorld());

    CDynamicItem* hat = CreateServerObject(0x40000061, 5444, 0, true);
    hat->AttachToLayer(player_, 6);
    PickUpWorldItem(hat, 0);
    // The lift frees the layer at once, so finding the hat there later proves that the refusal put
    // it back on.
    EXPECT_EQ(player_->GetLayer(6), nullptr);
    Deliver(Wire(0x27).U8(1).Fixed());
    ASSERT_NE(player_->GetLayer(6), nullptr);
    EXPECT_EQ(player_->GetLayer(6)->GetSerial(), 0x40000061u);
}

TEST_F(ContainerMessagesTest, ALiftWhoseContainerWentMeanwhileIsNotPutAnywhere)
{
    Deliver(Wire(0x25).U32(0x40000070).U16(kCoins).U8(0).U16(1).U16(30).U16(40).U32(kBagB).U16(0).Fixed());
    PickUpWorldItem(FindObjectBySerial(0x40000070), 0);
    // The bag goes while its former content is in the hand, so the drag record names a container
    // that no longer exists.
    bagB_->Destroy();
    bagB_ = nullptr;
    Deliver(Wire(0x27).U8(0).Fixed());
    // Its position was one inside the bag's window, not in the world.
    EXPECT_EQ(FindObjectBySerial(0x40000070), nullptr);
    EXPECT_EQ(GetDragGump(), nullptr);
    const char* problem = nullptr;
    // On failure the check hands back a text through the pointer, which is then printed with the
    // failed expectation.
    EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
}

TEST_F(ContainerMessagesTest, ARefusalWithoutALiftMakesNothingAndTheDropAnswersEndTheDrag)
{
    // Taken before the message, to show that a refusal with an empty drag record does not create a
    // mobile.
    const int before = static_cast<int>(GetWorldLists().mobileCount);
    Deliver(Wire(0x27).U8(0).Fixed());
    // An object built from an empty drag record would carry serial 0.
    EXPECT_EQ(FindObjectBySerial(0), nullptr);
    EXPECT_EQ(GetWorldLists().mobileCount, before);
    // The line is printed even though nothing was lifted; it depends on the reason alone.
    EXPECT_EQ(lines_, (std::vector<std::string> { "You can not pick that up." }));

    // The flag is set by hand, without a lift, so each answer is tested for clearing it by itself.
    GetDragRecord().dragging = true;
    Deliver(Wire(0x28).U16(1).U16(2).Fixed());
    EXPECT_FALSE(GetDragRecord().dragging);
    GetDragRecord().dragging = true;
    Deliver(Wire(0x29).Fixed());
    EXPECT_FALSE(GetDragRecord().dragging);
}

} // namespace
