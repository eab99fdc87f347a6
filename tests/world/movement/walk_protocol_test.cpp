// Three hundred walk requests of the real client over loopback against the fake shard's walk
// referee, which acknowledges in order, holds acknowledgements back, refuses, forces steps and
// confirms sequences never sent. Client and shard take turns in one thread: the client ticks and
// requests, the shard answers everything it was sent, the client takes every answer in.

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/session.h"
#include "app/utilities.h"
#include "data/map_view.h"
#include "gump/gump.h"
#include "net/connection_registry.h"
#include "net/container_messages.h"
#include "net/game_connection.h"
#include "net/login_seed.h"
#include "net/movement_messages.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "net/world_object_messages.h"
#include "testkit/fakeshard/fake_shard.h"
#include "testkit/fakeshard/walk_referee.h"
#include "testkit/worldkit/world_env.h"
#include "world/movement/walk_queue.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"

namespace {

using fakeshard::FakeShard;
using fakeshard::WalkReferee;

constexpr uint32_t kPlayerSerial = 0x00000ABC;
constexpr int kStartX = 1000;
constexpr int kStartY = 1000;
constexpr int kRequests = 300;

// The fixture joins a real client connection to the fake shard and keeps the two in step by
// counting messages: read_ and answered_ run from the start of the connection and are compared
// with its own totals. Walk state, session and connection registry are global, so SetUp and
// TearDown both reset them.
class WalkProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        ResetConnectionRegistryForTests();
        InstallClientWiring();
        SetConnectionSeed(0x12345678);
        CNetworkServices services = GetNetworkServices();
        // Waits made through this service return at once, so they do not hold up the one thread
        // that also has to play the shard.
        services.sleep = [](uint32_t) {};
        SetNetworkServices(services);
        GetWalkState() = WalkState {};

        GetSession().playerSerial = kPlayerSerial;
        player_ = new CPlayerMobile(kPlayerSerial, 400, 0);
        player_->m_stamina = player_->m_staminaMax = 50;
        // Facing 2 and the start cell match the position given to each WalkReferee. With different
        // facings at the start, the same request would be a turn on one side and a move on the
        // other.
        player_->m_direction = 2;
        player_->PlaceAt(kStartX, kStartY, 0);
        SetViewCenter(kStartX, kStartY, 0, 0);

        ASSERT_TRUE(shard_.IsListening());
        connection_ = EnsureGameConnection();
        connection_->SetGameServerFlag(true);
        ASSERT_EQ(ConnectGameConnection(fakeshard::kLoopbackAddress, shard_.Port()), 1);
        ASSERT_TRUE(shard_.AcceptClient());
        shard_.SetGameServer(true);
        shard_.SetServerGamePhase(true);
        shard_.SetClientCiphers(fakeshard::kClientStream);
        connection_->SetGamePhase(true);
        // The registry takes ownership of the link through the move; the link itself holds a plain
        // pointer to the connection.
        auto link = std::make_unique<CShardLink>();
        link->connection = connection_;
        SetCurrentShardLink(AddShardLink(std::move(link)));
    }
    void TearDown() override
    {
        ResetConnectionRegistryForTests();
        InstallClientWiring();
        SetConnectionSeed(0);
        GetWalkState() = WalkState {};
        GetSession().playerSerial = 0;
    }

    // One turn of the shard: it reads every message the client sent since its last turn and
    // answers; when the client sent nothing it releases what it held. Returns false on a broken
    // connection.
    bool ShardTurn(WalkReferee& referee)
    {
        // The output has to leave the client before the count below is taken, or the shard would
        // try to read messages that are still waiting inside the client.
        while (connection_->HasPendingOutput()) {
            PumpNetwork();
            if (!connection_->IsOpen())
                return false;
        }
        const uint64_t sent = connection_->SentTotals().MessageCount();
        std::vector<fakeshard::Message> replies;
        // A client at its limit of four unanswered steps falls silent, so this release is what
        // gets it walking again. It also empties the referee at the end, when no more requests are
        // made.
        if (sent == read_)
            replies = referee.Flush();
        // With sent at 12 and read_ at 10 this reads two messages. Their answers are gathered
        // first and go out together below, in the order the referee gave them.
        for (; read_ < sent; ++read_) {
            auto message = shard_.ReadMessage();
            if (!message)
                return false;
            for (auto& reply : referee.OnClientMessage(*message))
                replies.push_back(std::move(reply));
        }
        for (const auto& reply : replies) {
            if (!shard_.SendMessage(reply))
                return false;
            ++answered_;
        }
        // The client takes in every answer; the bound only stops a broken test.
        for (int pass = 0; pass < 10000 && connection_->ReceivedTotals().MessageCount() < answered_; ++pass)
            PumpNetwork();
        // Fewer messages than answered_ means that the bound was hit, more means that the client
        // counted one this turn did not send; either fails the turn.
        return connection_->ReceivedTotals().MessageCount() == answered_;
    }

    FakeShard shard_;
    worldkit::WorldEnvironment world_;
    CPlayerMobile* player_ = nullptr;
    CGameConnection* connection_ = nullptr;
    uint64_t read_ = 0;
    uint64_t answered_ = 0;
};

