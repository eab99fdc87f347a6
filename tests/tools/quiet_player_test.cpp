// A player who says and does nothing stays in the test shard's world: the client's keep-alive,
// on a clock the test drives, reaches the shard well inside the time the shard waits for a
// silent client before it drops it.

#include <memory>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/utilities.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/login_seed.h"
#include "platform/clock.h"
#include "testkit/fakeshard/fake_shard.h"
#include "tools/testshard/walk_mode.h"

namespace {

class QuietPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        ResetConnectionRegistryForTests();
        InstallClientWiring();
        SetConnectionSeed(0x12345678);
        platform::SetClockSource(&clock_);
        Tick(0);
        ASSERT_TRUE(shard_.IsListening());
        connection_ = EnsureGameConnection();
        connection_->SetGameServerFlag(true);
        ASSERT_EQ(ConnectGameConnection(fakeshard::kLoopbackAddress, shard_.Port()), 1);
        ASSERT_TRUE(shard_.AcceptClient());
        shard_.SetGameServer(true);
        shard_.SetServerGamePhase(true);
        shard_.SetClientCiphers(fakeshard::kClientStream);
        connection_->SetGamePhase(true);
        auto link = std::make_unique<CShardLink>();
        link->connection = connection_;
        SetCurrentShardLink(AddShardLink(std::move(link)));
    }
    void TearDown() override
    {
        ResetConnectionRegistryForTests();
        InstallClientWiring();
        SetConnectionSeed(0);
        platform::SetClockSource(nullptr);
    }

    // The frame clock as the main loop samples it.
    void Tick(uint32_t ms)
    {
        clock_.Advance(ms);
        SetFrameClocks(clock_.SystemMilliseconds(), static_cast<uint32_t>(clock_.CalendarSeconds()));
    }

    platform::FakeClock clock_ { 0, 0, 5000 };
    fakeshard::FakeShard shard_;
    CGameConnection* connection_ = nullptr;
};

TEST_F(QuietPlayerTest, TheKeepAliveReachesTheShardWellBeforeItDropsASilentClient)
{
    // Two and a half minutes of a quiet player, a second at a time, as the main loop's world tick
    // sends its keep-alive. The shard must hear from the client at least twice within its silence
    // limit, so one keep-alive late on a busy machine does not cost the player the connection.
    int sinceLast = 0;
    int keepAlives = 0;
    for (int second = 1; second <= 150; ++second) {
        Tick(1000);
        SendKeepAlivePing();
        for (int pass = 0; pass < 1000 && connection_->HasPendingOutput(); ++pass) {
            PumpNetwork();
            ASSERT_TRUE(connection_->IsOpen());
        }
        ++sinceLast;
        if (auto message = shard_.ReadMessage(0)) {
            ASSERT_EQ((*message)[0], 0x73);
            EXPECT_LE(sinceLast * 1000 * 2, kClientSilenceMs) << "after " << second << " s";
            sinceLast = 0;
            ++keepAlives;
        }
        ASSERT_LT(sinceLast * 1000, kClientSilenceMs) << "the shard would have dropped the client";
    }
    EXPECT_GE(keepAlives, 2);
    EXPECT_TRUE(connection_->IsOpen());
}

} // namespace
