// The movement, target and placement handlers through the dispatcher's entries: what each does to
// the walk queue, the player, the target mode and the lists, and the messages cut short.

#include <array>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/session_commands.h"
#include "data/map_view.h"
#include "gump/gump.h"
#include "gumps/social/bark_gump.h"
#include "net/movement_messages.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/land_tile.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/movement/walk_queue.h"
#include "world/object_pools.h"
#include "world/target_lists.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Delivered;
using fakeshard::Wire;

// Puts the player in the middle of a small patch of land and collects the messages the handlers
// send. The walk queue, target mode and serial lists are global, so they are reset around each
// test.
class MovementMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        ResetMovementMessagesForTest();
        GetWalkState() = WalkState {};
        player_ = new CPlayerMobile(0x1000, 400, 0);
        player_->PlaceAt(100, 100, 0);
        // Lays 11 by 11 tiles around the player, enough ground for the few steps taken here.
        for (int y = 95; y <= 105; ++y)
            for (int x = 95; x <= 105; ++x)
                AllocLandTile(3, x, y, 0)->PlaceInGrid();
        // The view starts on the player's own tile, so a change of centre can be read as the view
        // following a step.
        GetMapViewState().centerX = 100;
        GetMapViewState().centerY = 100;
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
    }
    void TearDown() override
    {
        SetGameMessageSink(nullptr);
        InstallClientWiring();
        worldkit::DestroyAllWorldObjects();
        GetWalkState() = WalkState {};
        GetTargetModeState() = TargetModeState {};
        HostileSerialList().clear();
        FollowerSerialList().clear();
        SetHookTracing(false);
    }
    // Calls the handler registered for the first byte directly, with the bytes in the form
    // Delivered gives them.
    static void Deliver(const Bytes& message)
    {
        const Bytes delivered = Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    static std::string TopText(const CStaticItem* object)
    {
        return object->m_firstOverheadText ? object->m_firstOverheadText->GetText().GetBuffer() : "";
    }

    worldkit::WorldEnvironment env_;
    CPlayerMobile* player_ = nullptr;
    std::vector<Bytes> sent_;
};

// Follows one queue through its life: a requested step is acknowledged, a forced step is added
// behind it, and a refusal empties the queue.
TEST_F(MovementMessagesTest, AcknowledgementsRefusalsAndForcedStepsReachTheWalkQueue)
{
    player_->m_direction = 2;
    RequestWalkStep(3, 0, true); // east
    ASSERT_EQ(sent_.size(), 1u);
    // Sequence 0 matches the step just requested. The second byte is a signed notoriety, so 0xFE
    // reads as -2.
    Deliver(Wire(0x22).U8(0).U8(0xFE).Fixed());
    EXPECT_EQ(player_->m_notoriety, -2);
    EXPECT_TRUE(GetWalkState().queue.steps[0].acknowledged);
    EXPECT_EQ(GetMapViewState().centerX, 101);

    Deliver(Wire(0x97).U8(0x84).Fixed()); // direction 4, the high bit ignored
    // The acknowledged step is still in the queue, so the forced one is the second entry; the
    // check is fatal because that entry is read next.
    ASSERT_EQ(GetWalkState().queue.count, 2);
    EXPECT_EQ(GetWalkState().queue.steps[1].direction, 4);
    EXPECT_EQ(sent_.size(), 1u); // a forced step sends nothing

    // The refusal carries sequence, x, y, direction and z. Direction 0x86 loses its high bit and
    // becomes 6, and 0xFB is a signed height of -5. The view centre must move with the player, or
    // the map would be drawn around the old place.
    Deliver(Wire(0x21).U8(0).U16(102).U16(103).U8(0x86).U8(0xFB).Fixed());
    EXPECT_EQ(GetWalkState().queue.count, 0);
    EXPECT_EQ(player_->m_x, 102);
    EXPECT_EQ(player_->m_y, 103);
    EXPECT_EQ(player_->m_z, -5);
    EXPECT_EQ(player_->m_direction, 6);
    EXPECT_EQ(GetMapViewState().centerX, 102);
}

