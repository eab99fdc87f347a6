// Object updates, the refresh and the actions on an object under the pointer: the cases the replay
// test does not show, above all the unsafe ones.

#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/login_steps.h"
#include "app/options.h"
#include "app/report.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "data/map_view.h"
#include "gump/cursor.h"
#include "gump/drag_gump.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/input_messages.h"
#include "render/animated_objects.h"
#include "render/land_tile.h"
#include "testkit/worldkit/world_env.h"
#include "world/effects/effect_sequence.h"
#include "world/movement/path_search.h"
#include "world/movement/walk_queue.h"
#include "world/object_pools.h"
#include "world/object_updates.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

class ObjectUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAnimInfoForTest();
        ResetAnimatedObjectsForTest();
        ResetObjectUpdatesForTest();
        env_.Tile(3701).flags = kTileFlagContainer;
        env_.Tile(3821).flags = kTileFlagStackable;
        clock_.SetSystemMilliseconds(5000000);
        SetFrameClocks(clock_.SystemMilliseconds(), 0);
        player_ = new CPlayerMobile(0x1000, 400, 0);
        player_->PlaceAt(100, 100, 0);
        GetMapViewState().centerX = 100;
        GetMapViewState().centerY = 100;
        previousSink_
            = SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetSystemMessageSink([this](int, int, const std::string& text) { systemLines_.push_back(text); });
    }
    void TearDown() override
    {
        ResetObjectUpdatesForTest();
        worldkit::DestroyAllWorldObjects();
        ResetAnimatedObjectsForTest();
        SetGameMessageSink(previousSink_);
        SetSystemMessageSink(nullptr);
        platform::SetCurrentKeyModifiers(0);
    }
    void ExpectWorldSound()
    {
        const char* problem = nullptr;
        EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
    }
    CDynamicItem* PlaceItem(uint32_t serial, int graphic, int x, int y, uint16_t amount = 1)
    {
        UpdateRecord r;
        r.serial = serial;
        r.graphic = static_cast<uint16_t>(graphic);
        r.x = static_cast<int16_t>(x);
        r.y = static_cast<int16_t>(y);
        r.amount = amount;
        UpdateWorldObject(r);
        return FindObjectBySerial(serial);
    }

    worldkit::WorldEnvironment env_;
    platform::FakeClock clock_;
    platform::ScopedFakeClock scoped_ { clock_ };
    CPlayerMobile* player_ = nullptr;
    GameMessageSink previousSink_;
    std::vector<std::vector<uint8_t>> sent_;
    std::vector<std::string> systemLines_;
};

TEST_F(ObjectUpdatesTest, AContainerRecordNeverReplacesTheContainerItGoesInto)
{
    CDynamicItem* bag = PlaceItem(0x40000001, 3701, 101, 101);
    AddObjectToContainer({ 0x40000002, 3701, 0, 1, 5, 5, 0x40000001, 0 });
    CDynamicItem* pouch = FindObjectBySerial(0x40000002);
    AddObjectToContainer({ 0x40000003, 3701, 0, 1, 5, 5, 0x40000002, 0 });
    CDynamicItem* box = FindObjectBySerial(0x40000003);

    // The container itself, its parent and its grandparent are refused; each stays where it was.
    for (uint32_t serial : { 0x40000003u, 0x40000002u, 0x40000001u }) {
        SCOPED_TRACE(serial);
        const char* refusal = AddObjectToContainer({ serial, 100, 0, 1, 7, 7, 0x40000003, 0 });
        ASSERT_NE(refusal, nullptr);
        EXPECT_STREQ(refusal, "it is the container or holds it");
    }
    EXPECT_EQ(FindObjectBySerial(0x40000001), bag);
    EXPECT_EQ(FindObjectBySerial(0x40000002), pouch);
    EXPECT_EQ(FindObjectBySerial(0x40000003), box);
    EXPECT_EQ(box->m_parent, pouch);
    // The player is never replaced either.
    EXPECT_NE(AddObjectToContainer({ 0x1000, 100, 0, 1, 7, 7, 0x40000003, 0 }), nullptr);
    EXPECT_EQ(GetPlayer(), player_);
    // A sibling's serial is fine: the old object goes and a new one lies in the box.
    AddObjectToContainer({ 0x40000004, 100, 0, 1, 1, 1, 0x40000002, 0 });
    AddObjectToContainer({ 0x40000004, 100, 0, 9, 2, 2, 0x40000003, 0 });
    EXPECT_EQ(FindObjectBySerial(0x40000004)->m_parent, box);
    EXPECT_EQ(FindObjectBySerial(0x40000004)->m_amount, 9);
    // No container, or one that is not a container, does nothing.
    AddObjectToContainer({ 0x40000005, 100, 0, 1, 1, 1, 0x40777777, 0 });
    AddObjectToContainer({ 0x40000006, 100, 0, 1, 1, 1, 0x40000004, 0 });
    EXPECT_EQ(FindObjectBySerial(0x40000005), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000006), nullptr);
    ExpectWorldSound();
}

