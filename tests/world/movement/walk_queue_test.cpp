// The player's walk queue on flat land: the requests and their sequence numbers, turns, the
// four-step limit, acknowledgements before and after a step is shown, refusals, forced steps,
// the resynchronisation, running rules, falls and step durations.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/utilities.h"
#include "data/map_view.h"
#include "gumps/social/bark_gump.h"
#include "net/send_game_message.h"
#include "testkit/worldkit/map_world.h"
#include "world/movement/walk_queue.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kGrass = 3;
constexpr uint16_t kFloor = 1000;
constexpr int kX = 20;
constexpr int kY = 20;
// Ledges east of (kX, kLedgeY): the player stands on a floor 21 or 22 up and steps off it.
constexpr int kLedgeY = 40;

// The floor has the surface flag 0x200 and height 0, so a player on it stands exactly at the
// height where the static is placed.
datakit::TileDataBuilder Tiles()
{
    datakit::TileDataBuilder t;
    t.Land(kGrass) = { 0, 1, "grass" };
    t.Static(kFloor) = { 0x200, 255, 0, 0, 0, 0, 0, 0, "floor" };
    return t;
}

// The ground is flat at 0 everywhere, so a step east from either floor drops by the floor's full
// height, 22 or 21.
datakit::FacetMapBuilder Map()
{
    datakit::FacetMapBuilder m(worldkit::kMapWorldWidth, worldkit::kMapWorldHeight, kGrass, 0);
    m.AddStatic(kX, kLedgeY, kFloor, 22);
    m.AddStatic(kX, kLedgeY + 2, kFloor, 21);
    return m;
}

// The map world is built once and shared by the tests of the suite, while walk state, options,
// animation timing and the message sink are global. SetUp therefore starts each test from a known
// state and TearDown takes back what a test may have changed on the player.
class WalkQueueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { world_ = std::make_unique<worldkit::MapWorld>(Tiles(), Map()); }
    static void TearDownTestSuite() { world_.reset(); }
    void SetUp() override
    {
        world_->StandAt(kX, kY, 0, 2);
        GetWalkState() = WalkState {};
        player_ = world_->Player();
        player_->m_stamina = player_->m_staminaMax = 50;
        // Step durations come from this table, so the tick counts expected below need it in its
        // reset state.
        ResetAnimInfoForTest();
        SetHookTracing(true);
        GetOptions().alwaysRun = false;
        GetOptions().sound = true;
        // Messages go into sent_ instead of a connection. The lambda holds this, so TearDown must
        // put the previous sink back before the fixture is destroyed.
        previous_ = SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
    }
    void TearDown() override
    {
        SetHookTracing(false);
        SetGameMessageSink(previous_);
        player_->m_dead = 0;
        player_->m_movementMode = 0;
        player_->m_mounted = 0;
        // A mount left on its layer would stay with the shared player and could shorten the steps
        // of a later test.
        if (CDynamicItem* mount = player_->GetLayer(kMountLayer))
            mount->Destroy();
        DeleteOverheadTexts(player_);
        GetWalkState() = WalkState {};
    }

    // Requests a step in a world direction (the screen code is one more) and returns the request
    // sent, or an empty one.
    Bytes Step(int direction, int run = 0)
    {
        // The size is compared because a refused request sends nothing; sent_.back() would then be
        // an older message and look like a new request.
        const size_t before = sent_.size();
        RequestWalkStep(direction + 1, run, true);
        return sent_.size() > before ? sent_.back() : Bytes {};
    }
    // Ticks until every queued step has been shown; returns the ticks taken.
    int ShowAll(int limit = 100)
    {
        // nextIndex is the first step not yet shown, so the loop ends once it reaches the count.
        // Steps shown but not acknowledged stay in the queue. The limit keeps a step that never
        // finishes from hanging the test.
        int ticks = 0;
        while (GetWalkState().queue.nextIndex < GetWalkState().queue.count && ticks < limit) {
            AdvancePlayerWalk();
            ++ticks;
        }
        return ticks;
    }
    // Counts ticks until nextIndex moves on. An acknowledged step leaves the queue as it is shown,
    // which can put nextIndex back at its old value, so an empty queue ends the count too.
    static int TicksOfOneStep()
    {
        int ticks = 0;
        const int shown = GetWalkState().queue.nextIndex;
        while (GetWalkState().queue.nextIndex == shown && GetWalkState().queue.count > 0 && ticks < 100) {
            AdvancePlayerWalk();
            ++ticks;
        }
        return ticks;
    }

    static std::unique_ptr<worldkit::MapWorld> world_;
    CPlayerMobile* player_ = nullptr;
    std::vector<Bytes> sent_;
    GameMessageSink previous_;
};
std::unique_ptr<worldkit::MapWorld> WalkQueueTest::world_;

