#pragma once
// The scripted world of the runnable test shard: one account's login (any name and password), one
// shard that redirects back to the same port, two characters, and some items and mobiles around
// the data kit's start point.

#include <cstdint>
#include <vector>

#include "testkit/fakeshard/fake_shard.h"
#include "testkit/fakeshard/walk_referee.h"

namespace fakeshard {

// The key the demo redirect gives; a client that connects with it as its seed is on its game login.
constexpr uint32_t kDemoGameKey = 0x0D0E0F10;
constexpr uint32_t kDemoPlayerSerial = 0x00000ABC;

// The login server's part: the server list after the account login, the redirect after the choice. Each
// part lets other client messages pass while it waits for the next one it answers.
std::vector<ScriptStep> DemoLoginScript(uint16_t gamePort);
// The game server's part: the character list after the game login; after the play request (or a
// create request) the confirmation, the login-complete notice and the world around the start point.
std::vector<ScriptStep> DemoGameScript();
// The login confirmation of the demo player at the start point.
std::vector<uint8_t> DemoLoginConfirm();
// The world messages alone (items, mobiles with equipment, a worn item), as sent.
std::vector<std::vector<uint8_t>> DemoWorldMessages();
// Where the demo player stands and faces after the login confirmation.
WalkPosition DemoStartPosition();
// The containers of the demo world with their contents: the bag on the ground and the player's
// backpack.
std::vector<ShardContainer> DemoContainers();

// The demo player's hits as the demo shard tells them: the player's status bar opened with the
// full status after the login, status requests answered, and hits lowered by 5 every second step
// (back to full below 30), so a bar visibly follows the server.
class DemoVitals {
public:
    std::vector<Message> Opening() const;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message);
    uint16_t Hits() const { return m_hits; }

    static constexpr uint16_t kHitsMax = 100;

private:
    Message Status(uint32_t serial) const;
    uint16_t m_hits = 85;
    int m_steps = 0;
};

// The demo party: the wanderer beside the start point invites the player after the login.
// Accepting forms a party of the two (the wanderer leads) and he greets it once his status is
// known; the player's party lines come back to him as the server sends them to every member, and
// leaving (or removing anyone) ends the party.
class DemoParty {
public:
    static constexpr uint32_t kLeader = 0x00000200;

    std::vector<Message> Opening() const;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message);
    bool InParty() const { return m_inParty; }

private:
    bool m_inParty = false;
    bool m_greetingDue = false;
};

} // namespace fakeshard
