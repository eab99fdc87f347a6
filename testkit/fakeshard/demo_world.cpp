#include "testkit/fakeshard/demo_world.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "net/byte_order.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/fakeshard/demo_spells.h"
#include "testkit/fakeshard/demo_texts.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

    using Bytes = std::vector<uint8_t>;

    constexpr uint16_t kX = datakit::kDemoStartX;
    constexpr uint16_t kY = datakit::kDemoStartY;
    // The light of early evening: a little dimmer than full day (0), far from night (30).
    constexpr uint8_t kDemoLightLevel = 6;
    constexpr uint32_t kDyeTubSerial = 0x40000103;
    constexpr uint32_t kMirrorSerial = 0x40000104;
    constexpr int kDyeTubDx = 0, kDyeTubDy = 2;

    // A world item (0x1A): the amount only when it is not 1, the hue and flags only when not 0.
    Bytes Item(
        uint32_t serial, uint16_t graphic, int dx, int dy, uint16_t hue = 0, uint16_t amount = 1, uint8_t flags = 0)
    {
        Wire m(0x1A, true);
        m.U32(serial | (amount != 1 ? 0x80000000u : 0)).U16(graphic);
        if (amount != 1)
            m.U16(amount);
        m.U16(uint16_t(kX + dx)).U16(uint16_t(kY + dy) | (hue ? 0x8000 : 0) | (flags ? 0x4000 : 0)).U8(0);
        if (hue)
            m.U16(hue);
        if (flags)
            m.U8(flags);
        return m.Var();
    }

    struct Worn {
        uint32_t serial;
        uint16_t graphic;
        uint8_t layer;
        uint16_t hue;
    };

    // A mobile with its worn items (0x78); every item carries its hue.
    Bytes Mobile(uint32_t serial, uint16_t body, int dx, int dy, uint8_t facing, uint16_t hue, uint8_t notoriety,
        std::vector<Worn> equipment)
    {
        Wire m(0x78, true);
        m.U32(serial)
            .U16(body)
            .U16(uint16_t(kX + dx))
            .U16(uint16_t(kY + dy))
            .U8(0)
            .U8(facing)
            .U16(hue)
            .U8(0)
            .U8(notoriety);
        for (const Worn& item : equipment)
            m.U32(item.serial).U16(item.graphic | 0x8000).U8(item.layer).U16(item.hue);
        return m.U32(0).Var();
    }

    std::vector<Worn> DemoPlayerClothes()
    {
        using namespace datakit::demo;
        return { { 0x40000400, kShirt, 5, kHueRed }, { 0x40000401, kPants, 4, kHueBlue }, { 0x40000402, kShoes, 3, 0 },
            { 0x40000403, kHair, 11, 0 }, { 0x40000404, kSword, 1, 0 } };
    }

} // namespace

std::vector<ScriptStep> DemoLoginScript(uint16_t gamePort)
{
    ScriptStep login;
    login.expectId = 0x80;
    // A client that knows an internet game room logs in with 0xCF instead.
    login.orId = 0xCF;
    login.clientCiphers = kClientLogin;
    login.replies.push_back(
        Wire(0xA8, true).U8(0).U16(1).U16(0).Text("Caldora", 32).U8(0).U8(0).U32(kLoopbackAddress).Var());
    ScriptStep choice;
    choice.expectId = 0xA0;
    choice.skipOthers = true;
    choice.replies.push_back(Wire(0x8C).U32(kLoopbackAddress).U16(gamePort).U32(kDemoGameKey).Fixed());
    return { login, choice };
}

namespace {

    // The player dressed: the description of his own serial carries his clothes.
    Bytes DemoPlayer(uint16_t skinHue, uint16_t hairHue, uint16_t body = datakit::demo::kHumanBody, bool hair = true)
    {
        std::vector<Worn> clothes = DemoPlayerClothes();
        if (!hair)
            std::erase_if(clothes, [](const Worn& item) { return item.graphic == datakit::demo::kHair; });
        for (Worn& item : clothes)
            if (item.graphic == datakit::demo::kHair)
                item.hue = hairHue;
        return Mobile(kDemoPlayerSerial, body, 0, 0, 4, skinHue, 1, clothes);
    }

} // namespace