// The player already faces 2, so each of the 257 requests is a move of one cell. Acknowledging
// each at once keeps the queue from reaching its limit of four. After 255 the sequence skips 0,
// which is used again only when the walk starts afresh.
TEST_F(WalkQueueTest, SequencesRunFromZeroTo255ThenFromOne)
{
    std::vector<int> sequences;
    for (int i = 0; i < 257; ++i) {
        const Bytes request = Step(2);
        // The seven bytes are the message number 0x02, the direction, the sequence and four bytes
        // of walk key.
        ASSERT_EQ(request.size(), 7u) << i;
        EXPECT_EQ(request[0], 0x02);
        sequences.push_back(request[2]);
        AcknowledgeWalkStep(request[2]);
        ShowAll();
    }
    EXPECT_EQ(sequences[0], 0);
    EXPECT_EQ(sequences[255], 255);
    EXPECT_EQ(sequences[256], 1);
    EXPECT_EQ(player_->m_x, kX + 257);
    EXPECT_EQ(GetMapViewState().centerX, kX + 257);
    EXPECT_EQ(GetWalkState().queue.count, 0);
}

TEST_F(WalkQueueTest, ATurnIsSentLikeAMoveAndTakesOneTick)
{
    const Bytes turn = Step(4);
    ASSERT_EQ(turn.size(), 7u);
    EXPECT_EQ(turn[1], 4);
    // The player faces 2 and asks for 4, so this step changes the facing only: one tick instead of
    // the four of a walked cell, and the position stays.
    EXPECT_EQ(TicksOfOneStep(), 1);
    EXPECT_EQ(player_->m_direction, 4);
    EXPECT_EQ(player_->m_x, kX);
    EXPECT_EQ(player_->m_y, kY);
    // The walk key slot is popped into the request.
    player_->SetWalkKey(0x11223344, 0);
    // The turn has been shown, so the same direction is now a move. The turn is still
    // unacknowledged, but two steps are within the limit.
    const Bytes move = Step(4);
    // The key fills bytes 3 to 6 with its highest byte first.
    EXPECT_EQ(Bytes(move.begin() + 3, move.end()), (Bytes { 0x11, 0x22, 0x33, 0x44 }));
}

TEST_F(WalkQueueTest, AFifthRequestIsIgnoredButAForcedStepResynchronisesAndQueues)
{
    // No tick runs between the requests, so all four steps are both unshown and unacknowledged
    // when the fifth is asked for.
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE(Step(2).empty());
    EXPECT_TRUE(Step(2).empty());
    EXPECT_EQ(GetWalkState().queue.count, 4);

    QueueForcedStep(2);
    // One resync request, the queue dropped, walking blocked, and the forced step queued, taken
    // as confirmed at once: the view centre moved by it.
    ASSERT_EQ(sent_.size(), 5u);
    EXPECT_EQ(sent_[4], (Bytes { 0x22, 0, 0 }));
    EXPECT_TRUE(GetWalkState().blocked);
    ASSERT_EQ(GetWalkState().queue.count, 1);
    EXPECT_TRUE(GetWalkState().queue.steps[0].acknowledged);
    EXPECT_EQ(GetMapViewState().centerX, kX + 1);
    // The queue holds a single step, so it is the block and not the four-step limit that stops
    // this request.
    EXPECT_TRUE(Step(2).empty());
    // Until the player update, no second resync goes out.
    AcknowledgeWalkStep(77);
    // Sequence 77 was never sent, as the requests used 0 to 3. Such an acknowledgement would
    // normally ask for a resync, but one is already under way.
    EXPECT_EQ(sent_.size(), 5u);
}

TEST_F(WalkQueueTest, AnAcknowledgementBeforeTheStepIsShownMarksItAndTheStepLeavesWhenShown)
{
    const Bytes request = Step(2);
    AcknowledgeWalkStep(request[2]);
    ASSERT_EQ(GetWalkState().queue.count, 1);
    EXPECT_TRUE(GetWalkState().queue.steps[0].acknowledged);
    // The acknowledgement moves the view centre at once, while the player object stays in the old
    // cell until the step has been shown.
    EXPECT_EQ(GetMapViewState().centerX, kX + 1);
    EXPECT_EQ(player_->m_x, kX);
    ShowAll();
    EXPECT_EQ(GetWalkState().queue.count, 0);
    EXPECT_EQ(player_->m_x, kX + 1);

    // Shown first, acknowledged after: removed by the acknowledgement.
    const Bytes second = Step(2);
    ShowAll();
    // Showing a step does not remove it by itself; without its acknowledgement it keeps its place
    // and counts towards the limit.
    EXPECT_EQ(GetWalkState().queue.count, 1);
    AcknowledgeWalkStep(second[2]);
    EXPECT_EQ(GetWalkState().queue.count, 0);
    EXPECT_EQ(GetMapViewState().centerX, kX + 2);
}