TEST_F(ObjectUpdatesTest, StepTimesBelowOneFrameNeverDivideByZero)
{
    // animinfo.mul keeps signed bytes: walk ticks of -3 and run ticks of 1.
    std::vector<uint8_t> info(2000, 4);
    info[400 * 2] = static_cast<uint8_t>(-3);
    info[400 * 2 + 1] = 1;
    LoadAnimInfoFromBytes(info.data(), info.size());
    auto* mobile = new CMobile(0x20, 400, 0);
    mobile->PlaceAt(101, 101, 0);
    EXPECT_EQ(mobile->GetStepTime(), 1);
    mobile->m_running = 1;
    EXPECT_EQ(mobile->GetStepTime(), 1);
    mobile->m_running = 0;
    mobile->m_dropStep = 1;
    mobile->m_dropSize = 11; // -3 + 2
    EXPECT_EQ(mobile->GetStepTime(), 1);
    mobile->m_dropStep = 0;

    // A queued neighbour step is shown at once (countdown 0) and the offsets stay defined.
    mobile->m_moveQueue[0] = { 102, 101, 0, 400, 2, 0, 0 };
    mobile->m_moveCount = 1;
    RefreshWorldObjects();
    EXPECT_EQ(mobile->m_x, 102);
    EXPECT_EQ(mobile->m_stepCountdown, 0);
    EXPECT_EQ(mobile->m_stepOffsetX, 0);
    // A mid-step countdown against the clamped step time.
    mobile->m_stepCountdown = 2;
    RefreshWorldObjects();
    EXPECT_EQ(mobile->m_stepOffsetX, 22);
    ExpectWorldSound();
}

TEST_F(ObjectUpdatesTest, ADeathEndingMidPassDestroysTheMobileAndItsItemsAfterTheWalk)
{
    env_.Tile(5000).flags = 0;
    CDynamicItem* corpse = PlaceItem(0x40000100, kCorpseGraphic, 101, 101);
    auto* dying = new CMobile(0x21, 400, 0);
    dying->PlaceAt(101, 101, 0);
    dying->m_direction = 3;
    // Worn items are newer than the mobile, so they come right after it in the world list... and
    // an older one comes before: both orders must survive the mobile's destruction.
    CreateServerObject(0x40000101, 5000, 0)->AttachToLayer(dying, 5);
    dying->StartDeath(0x40000100, 0);
    CreateServerObject(0x40000102, 5000, 0)->AttachToLayer(dying, 6);
    ASSERT_TRUE(IsAnimatedObject(dying));
    dying->m_moveQueue[0] = { 102, 101, 0, 400, 2, 0, 0 };
    dying->m_moveCount = 1;

    RefreshWorldObjects();
    EXPECT_EQ(FindObjectBySerial(0x21 | kDyingSerialBit), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000101), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000102), nullptr);
    EXPECT_EQ(GetDeathLinkCount(), 0);
    EXPECT_EQ(corpse->m_direction & 7, 3);
    EXPECT_EQ(GetAnimatedObjectCount(), 0);
    ExpectWorldSound();
}

TEST_F(ObjectUpdatesTest, AMobileBeingDestroyedTakesNoNewAnimation)
{
    InstallClientWiring();
    auto* mobile = new CMobile(0x22, 400, 0);
    mobile->PlaceAt(101, 101, 0);
    // A sequence of two animations of the mobile, played many times: releasing the first when the
    // mobile goes moves the sequence on to animating the mobile again.
    ApplySequenceMessage(0);
    mobile->PlayAnimation(5, 5, 0, 1, false, false);
    mobile->PlayAnimation(6, 5, 0, 1, false, false);
    ApplySequenceMessage(200);
    ASSERT_TRUE(IsAnimatedObject(mobile));
    mobile->Destroy();
    EXPECT_EQ(GetAnimatedObjectCount(), 0);
    EXPECT_EQ(CountEffectSequences(), 0);
}

