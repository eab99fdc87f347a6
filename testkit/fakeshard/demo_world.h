#pragma once
// The scripted world of the runnable test shard: one account's login (any name and password), one
// shard that redirects back to the same port, two characters, and some items and mobiles around
// the data kit's start point.

#include <array>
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
// A created character enters with the body (man, woman, elf) and the skin and hair hues it asked for.
std::vector<ScriptStep> DemoGameScript();
// The login confirmation of the demo player at the start point (a created character's body).
std::vector<uint8_t> DemoLoginConfirm(uint16_t body = 0x0190);
// The world messages alone (items, mobiles with equipment, a worn item), as sent.
std::vector<std::vector<uint8_t>> DemoWorldMessages();
// Where the demo player stands and faces after the login confirmation.
WalkPosition DemoStartPosition();
// The containers of the demo world with their contents: the bag on the ground with a wooden box in
// it, and the player's backpack with another box.
std::vector<ShardContainer> DemoContainers();
// The items on the ground the player can pick up (the crystal and the ingots).
std::vector<ShardGroundItem> DemoGroundItems();
constexpr uint32_t kDemoBagSerial = 0x40000101;
constexpr uint32_t kDemoBoxSerial = 0x40000120;
constexpr uint32_t kDemoBackpackSerial = 0x40000300;
// The map in the player's backpack.
constexpr uint32_t kDemoMapSerial = 0x40000314;
// The mahjong table in the house (testkit/fakeshard/demo_mahjong.h).
constexpr uint32_t kDemoMahjongTableSerial = 0x40000130;

// The dye tub and the mirror of the demo world: using the tub opens the hue picker (0x95) and its
// answer dyes the tub; using the mirror asks for a new look (0xBF 0x2A) and the answer puts the
// chosen skin and hair hues on the player. Other messages get nothing.
std::vector<Message> DemoWorkshopReplies(const std::vector<uint8_t>& message);

// The demo player's hits as the demo shard tells them: the player's status bar opened with the
// full status after the login, status requests answered, and hits lowered by 5 every second step
// (back to full below 30), so a bar visibly follows the server. The player's skills too: the skill
// list on request, a lock change kept and confirmed, and a skill used raised by 0.1.
class DemoVitals {
public:
    DemoVitals();
    std::vector<Message> Opening() const;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message);
    uint16_t Hits() const { return m_hits; }

    static constexpr uint16_t kHitsMax = 100;
    static constexpr int kSkillCount = 55;

    struct Skill {
        uint16_t value = 0;
        uint8_t lock = 0;
    };
    const Skill& SkillAt(int id) const { return m_skills[size_t(id)]; }

private:
    Message Status(uint32_t serial) const;
    Message SkillUpdate(int id) const;
    uint16_t m_hits = 85;
    int m_steps = 0;
    std::array<Skill, kSkillCount> m_skills {};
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

// The demo player's paperdoll as the demo shard answers it: the use request with the paperdoll
// bit opens it (0x88, war mode off, items may be lifted), and a wear request puts the item it names
// back on the player (0x2E) when it is one of the player's own clothes.
class DemoPaperdoll {
public:
    DemoPaperdoll();
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message);

    static constexpr char kTitle[] = "Aldric the Wanderer";

private:
    struct Known {
        uint32_t serial;
        uint16_t graphic;
        uint16_t hue;
    };
    std::vector<Known> m_items;
};

// The map in the player's backpack: using it opens its course map (0x90) with the course the
// shard keeps (a clear, then the pins); the player may edit it: an edit request (0x56 action 6)
// turns editing on or off (answered with action 7), and the edits the client sends change the kept
// course, so the map shows them when it is opened again.
class DemoCourseMap {
public:
    DemoCourseMap();
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message);

    struct Pin {
        uint16_t x;
        uint16_t y;
    };
    const std::vector<Pin>& Pins() const { return m_pins; }
    bool Editable() const { return m_editable; }

    // The world rectangle the map shows and its picture's size: one overview point (4 x 4 cells)
    // to a pixel.
    static constexpr uint16_t kLeft = 1000, kTop = 1152, kRight = 2000, kBottom = 2000;
    static constexpr uint16_t kWidth = 250, kHeight = 212;

private:
    std::vector<Pin> m_pins;
    bool m_editable = false;
};

} // namespace fakeshard