TEST_F(WalkQueueTest, UnknownOrOutOfOrderAcknowledgementsResynchroniseOnce)
{
    const Bytes a = Step(2);
    const Bytes b = Step(2);
    ShowAll();
    // Both shown; confirming the second before the first is out of order.
    AcknowledgeWalkStep(b[2]);
    EXPECT_TRUE(GetWalkState().blocked);
    EXPECT_TRUE(GetWalkState().resyncSent);
    EXPECT_EQ(GetWalkState().queue.count, 0);
    // The queue was emptied by the resync, so this sequence is unknown by now as well, and it must
    // not cause a second request.
    AcknowledgeWalkStep(a[2]);
    int resyncs = 0;
    for (const Bytes& m : sent_)
        resyncs += m[0] == 0x22;
    EXPECT_EQ(resyncs, 1);
}

TEST_F(WalkQueueTest, ARefusalPutsThePlayerWhereTheServerSaysAndStartsTheSequenceAgain)
{
    Step(2);
    Step(2);
    // One tick leaves the first step half shown, so the refusal has to clear the frames into the
    // step as well as the queue.
    AdvancePlayerWalk();
    RejectWalk(1, kX + 5, kY + 6, 3);
    EXPECT_EQ(GetWalkState().queue.count, 0);
    EXPECT_EQ(GetWalkState().framesIntoStep, 0);
    EXPECT_EQ(player_->m_x, kX + 5);
    EXPECT_EQ(player_->m_y, kY + 6);
    EXPECT_EQ(player_->m_z, 3);
    EXPECT_EQ(GetMapViewState().centerX, kX + 5);
    EXPECT_EQ(player_->m_placed, 1);
    // Sequences 0 and 1 were used before the refusal; without the restart this request would carry
    // 2.
    EXPECT_EQ(Step(2)[2], 0);
    // Without a position (the player update) the player stands at the view centre.
    GetMapViewState().centerX = kX + 7;
    RejectWalk(-1, -1, -1, -1);
    EXPECT_EQ(player_->m_x, kX + 7);
}