std::vector<std::vector<uint8_t>> DemoWorldMessages()
{
    using namespace datakit::demo;
    std::vector<std::vector<uint8_t>> world {
        DemoPlayer(0x83EA, 0),
        Item(0x40000100, kIngots, 2, 1, 0, 12),
        Item(0x40000101, kBackpack, -2, 2, kHueRed),
        // The crystal can be picked up and put down (flag 0x20: movable).
        Item(0x40000102, kCrystal, 1, -2, 0, 1, 0x20),
        Item(kDyeTubSerial, kDyeTub, kDyeTubDx, kDyeTubDy),
        Item(kMirrorSerial, kMirror, -1, -2),
        Item(kDemoMahjongTableSerial, kTable, 6, -8, kHueGreen),
        Mobile(0x00000200, kHumanBody, 3, 0, 2, 0x83EA, 1,
            { { 0x40000201, kShirt, 5, kHueGreen }, { 0x40000202, kPants, 4, 0 }, { 0x40000203, kHat, 6, kHueYellow },
                { 0x40000204, kShoes, 3, 0 } }),
        Mobile(0x00000201, kWolfBody, -5, 1, 6, 0, 3, {}),
        Mobile(0x00000202, kHumanBody, -2, 5, 1, 0x83EA, 1,
            { { 0x40000205, kRobe, 22, kHueBlue }, { 0x40000206, kHair, 11, 0 }, { 0x40000207, kHorseMount, 25, 0 } }),
        // Seated at the table in the house.
        Mobile(0x00000203, kHumanBody, 4, -8, 4, 0x83EA, 1,
            { { 0x40000208, kShirt, 5, kHueYellow }, { 0x40000209, kPants, 4, kHueBlue },
                { 0x4000020A, kHair, 11, 0 } }),
        Wire(0x2E).U32(0x40000300).U16(kBackpack).U8(0).U8(0x15).U32(kDemoPlayerSerial).U16(0).Fixed(),
    };
    // The books on the table, the bulletin board and the sign.
    for (std::vector<uint8_t>& item : DemoTexts::WorldItems())
        world.push_back(std::move(item));
    return world;
}

std::vector<uint8_t> DemoLoginConfirm(uint16_t body)
{
    return Wire(0x1B)
        .U32(kDemoPlayerSerial)
        .U32(0)
        .U16(body)
        .U16(kX)
        .U16(kY)
        .U16(uint16_t(datakit::kDemoStartZ))
        .U8(4)
        .U8(0)
        .U32(0)
        .U16(0)
        .U16(0)
        .U16(6144)
        .U16(4096)
        .U32(0)
        .U16(0)
        .Fixed();
}

WalkPosition DemoStartPosition() { return { kX, kY, datakit::kDemoStartZ, 4 }; }

std::vector<ShardContainer> DemoContainers()
{
    using namespace datakit::demo;
    constexpr uint16_t kBackpackArt = 60;
    constexpr uint16_t kBoxArt = 67;
    return {
        { kDemoBagSerial, kBackpackArt,
            { { 0x40000110, kCoins, 120, 56, 74, 0 }, { 0x40000111, kIngots, 12, 96, 118, 0 },
                { 0x40000112, kCrystal, 1, 150, 96, 0 }, { kDemoBoxSerial, kWoodenBox, 1, 124, 70, 0 } } },
        { kDemoBoxSerial, kBoxArt, { { 0x40000121, kCoins, 4, 40, 70, 0 }, { 0x40000122, kIngots, 3, 100, 80, 0 } } },
        { kDemoBackpackSerial, kBackpackArt,
            { { 0x40000310, kCoins, 35, 60, 80, 0 }, { 0x40000311, kIngots, 5, 120, 110, 0 },
                { 0x40000312, kWoodenBox, 1, 140, 76, kHueBlue }, { kDemoMapSerial, kMapScroll, 1, 90, 120, 0 },
                DemoSpellbookItem() } },
        { 0x40000312, kBoxArt, { { 0x40000313, kCrystal, 1, 80, 80, 0 } } },
    };
}