TEST_F(WalkProtocolTest, ThreeHundredStepsEndWhereTheShardSays)
{
    fakeshard::WalkPolicy policy;
    policy.delayPercent = 30;
    policy.refusePercent = 3;
    policy.forcePercent = 5;
    policy.resyncPercent = 2;
    policy.seed = 20240611;
    WalkReferee referee(kPlayerSerial, 400, { kStartX, kStartY, 0, 2 }, policy);

    // A small generator of its own keeps the walk the same on every run. From 7 the first state is
    // 4029102, whose upper half is 61, so draw(10) gives 1 and the first round already draws a new
    // direction.
    uint32_t random = 7;
    auto draw = [&](int n) {
        random = random * 214013u + 2531011u;
        return static_cast<int>((random >> 16) % static_cast<uint32_t>(n));
    };
    int direction = 2;
    int rounds = 0;
    int mostUnacknowledged = 0;
    for (; rounds < 20000; ++rounds) {
        const WalkState& walk = GetWalkState();
        const bool done = referee.Tally().requests >= kRequests;
        // Enough requests alone do not end the walk. Steps may still be queued, answers held or a
        // position on its way, and the comparison at the end holds only once both sides have
        // settled.
        if (done && walk.queue.count == 0 && !walk.blocked && !referee.HasHeld()
            && referee.Tally().resyncRequests == referee.Tally().positionsSent)
            break;
        AdvancePlayerWalk();
        if (!done) {
            // The direction is drawn again in about three rounds of ten. Keeping it otherwise
            // matters, because a request in a new direction only turns the player and covers no
            // ground.
            if (draw(10) < 3)
                direction = draw(8);
            RequestWalkStep(direction + 1, draw(4) == 0 ? 1 : 0, true);
        }
        // The queue's count would be too high here: a step acknowledged before it is shown stays
        // queued until it is shown.
        int unacknowledged = 0;
        for (int i = 0; i < walk.queue.count; ++i)
            unacknowledged += !walk.queue.steps[i].acknowledged;
        mostUnacknowledged = std::max(mostUnacknowledged, unacknowledged);
        ASSERT_LE(walk.outstanding, 4);
        ASSERT_TRUE(ShardTurn(referee)) << "round " << rounds;
    }
    // Reaching the cap means that the two sides never settled, for example because a step stayed
    // in the queue.
    ASSERT_LT(rounds, 20000);

    const fakeshard::WalkTally& tally = referee.Tally();
    RecordProperty("rounds", rounds);
    RecordProperty("tally",
        "requests " + std::to_string(tally.requests) + ", delayed " + std::to_string(tally.delayed) + ", refused "
            + std::to_string(tally.refused) + ", forced " + std::to_string(tally.forced) + ", stray "
            + std::to_string(tally.strayAcks) + ", resyncs " + std::to_string(tally.resyncRequests));
    EXPECT_GE(tally.requests, kRequests);
    // Every kind of answer came up.
    EXPECT_GT(tally.delayed, 10);
    EXPECT_GT(tally.refused, 0);
    EXPECT_GT(tally.forced, 0);
    EXPECT_GT(tally.strayAcks, 0);
    EXPECT_GT(tally.resyncRequests, 0);
    // The client kept its sequence, never had more than four steps unanswered and asked for its
    // position once until it got it.
    EXPECT_EQ(tally.outOfSequence, 0);
    EXPECT_LE(tally.mostUnanswered, 4);
    EXPECT_LE(mostUnacknowledged, 4);
    EXPECT_EQ(tally.repeatedResyncs, 0);
    EXPECT_FALSE(GetWalkState().resyncSent);

    const fakeshard::WalkPosition& at = referee.Position();
    EXPECT_EQ(player_->m_x, at.x);
    EXPECT_EQ(player_->m_y, at.y);
    EXPECT_EQ(player_->m_z, at.z);
    // The mask keeps the facing, 0 to 7, and drops any higher bits of the direction.
    EXPECT_EQ(player_->m_direction & 7, at.facing);
    // The view centre moves when a step is acknowledged and the player when it is shown, so the
    // two agree only after both have caught up.
    EXPECT_EQ(GetMapViewState().centerX, at.x);
    EXPECT_EQ(GetMapViewState().centerY, at.y);
}

TEST_F(WalkProtocolTest, UsingAContainerOpensItsWindowWithTheContents)
{
    WalkReferee referee(kPlayerSerial, 400, { kStartX, kStartY, 0, 2 }, {});
    constexpr uint32_t kBag = 0x40000E75;
    fakeshard::ShardContainer bag { kBag, 0x3C,
        { { 0x40000E80, 3821, 12, 40, 50, 0 }, { 0x40000E81, 3821, 3, 60, 70, 0 } } };
    referee.AddContainer(bag);
    world_.Tile(3701).flags = kTileFlagContainer;
    // The bag has to be in the client's world before the shard's answer arrives, as its contents
    // are expected to have this very object as parent.
    CDynamicItem* container = CreateServerObject(kBag, 3701, 0);
    container->PlaceAt(kStartX + 1, kStartY, 0);

    // Message 0x06 carries the serial with the highest byte first, so the last four bytes are
    // kBag.
    std::array<uint8_t, 5> use { 0x06, 0x40, 0x00, 0x0E, 0x75 };
    SendGameMessage(use);
    ASSERT_TRUE(ShardTurn(referee));
    // This is the second entry of the bag, so finding it shows that the client read past the
    // first. Its amount of 3 differs from the first entry's 12.
    CDynamicItem* coins = FindObjectBySerial(0x40000E81);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->m_parent, container);
    EXPECT_EQ(coins->m_amount, 3);
    EXPECT_NE(FindGumpForObject(container), nullptr);
}

} // namespace
