// The data-update messages: the season matrix, the map-block check and its report, the server change
// and the edit server's write-backs.

#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/options.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/season.h"
#include "net/data_update_messages.h"
#include "net/login_confirm_messages.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/lighting.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Delivered;
using fakeshard::Wire;

// The season, the options and the in-world flag are global and outlive a test. SetUp starts from
// season 1 without Desolation, and TearDown puts the shared values back for whatever runs next.
class DataUpdateMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        SetSeason(1);
        GetOptions().desolation = false;
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
    }
    void TearDown() override
    {
        // The sink captures this and must not outlive the fixture.
        SetGameMessageSink(nullptr);
        worldkit::DestroyAllWorldObjects();
        SetSeason(kDefaultSeason);
        GetOptions().desolation = false;
        SetInWorldFlag(false);
    }
    static void Deliver(const Bytes& message)
    {
        const Bytes delivered = Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }

    worldkit::WorldEnvironment env_;
    std::vector<Bytes> sent_;
};

TEST_F(DataUpdateMessagesTest, SeasonMatrix)
{
    struct Case {
        const char* what;
        bool desolation;
        int before;
        int season;
        bool force;
        bool placed;
        int after;
        bool rebuilt;
    };
    const Case cases[] = {
        { "4 without Desolation keeps 1, yet rebuilds", false, 1, 4, false, true, 1, true },
        { "4 with Desolation", true, 1, 4, false, true, 4, true },
        { "the same season does nothing", false, 1, 1, false, true, 1, false },
        { "from 4 only with the force flag", true, 4, 2, false, true, 4, false },
        { "from 4 with the force flag", true, 4, 2, true, true, 2, true },
        { "7 becomes 0", false, 1, 7, false, true, 0, true },
        { "before the player has a position", false, 1, 3, false, false, 3, false },
    };
    // Each row starts from a new player and a set season, so the rows do not depend on their
    // order. Applying a season and rebuilding are checked apart: season 4 without Desolation
    // rebuilds but stays at 1, while season 3 without a player position is applied but does not
    // rebuild.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        worldkit::DestroyAllWorldObjects();
        auto* player = new CPlayerMobile(0x1000, 400, 0);
        if (c.placed)
            player->PlaceAt(100, 100, 5);
        else
            player->m_x = player->m_y = -1;
        GetOptions().desolation = c.desolation;
        SetSeason(c.before);
        // Serves as a marker: 9 is left standing when nothing is rebuilt, and 0 means that the
        // rebuild ran.
        GlobalLightLevel = 9; // cleared by a rebuild
        // The first byte is the season, the second the force flag, which decides whether season 4
        // can be left.
        Deliver(Wire(0xBC).U8(static_cast<uint8_t>(c.season)).U8(c.force ? 1 : 0).Fixed());
        EXPECT_EQ(GetSeason(), c.after);
        EXPECT_EQ(GlobalLightLevel == 0, c.rebuilt);
        // A rebuild must leave the player where he stood, including his height.
        if (c.placed) {
            EXPECT_EQ(player->m_x, 100);
            EXPECT_EQ(player->m_z, 5);
        }
    }
}

TEST_F(DataUpdateMessagesTest, TheMapBlockCheckReportsAMismatchAsC5)
{
    Deliver(Wire(0xC6).Fixed());
    EXPECT_TRUE(IsMapBlockCheckEnabled());
    std::vector<uint8_t> block(196);
    // Neighbouring bytes differ, so a shifted or reordered copy would not compare equal.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i);
    SendMapBlockMismatch(0x01020304, block);
    ASSERT_EQ(sent_.size(), 1u);
    const Bytes& m = sent_[0];
    // One byte of id, four of block number, two zero bytes and the 196 of the block make 203.
    ASSERT_EQ(m.size(), 203u);
    // The number goes out high byte first: 0x01020304 becomes 1, 2, 3, 4.
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 7), (Bytes { 0xC5, 1, 2, 3, 4, 0, 0 }));
    EXPECT_EQ(Bytes(m.begin() + 7, m.end()), block);
    // A block of the wrong size is no report.
    std::array<uint8_t, 203> buffer {};
    // The buffer is large enough, so the refusal comes from the block, which has 10 bytes instead
    // of 196.
    EXPECT_FALSE(BuildMapBlockMismatchMessage(buffer, 1, 0, std::span(block).first(10)));
}

TEST_F(DataUpdateMessagesTest, ServerChangeKeepsTheMapAreaAndEntersTheWorld)
{
    // The last four words are the left edge, top edge, width and height of the map area. They all
    // differ, so swapped fields would show.
    Deliver(Wire(0x76).U16(1).U16(2).U16(3).U8(0).U16(10).U16(20).U16(300).U16(400).Fixed());
    const MapViewState& view = GetMapViewState();
    EXPECT_EQ(view.mapAreaLeft, 10);
    EXPECT_EQ(view.mapAreaTop, 20);
    EXPECT_EQ(view.mapAreaWidth, 300);
    EXPECT_EQ(view.mapAreaHeight, 400);
    EXPECT_TRUE(IsInWorld());
}

TEST_F(DataUpdateMessagesTest, IgnoredAndShortMessagesChangeNothing)
{
    // Without an edit server the write-backs only read; short and lying messages read nothing outside.
    const std::vector<Bytes> messages = {
        Wire(0x94, true).U8(3).U32(0).Raw({ 1, 'S', 'k', 0 }).Var(),
        Wire(0x92, true).U32(0x7FFFFFFF).U32(0).Raw(Bytes(13, 1)).Var(),
        Wire(0x41, true).U32(2).Var(),
        Wire(0x42, true).U32(0x4000).U32(0).U32(0).Var(),
        Wire(0x3F, true).U32(0).U32(0xFFFFFFFF).U32(0).Raw(Bytes(7, 0)).Var(),
        Wire(0x45).U32(0).Fixed(),
        Wire(0x3E).Raw(Bytes(36, 0)).Fixed(),
    };
    // Some rows carry values far beyond their data, such as 0xFFFFFFFF ahead of 7 bytes. The
    // handlers have to stop at the end of the message whatever the fields say.
    for (const Bytes& m : messages)
        Deliver(m);
    EXPECT_EQ(GetSeason(), 1);
    // None of these messages may cause an answer to the server.
    EXPECT_TRUE(sent_.empty());
}

} // namespace