std::vector<ShardGroundItem> DemoGroundItems()
{
    using namespace datakit::demo;
    return {
        { { 0x40000100, kIngots, 12, uint16_t(kX + 2), uint16_t(kY + 1), 0 }, 0 },
        { { 0x40000102, kCrystal, 1, uint16_t(kX + 1), uint16_t(kY - 2), 0 }, 0 },
    };
}

namespace {

    bool IsCreateRequest(const Bytes& request) { return request.size() >= 86 && request[0] == 0x00; }

    // A create request (0x00) chooses the body by its female (bit 0) and elf (bit 1) flags at
    // offset 70, and sends the skin hue + 1, the hair style and the hair hue + 1 from offset 80.
    uint16_t CreatedBody(const Bytes& request)
    {
        using namespace datakit::demo;
        const bool female = request[70] & 0x01;
        const bool elf = request[70] & 0x02;
        return uint16_t(elf ? (female ? kElfFemaleBody : kElfMaleBody) : (female ? kFemaleBody : kHumanBody));
    }

    // The demo has one hair style: any style but none gets it.
    Bytes CreatedPlayer(const Bytes& request)
    {
        const auto hue
            = [&](size_t at) { return uint16_t(std::max(LoadBigEndian16(request.data() + at), uint16_t(1)) - 1); };
        return DemoPlayer(hue(80), hue(84), CreatedBody(request), LoadBigEndian16(request.data() + 82) != 0);
    }

    // What follows a play or create request: the confirmation, the login-complete notice and the
    // world, where a created character enters with the body and hues it was made with; then early
    // evening: the clock, a dimmer light, the theme asked for and a chime by the house.
    std::vector<Bytes> EntryReplies(const Bytes& request)
    {
        const bool created = IsCreateRequest(request);
        std::vector<Bytes> replies { DemoLoginConfirm(created ? CreatedBody(request) : datakit::demo::kHumanBody),
            Wire(0x55).Fixed() };
        for (auto& m : DemoWorldMessages())
            replies.push_back(std::move(m));
        // The world's first message is the player's own.
        if (created)
            replies[2] = CreatedPlayer(request);
        replies.push_back(Wire(0x5B).U8(19).U8(30).U8(0).Fixed());
        replies.push_back(Wire(0x4F).U8(kDemoLightLevel).Fixed());
        replies.push_back(Wire(0x6D).U16(0).Fixed());
        replies.push_back(Wire(0x54).U8(1).U16(3).U16(0).U16(kX + 2).U16(kY).U16(0).Fixed());
        return replies;
    }

} // namespace

std::vector<ScriptStep> DemoGameScript()
{
    ScriptStep gameLogin;
    gameLogin.expectId = 0x91;
    // Queued before the game phase, sent after it: both client ciphers.
    gameLogin.clientCiphers = kClientLogin | kClientStream;
    gameLogin.serverGamePhase = true;
    Wire list(0xA9, true);
    list.U8(2).Text("Aldric", 30).Text("", 30).Text("Brenna", 30).Text("", 30);
    for (int i = 0; i < 3; ++i)
        list.Text("", 60);
    list.U8(1).U8(0).Text("Caldora", 31).Text("The Fountain", 31).U32(0);
    gameLogin.replies.push_back(list.Var());

    ScriptStep play;
    play.expectId = 0x5D;
    // A character created in place of one played enters the world the same way.
    play.orId = 0x00;
    play.skipOthers = true;
    play.clientCiphers = kClientStream;
    play.repliesFor = EntryReplies;
    return { gameLogin, play };
}