TEST_F(ObjectUpdatesTest, FollowingSearchesFromThePlayerAndSaysSoWithoutAPath)
{
    player_->m_following = 1;
    player_->m_followedSerial = 0x23;
    GetPathWalkState().active = true;
    UpdateRecord r;
    r.serial = 0x23;
    r.graphic = 400;
    r.x = 110;
    r.y = 100;
    // Nothing to stand on yet: no path.
    UpdateWorldObject(r);
    EXPECT_EQ(systemLines_, std::vector<std::string> { "Can't get there (follow)" });
    EXPECT_FALSE(GetPathWalkState().active);

    for (int y = 95; y <= 105; ++y)
        for (int x = 95; x <= 115; ++x)
            AllocLandTile(3, x, y, 0)->PlaceInGrid();
    r.x = 111;
    UpdateWorldObject(r);
    ASSERT_TRUE(GetPathWalkState().active);
    const PathNode* node = GetPathWalkState().current;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->x, 100);
    EXPECT_EQ(node->direction, 0);
    while (node->next)
        node = node->next;
    EXPECT_EQ(node->x, 110); // the queued move's cell, within one
    EXPECT_EQ(node->y, 100);
    // Within 3 cells no search is made.
    GetPathWalkState().active = false;
    r.x = 103;
    UpdateWorldObject(r);
    EXPECT_FALSE(GetPathWalkState().active);
    ResetPathSearchForTest();
}

TEST_F(ObjectUpdatesTest, PickingUpLiftsSinglesAndAsksTheAmountOfPiles)
{
    CDynamicItem* single = PlaceItem(0x40000200, 3821, 101, 100, 1);
    PickUpWorldItem(single, 0);
    EXPECT_EQ(FindObjectBySerial(0x40000200), nullptr);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (std::vector<uint8_t> { 0x07, 0x40, 0, 0x02, 0, 0, 1 }));
    EXPECT_TRUE(GetDragRecord().dragging);
    EXPECT_EQ(GetDragRecord().amount, 1);
    EXPECT_NE(GetDragGump(), nullptr);

    CDynamicItem* pile = PlaceItem(0x40000201, 3821, 101, 100, 40);
    PickUpWorldItem(pile, 0);
    EXPECT_EQ(FindObjectBySerial(0x40000201), pile);
    EXPECT_EQ(sent_.size(), 1u);
    ASSERT_NE(GetMouseCapture(), nullptr);
    EXPECT_EQ(GetMouseCapture()->ownerObject, pile);
    delete GetMouseCapture();

    platform::SetCurrentKeyModifiers(platform::kModShift);
    PickUpWorldItem(pile, 0);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1][6], 40);
    // Out of reach nothing is lifted.
    CDynamicItem* far = PlaceItem(0x40000202, 100, 110, 100, 1);
    PickUpWorldItem(far, 0);
    EXPECT_EQ(FindObjectBySerial(0x40000202), far);
    ExpectWorldSound();
}

TEST_F(ObjectUpdatesTest, UsingAnItemRemembersItAndSendsTheUseRequest)
{
    CDynamicItem* door = PlaceItem(0x40000300, 1653, 101, 100);
    UseWorldItem(door);
    EXPECT_EQ(GetLastUsedObject().serial, 0x40000300u);
    EXPECT_EQ(GetLastUsedObject().graphic, 1653);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (std::vector<uint8_t> { 0x06, 0x40, 0, 0x03, 0 }));
    // A scroll starts its targeting command instead (the target cursor shows in the game only).
    SetInGameFlag(true);
    CDynamicItem* scroll = PlaceItem(0x40000301, 3827, 101, 100);
    UseWorldItem(scroll);
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_EQ(GetCursorKind(), kCursorTarget);
    SetCursorKind(kCursorNormal);
    SetInGameFlag(false);
}

TEST_F(ObjectUpdatesTest, FacingTheDefenderWaitsFourSecondsAndTurnsByTheCellDelta)
{
    // The turn goes out as a walk request: its direction byte is the world direction.
    auto turnAfter = [&](uint32_t sinceRequest) -> int {
        ResetWalkState();
        GetWalkState().lastRequestMilliseconds = 5000000 - sinceRequest;
        sent_.clear();
        FaceSwingTarget();
        return sent_.empty() ? -1 : sent_[0][1];
    };
    auto* foe = new CMobile(0x24, 400, 0);
    foe->PlaceAt(102, 98, 0); // north-east
    LastSwingDefenderSerial() = 0x24;
    EXPECT_EQ(turnAfter(3999), -1);
    EXPECT_EQ(turnAfter(4000), 1);
    // The same cell faces direction 7.
    foe->MoveTo(100, 100, 0);
    EXPECT_EQ(turnAfter(4000), 7);
    // Facing it already, the player does not turn.
    player_->m_direction = 7;
    EXPECT_EQ(turnAfter(4000), -1);
    ResetWalkState();
}

} // namespace
