// The player's quick requests: the own paperdoll, the guild window and the quest log, and nothing
// without a player.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "net/send_game_message.h"
#include "testkit/worldkit/world_env.h"
#include "world/quick_actions.h"
#include "world/world_objects.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(QuickActions, EachSendsItsRequestForThePlayer)
{
    InstallClientWiring();
    worldkit::WorldEnvironment env;
    std::vector<Bytes> sent;
    SetGameMessageSink([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    struct Case {
        void (*action)();
        Bytes bytes; // after the id and, for the variable-length ones, the length word
        size_t skip;
    };
    const Case cases[] = {
        { OpenOwnPaperdoll, { 0x06, 0x80, 0, 0x12, 0x34 }, 0 },
        { SendGuildButtonRequest, { 0, 0, 0x12, 0x34, 0, 40, 0x0A }, 3 },
        { SendQuestLogButtonRequest, { 0, 0, 0x12, 0x34, 0, 50, 0x0A }, 3 },
    };
    for (const Case& c : cases)
        c.action();
    EXPECT_TRUE(sent.empty());

    new CPlayerMobile(0x1234, 400, 0);
    for (const Case& c : cases) {
        sent.clear();
        c.action();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Bytes(sent[0].begin() + c.skip, sent[0].end()), c.bytes);
        EXPECT_EQ(sent[0][0], c.skip ? 0xD7 : 0x06);
    }
    SetGameMessageSink(nullptr);
    worldkit::DestroyAllWorldObjects();
}

} // namespace