std::vector<Message> DemoWorkshopReplies(const std::vector<uint8_t>& message)
{
    if (message.size() == 5 && message[0] == 0x06) {
        const uint32_t serial = LoadBigEndian32(message.data() + 1);
        if (serial == kDyeTubSerial)
            return { Wire(0x95).U32(kDyeTubSerial).U16(0).U16(datakit::demo::kDyeTub).Fixed() };
        if (serial == kMirrorSerial)
            return { Wire(0xBF, true).U16(0x2A).U8(0).U8(1).Var() }; // a human male
    } else if (message.size() == 9 && message[0] == 0x95 && LoadBigEndian32(message.data() + 1) == kDyeTubSerial) {
        const uint16_t hue = LoadBigEndian16(message.data() + 7);
        return { Item(kDyeTubSerial, datakit::demo::kDyeTub, kDyeTubDx, kDyeTubDy, hue) };
    } else if (message.size() == 15 && message[0] == 0xBF && LoadBigEndian16(message.data() + 3) == 0x2A) {
        // Skin hue + 1, hair item, hair hue + 1, ...: the demo keeps its one hair style.
        const auto hue
            = [&](size_t at) { return uint16_t(std::max(LoadBigEndian16(message.data() + at), uint16_t(1)) - 1); };
        return { DemoPlayer(hue(5), hue(9)) };
    }
    return {};
}

Message DemoVitals::Status(uint32_t serial) const
{
    Wire w(0x11, true);
    w.U32(serial);
    if (serial != kDemoPlayerSerial)
        return w.Text("Wanderer", 30).U16(40).U16(50).U8(0).U8(0).Var();
    w.Text("Aldric", 30).U16(m_hits).U16(kHitsMax).U8(0).U8(5);
    w.U8(0).U16(60).U16(45).U16(35); // strength, dexterity, intelligence
    w.U16(70).U16(90).U16(30).U16(40); // stamina, mana
    w.U32(1234).U16(12).U16(88); // gold, armour, weight
    w.U16(250).U8(1); // maximum weight, race
    w.U16(225).U8(1).U8(5); // stat cap, followers
    w.U16(10).U16(5).U16(uint16_t(-3)).U16(7).U16(20); // resistances, luck
    w.U16(3).U16(9).U32(0); // damage, tithing
    return w.Var();
}

namespace {

    constexpr uint16_t kPartySubcommand = 6;

    Wire Party(uint8_t command)
    {
        Wire w(0xBF, true);
        w.U16(kPartySubcommand).U8(command);
        return w;
    }

    // Party text (3 private, 4 public) from a member: big-endian units and a terminator.
    Message PartyText(uint8_t command, uint32_t sender, const std::u16string& text)
    {
        Wire w = Party(command);
        w.U32(sender);
        for (char16_t c : text)
            w.U16(c);
        return w.U16(0).Var();
    }

    // A line on the client's system line (8-bit speech from no one).
    Message SystemLine(const std::string& text)
    {
        return Wire(0x1C, true)
            .U32(0xFFFFFFFF)
            .U16(0xFFFF)
            .U8(0)
            .U16(0x0035)
            .U16(3)
            .Text("System", 30)
            .Text(text, text.size() + 1)
            .Var();
    }

    // The big-endian units from `at` up to a terminator or the end.
    std::u16string UnitsFrom(const std::vector<uint8_t>& m, size_t at)
    {
        std::u16string text;
        for (; at + 1 < m.size(); at += 2) {
            const char16_t c = char16_t(LoadBigEndian16(m.data() + at));
            if (c == 0)
                break;
            text.push_back(c);
        }
        return text;
    }

} // namespace

std::vector<Message> DemoParty::Opening() const
{
    return { Party(7).U32(kLeader).Var(),
        SystemLine("Wanderer invites you to his party. Type /accept to join or /decline to refuse.") };
}