// The first serial is the one who follows, the second the one followed. While following, the walk
// state is set to confirmed steps only.
TEST_F(MovementMessagesTest, FollowMessagesSwitchConfirmedOnlySteps)
{
    auto* leader = new CMobile(0x23, 400, 0);
    leader->PlaceAt(101, 100, 0);
    Deliver(Wire(0x15).U32(0x1000).U32(0x23).Fixed());
    EXPECT_TRUE(GetWalkState().confirmedOnly);
    EXPECT_EQ(TopText(leader), "Now following.");
    EXPECT_EQ(TopText(player_), "");
    // A message cut after the first serial stops following.
    Deliver(Wire(0x15).U32(0x1000).Fixed());
    // The missing second serial counts as 0, which ends the following, and the text now appears
    // over the player instead of the leader.
    EXPECT_FALSE(GetWalkState().confirmedOnly);
    EXPECT_EQ(TopText(player_), "No longer following.");
    // Serial 0 first and a known second: both happen.
    Deliver(Wire(0x15).U32(0).U32(0x23).Fixed());
    EXPECT_TRUE(GetWalkState().confirmedOnly);
}

// The two lists differ in record size: 0x31 has a serial and one more byte per entry, 0xDE a bare
// serial. A new message replaces the old list and does not add to it.
TEST_F(MovementMessagesTest, ServerListsAreReplacedAndCountsAreCutToTheMessage)
{
    Deliver(Wire(0x31, true).U32(0).U8(2).U32(0x50).U8(0).U32(0x51).U8(0).Var());
    EXPECT_EQ(FollowerSerialList(), (std::vector<uint32_t> { 0x50, 0x51 }));
    Deliver(Wire(0xDE, true).U32(0).U8(3).U32(0x60).U32(0x61).U32(0x62).Var());
    EXPECT_EQ(HostileSerialList(), (std::vector<uint32_t> { 0x60, 0x61, 0x62 }));
    // Count 0 empties a list; a count past the message keeps only the whole records.
    Deliver(Wire(0x31, true).U32(0).U8(0).Var());
    EXPECT_TRUE(FollowerSerialList().empty());
    // The count claims 200 entries but only six bytes follow: one whole serial, 0x70, and two
    // bytes over, which are dropped.
    Deliver(Wire(0xDE, true).U32(0).U8(200).U32(0x70).U16(0x7172).Var());
    EXPECT_EQ(HostileSerialList(), (std::vector<uint32_t> { 0x70 }));
}

TEST_F(MovementMessagesTest, TargetCursorsAndTheirCancel)
{
    SetInGameFlag(true); // the target cursor shows in the game only
    Deliver(Wire(0x6C).U8(1).U32(0xAABBCCDD).U8(2).U32(0).U16(0).U16(0).U16(0).U16(0).Fixed());
    // A reference to the live state, so the checks after the cancel see what the handler changed.
    const TargetModeState& target = GetTargetModeState();
    EXPECT_TRUE(target.active);
    EXPECT_EQ(target.cursorId, 0xAABBCCDDu);
    EXPECT_EQ(target.type, 1);
    EXPECT_EQ(target.flags, 2);
    EXPECT_EQ(GetCursorKind(), kCursorTarget);

    // The cancel answers the cursor in force before it, not the id it carries.
    int forgotten = 0;
    // The hook captures a local by reference, so it must not be called once the test body has
    // ended.
    GetWorldWindowHooks().forgetNameWaitControl = [&] { ++forgotten; };
    // Flags 3 mark the cancel. The answer must carry the first cursor's id and its flags 2, with
    // serial 0 and both coordinates at 0xFFFF; using the cancel's own 0x11111111 would answer a
    // cursor that was never in force.
    Deliver(Wire(0x6C).U8(0).U32(0x11111111).U8(3).U32(0).U16(0).U16(0).U16(0).U16(0).Fixed());
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (Bytes { 0x6C, 0, 0xAA, 0xBB, 0xCC, 0xDD, 2, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }));
    EXPECT_FALSE(target.active);
    EXPECT_EQ(target.flags, 0);
    EXPECT_EQ(forgotten, 1);
    EXPECT_EQ(GetCursorKind(), kCursorNormal);
    // TearDown does not name this flag, so the test turns it off itself.
    SetInGameFlag(false);
}