TEST_F(WalkQueueTest, RunningRules)
{
    struct Case {
        const char* name;
        int run;
        bool alwaysRun;
        int stamina;
        bool dead;
        int movementMode;
        bool runs;
    } cases[] = {
        { "asked to run", 1, false, 50, false, 0, true },
        { "asked to walk", 0, false, 50, false, 0, false },
        { "always run", 0, true, 50, false, 0, true },
        { "stamina 1 never runs", 1, true, 1, false, 0, false },
        { "a ghost runs with any stamina", 1, false, 0, true, 0, true },
        { "movement mode 0x02 forbids it", 1, true, 50, false, 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // None of the requests is acknowledged, so without a fresh state the fifth and sixth cases
        // would run into the four-step limit and send nothing.
        GetWalkState() = WalkState {};
        GetOptions().alwaysRun = c.alwaysRun;
        player_->m_stamina = static_cast<uint16_t>(c.stamina);
        player_->m_dead = c.dead;
        player_->m_movementMode = static_cast<uint8_t>(c.movementMode);
        const Bytes request = Step(2, c.run);
        ASSERT_EQ(request.size(), 7u);
        // Running is bit 0x80 of the direction byte: a step east is sent as 0x82 when run and as
        // 0x02 when walked.
        EXPECT_EQ((request[1] & 0x80) != 0, c.runs);
    }
}

TEST_F(WalkQueueTest, FallsLengthenTheStepAndHurtFrom22)
{
    struct Case {
        int ledgeY, floorZ;
        // The expected ticks are the four of a walk plus two for each unit of fall: 4 + 4 = 8 from
        // 22 and 4 + 2 = 6 from 21.
        int ticks;
        bool ouch;
    } cases[] = { { kLedgeY, 22, 4 + 2 * 2, true }, { kLedgeY + 2, 21, 4 + 2 * 1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floorZ);
        world_->StandAt(kX, c.ledgeY, c.floorZ, 2);
        GetWalkState() = WalkState {};
        // The first case leaves "ouch!" over the player; it has to go before the second case,
        // which expects no text.
        DeleteOverheadTexts(player_);
        // The result is dropped on purpose, so that the sounds counted below belong to this fall.
        TakeHookTrace();
        const Bytes request = Step(2);
        ASSERT_EQ(request.size(), 7u);
        // The fall and the landing height are settled when the step is queued, before any tick
        // shows it.
        ASSERT_TRUE(GetWalkState().queue.steps[0].fall);
        EXPECT_EQ(GetWalkState().queue.steps[0].newZ, 0);
        EXPECT_EQ(TicksOfOneStep(), c.ticks);
        EXPECT_EQ(player_->m_z, 0);
        EXPECT_EQ(player_->m_firstOverheadText != nullptr, c.ouch);
        if (c.ouch) {
            EXPECT_STREQ(player_->m_firstOverheadText->GetText().GetBuffer(), "ouch!");
            std::vector<int> sounds;
            // The prefix with its space is ten characters long, so the sound number starts at
            // position 10.
            for (const std::string& line : TakeHookTrace())
                if (line.starts_with("PlaySound "))
                    sounds.push_back(std::stoi(line.substr(10)));
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_GE(sounds[0], 340);
            EXPECT_LE(sounds[0], 344);
        }
    }
}

TEST_F(WalkQueueTest, StepDurationsFollowTheBodyAndTheMount)
{
    // Walk 4 and run 2 frames; mounted they halve.
    Step(2, 0);
    EXPECT_EQ(TicksOfOneStep(), 4);
    // The mounted case is set up with both the player's flag and an item on the mount layer.
    player_->m_mounted = 1;
    CreateServerObject(0x40000900, 0x3EA2, 0, true)->AttachToLayer(player_, kMountLayer);
    Step(2, 0);
    EXPECT_EQ(TicksOfOneStep(), 2);
    Step(2, 1);
    // The duration follows the run flag of the step completed before.
    EXPECT_EQ(TicksOfOneStep(), 2);
    // The mounted run before it has been completed, so this step takes the run time of 2 halved to
    // 1. It is the fourth request without an acknowledgement, the last that the limit lets
    // through.
    Step(2, 1);
    EXPECT_EQ(TicksOfOneStep(), 1);
}

TEST_F(WalkQueueTest, TheViewScrollsWithTheStepAndRestsAfterIt)
{
    Step(2);
    AdvancePlayerWalk();
    int x = 0;
    int y = 0;
    ComputeWalkScrollOffset(2, 1, &x, &y);
    // A quarter of the way through a step east the offset is 22 / 4, which is 5 in whole numbers,
    // on both axes.
    EXPECT_EQ(x, 22 / 4);
    EXPECT_EQ(y, 22 / 4);
    EXPECT_EQ(GetWalkState().scrollOffsetX, x);
    ComputeWalkScrollOffset(5, 3, &x, &y);
    // Direction 5 moves along the screen's x axis only, by 44 for a full step: three frames of
    // four give -132 / 4 = -33.
    EXPECT_EQ(x, -44 * 3 / 4);
    EXPECT_EQ(y, 0);
    ShowAll();
    // The step was the first of a fresh walk state, so its sequence is 0. Once acknowledged it
    // leaves the queue, and the next tick finds nothing to show and puts the player at rest.
    AcknowledgeWalkStep(0);
    AdvancePlayerWalk();
    EXPECT_EQ(GetWalkState().walkFrameCounter, 3);
    EXPECT_EQ(player_->m_atRest, 1);
}

TEST_F(WalkQueueTest, AFallingMobileWithATwoFrameStepIsDrawnWithoutDividingByZero)
{
    // Walk ticks -2 (the table's bytes are signed) and a drop of 22 make a step of 2 frames, so
    // the fall's interpolation spans n - 2 = 0 frames.
    std::vector<uint8_t> timing(2000, 4);
    // The table holds two bytes for each body, walk ticks first, so body 400 starts at byte 800.
    // 0xFE read as a signed byte is -2, and the fall of 22 adds 4, which gives the 2 frames
    // asserted below.
    timing[2 * 400] = 0xFE;
    timing[2 * 400 + 1] = 2;
    LoadAnimInfoFromBytes(timing.data(), timing.size());
    CMobile mobile(0x24, 400, 0);
    mobile.PlaceAt(kX + 3, kY, 0);
    mobile.m_previousX = kX + 2;
    mobile.m_previousY = kY;
    mobile.m_previousZ = 22;
    mobile.m_dropStep = 1;
    mobile.m_dropSize = 22;
    ASSERT_EQ(mobile.GetStepTime(), 2);
    // The countdown runs through both ends of the step, and at each frame the drawn height must
    // stay between the landing at 0 and the start at 22.
    for (int left = 2; left >= 0; --left) {
        mobile.m_stepCountdown = left;
        mobile.ComputeStepDrawZ();
        EXPECT_GE(mobile.m_drawZ, 0) << left;
        EXPECT_LE(mobile.m_drawZ, 22) << left;
    }
    ResetAnimInfoForTest();
}

} // namespace