std::vector<Message> DemoParty::OnClientMessage(const std::vector<uint8_t>& message)
{
    std::vector<Message> out;
    if (message.size() >= 10 && message[0] == 0x34 && message[5] == 4 && LoadBigEndian32(message.data() + 6) == kLeader
        && m_greetingDue) {
        // The client knows the leader's name now, so his line carries it.
        m_greetingDue = false;
        out.push_back(PartyText(4, kLeader, u"Welcome, friend! Type / and a line to speak to the party."));
        return out;
    }
    // 0xBF, length, sub-command 6, the party command.
    if (message.size() < 6 || message[0] != 0xBF || LoadBigEndian16(message.data() + 3) != kPartySubcommand)
        return out;
    const uint8_t command = message[5];
    if (command == 8 && !m_inParty && message.size() >= 10 && LoadBigEndian32(message.data() + 6) == kLeader) {
        m_inParty = true;
        m_greetingDue = true;
        out.push_back(Party(1).U8(2).U32(kLeader).U32(kDemoPlayerSerial).Var());
    } else if (command == 9) {
        out.push_back(SystemLine("You decline the invitation."));
    } else if (command == 4 && m_inParty) {
        out.push_back(PartyText(4, kDemoPlayerSerial, UnitsFrom(message, 6)));
    } else if (command == 3 && m_inParty && message.size() >= 10) {
        out.push_back(PartyText(3, kDemoPlayerSerial, UnitsFrom(message, 10)));
    } else if (command == 2 && m_inParty) {
        // Whoever is named, a party of two is over: the player is told he left.
        m_inParty = false;
        out.push_back(Party(2).U8(1).U32(kDemoPlayerSerial).U32(kLeader).Var());
        out.push_back(SystemLine("You have left the party."));
    }
    return out;
}

DemoPaperdoll::DemoPaperdoll()
{
    for (const Worn& item : DemoPlayerClothes())
        m_items.push_back({ item.serial, item.graphic, item.hue });
}

std::vector<Message> DemoPaperdoll::OnClientMessage(const std::vector<uint8_t>& message)
{
    std::vector<Message> out;
    if (message.size() >= 5 && message[0] == 0x06
        && LoadBigEndian32(message.data() + 1) == (kDemoPlayerSerial | 0x80000000u)) {
        out.push_back(Wire(0x88).U32(kDemoPlayerSerial).Text(kTitle, 60).U8(0x02).Fixed());
    } else if (message.size() >= 10 && message[0] == 0x13) {
        const uint32_t serial = LoadBigEndian32(message.data() + 1);
        const uint8_t layer = message[5];
        for (const Known& item : m_items)
            if (item.serial == serial && layer > 0 && layer < 30)
                out.push_back(Wire(0x2E)
                                  .U32(serial)
                                  .U16(item.graphic)
                                  .U8(0)
                                  .U8(layer)
                                  .U32(LoadBigEndian32(message.data() + 6))
                                  .U16(item.hue)
                                  .Fixed());
    }
    return out;
}

DemoVitals::DemoVitals()
{
    // A few trained skills (ids as the data kit's table), the usable ones among them.
    const std::pair<int, uint16_t> trained[] = { { 0, 505 }, { 1, 320 }, { 3, 255 }, { 9, 180 }, { 14, 410 },
        { 21, 612 }, { 25, 720 }, { 27, 333 }, { 33, 150 }, { 40, 808 }, { 43, 450 } };
    for (const auto& [id, value] : trained)
        m_skills[size_t(id)].value = value;
    m_skills[25].lock = 1;
    m_skills[40].lock = 2;
}

// 0x3A 0xDF: one skill with its cap.
Message DemoVitals::SkillUpdate(int id) const
{
    const Skill& skill = m_skills[size_t(id)];
    return Wire(0x3A, true).U8(0xDF).U16(uint16_t(id)).U16(skill.value).U16(skill.value).U8(skill.lock).U16(1000).Var();
}

std::vector<Message> DemoVitals::Opening() const
{
    return { Wire(0x24).U32(kDemoPlayerSerial).U16(8).Fixed(), Status(kDemoPlayerSerial) };
}