// Both placement messages start target mode with their own cursor id. 0x99 names a multi by
// number, while 0xB4 brings its own list of objects.
TEST_F(MovementMessagesTest, PlacementRequestsEnterTargetModeAndLoadThePreview)
{
    std::vector<std::vector<int>> loads;
    WorldWindowHooks& hooks = GetWorldWindowHooks();
    hooks.loadPreviewFromMultiFile = [&](int id, int dx, int dy, int dz) { loads.push_back({ id, dx, dy, dz }); };
    // Copies the values out of the span, offsets first, so both kinds of load can be compared as
    // plain lists later.
    hooks.loadPreviewFromObjectList = [&](std::span<const int16_t> values, int dx, int dy, int dz) {
        std::vector<int> load { dx, dy, dz };
        load.insert(load.end(), values.begin(), values.end());
        loads.push_back(load);
    };
    // Set beforehand to a value that a reset would lose, since 0x99 has to leave the flags alone.
    GetTargetModeState().flags = 2;
    Wire place(0x99);
    // The last four words are the multi's number and its three offsets. The offsets are signed, so
    // 0xFFFF arrives as -1.
    place.U8(1).U32(0x12345678).U32(0).U16(0).U16(0).U16(0).U16(0).U16(0x4A).U16(0xFFFF).U16(2).U16(3);
    Deliver(place.Fixed());
    EXPECT_TRUE(GetTargetModeState().active);
    EXPECT_EQ(GetTargetModeState().cursorId, 0x12345678u);
    EXPECT_EQ(GetTargetModeState().flags, 2); // left as it was
    // After the id come three offsets and a count of 1, followed by one record of five words, 100,
    // 5, 10, 11 and 12, which reaches the hook unchanged.
    Deliver(Wire(0xB4, true).U8(0).U32(7).U16(1).U16(2).U16(3).U16(1).U16(100).U16(5).U16(10).U16(11).U16(12).Var());
    Deliver(Wire(0xB4, true).U8(0).U32(8).U16(0).U16(0).U16(0).U16(0).Var());
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0], (std::vector<int> { 0x4A, -1, 2, 3 }));
    EXPECT_EQ(loads[1], (std::vector<int> { 1, 2, 3, 100, 5, 10, 11, 12 }));
    EXPECT_EQ(loads[2], (std::vector<int> { 0, 0, 0 })); // count 0: an empty set
    // The second 0xB4 replaced id 7 although its set was empty.
    EXPECT_EQ(GetTargetModeState().cursorId, 8u);
}

TEST_F(MovementMessagesTest, CombatTargetAttackConfirmationAndUpdateRange)
{
    auto* foe = new CMobile(0x24, 400, 0);
    foe->PlaceAt(102, 100, 0);
    Deliver(Wire(0x30).U32(0x24).Fixed());
    EXPECT_EQ(player_->m_combatTarget, foe);
    // The target never outlives its object.
    foe->Destroy();
    EXPECT_EQ(player_->m_combatTarget, nullptr);
    // Serial 0x99 belongs to no object, so the target stays empty.
    Deliver(Wire(0x30).U32(0x99).Fixed());
    EXPECT_EQ(player_->m_combatTarget, nullptr);

    std::vector<uint32_t> shown;
    // Records serials instead of pointers, so the final comparison does not depend on the objects.
    GetWorldWindowHooks().showLastAttackerGump = [&](CDynamicItem* object) { shown.push_back(object->GetSerial()); };
    auto* attacker = new CMobile(0x25, 400, 0);
    attacker->PlaceAt(101, 101, 0);
    Deliver(Wire(0xAA).U32(0x25).Fixed());
    Deliver(Wire(0xAA).U32(0x26).Fixed()); // unknown: stored, nothing shown
    Deliver(Wire(0xAA).U32(0).Fixed());
    EXPECT_EQ(shown, (std::vector<uint32_t> { 0x25 }));
    // The last message carried 0, and that is stored like any other serial, replacing 0x26.
    EXPECT_EQ(GetAttackOkSerial(), 0u);

    Deliver(Wire(0xC8).U8(9).Fixed());
    EXPECT_EQ(player_->GetUpdateRange(), 9);
    std::array<uint8_t, 2> request {};
    // The request has the same id as the incoming message and needs exactly two bytes, the id and
    // the range.
    ASSERT_TRUE(BuildUpdateRangeMessage(request, 12));
    EXPECT_EQ(request, (std::array<uint8_t, 2> { 0xC8, 12 }));
}

// With no fields at all, each handler must read zeros and not run past the end of the message.
TEST_F(MovementMessagesTest, EveryHandlerTakesTheBareIdAlone)
{
    for (uint8_t id : { 0x15, 0x21, 0x22, 0x30, 0x38, 0x6C, 0x97, 0x99, 0xAA, 0xC8 }) {
        SCOPED_TRACE(id);
        const Bytes bare { id };
        // Skips Deliver on purpose, so the handler gets a span of exactly one byte.
        GetMessageHandler(id)(bare);
    }
    for (uint8_t id : { 0x31, 0xB4, 0xDE }) {
        SCOPED_TRACE(id);
        // These are variable-length messages, so they are built with nothing after the head; their
        // counts read as 0.
        Deliver(Wire(id, true).Var());
    }
    // The zero fields were acted upon: the refusal put the player at 0, 0.
    EXPECT_EQ(player_->m_x, 0);
}

} // namespace