std::vector<Message> DemoVitals::OnClientMessage(const std::vector<uint8_t>& message)
{
    std::vector<Message> out;
    if (message.size() >= 10 && message[0] == 0x34 && message[5] == 4) {
        out.push_back(Status(LoadBigEndian32(message.data() + 6)));
    } else if (message.size() >= 10 && message[0] == 0x34 && message[5] == 5) {
        // The player's skills, with caps: (number from 1, value, base, lock, cap).
        Wire skills(0x3A, true);
        skills.U8(2);
        for (int id = 0; id < kSkillCount; ++id) {
            const Skill& skill = m_skills[size_t(id)];
            skills.U16(uint16_t(id + 1)).U16(skill.value).U16(skill.value).U8(skill.lock).U16(1000);
        }
        out.push_back(skills.U16(0).Var());
    } else if (message.size() >= 6 && message[0] == 0x3A) {
        // A lock change: u16 skill, byte lock. Kept, and told back as the skill's update.
        const int id = LoadBigEndian16(message.data() + 3);
        if (id < kSkillCount && message[5] <= 2) {
            m_skills[size_t(id)].lock = message[5];
            out.push_back(SkillUpdate(id));
        }
    } else if (message.size() >= 5 && message[0] == 0x12 && message[3] == 0x24) {
        // A skill used ("id 0"): a line, and a tenth of a point for the practice.
        const bool ended = std::memchr(message.data() + 4, 0, message.size() - 4) != nullptr;
        const int id = ended ? std::atoi(reinterpret_cast<const char*>(message.data() + 4)) : -1;
        if (id >= 0 && id < kSkillCount) {
            Skill& skill = m_skills[size_t(id)];
            if (skill.lock == 0 && skill.value < 1000)
                ++skill.value;
            out.push_back(SystemLine("You practise skill " + std::to_string(id) + "."));
            out.push_back(SkillUpdate(id));
        }
    } else if (!message.empty() && message[0] == 0x02 && ++m_steps % 2 == 0) {
        m_hits = m_hits < 35 ? kHitsMax : uint16_t(m_hits - 5);
        out.push_back(Wire(0xA1).U32(kDemoPlayerSerial).U16(kHitsMax).U16(m_hits).Fixed());
    }
    return out;
}

DemoCourseMap::DemoCourseMap()
    : m_pins { { 60, 70 }, { 110, 40 }, { 170, 95 } }
{
}

std::vector<Message> DemoCourseMap::OnClientMessage(const std::vector<uint8_t>& message)
{
    std::vector<Message> out;
    const auto plot = [](uint8_t action, uint8_t pin, uint16_t x, uint16_t y) {
        return Wire(0x56).U32(kDemoMapSerial).U8(action).U8(pin).U16(x).U16(y).Fixed();
    };
    if (message.size() >= 5 && message[0] == 0x06 && LoadBigEndian32(message.data() + 1) == kDemoMapSerial) {
        out.push_back(
            Wire(0x90).U32(kDemoMapSerial).U16(5021).U16(kLeft).U16(kTop).U16(kRight).U16(kBottom).U16(kWidth).U16(kHeight).Fixed());
        out.push_back(plot(5, 0, 0, 0));
        for (const Pin& pin : m_pins)
            out.push_back(plot(1, 0, pin.x, pin.y));
        out.push_back(plot(7, m_editable ? 1 : 0, 0, 0));
        return out;
    }
    // 0x56: serial, action, pin, x, y (relative to the map area).
    if (message.size() < 11 || message[0] != 0x56 || LoadBigEndian32(message.data() + 1) != kDemoMapSerial)
        return out;
    const uint8_t action = message[5];
    const size_t pin = message[6];
    const Pin at { LoadBigEndian16(message.data() + 7), LoadBigEndian16(message.data() + 9) };
    switch (action) {
    case 1:
        m_pins.push_back(at);
        break;
    case 2:
        if (pin <= m_pins.size())
            m_pins.insert(m_pins.begin() + static_cast<std::ptrdiff_t>(pin), at);
        break;
    case 3:
        if (pin < m_pins.size())
            m_pins[pin] = at;
        break;
    case 4:
        if (pin < m_pins.size())
            m_pins.erase(m_pins.begin() + static_cast<std::ptrdiff_t>(pin));
        break;
    case 5:
        m_pins.clear();
        break;
    case 6:
        m_editable = !m_editable;
        out.push_back(plot(7, m_editable ? 1 : 0, 0, 0));
        break;
    default:
        break;
    }
    return out;
}

} // namespace fakeshard
