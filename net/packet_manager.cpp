#include "net/packet_manager.h"

#include <array>

#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_reader.h"

namespace {

constexpr uint8_t kPauseControlId = 0x33;
constexpr uint8_t kFirstCaseId = 0x0B;
constexpr uint8_t kLastCaseId = 0xDF;

// Every id of the protocol that the server sends and the client handles (0xCD has a case whose
// handler does nothing; 0x0E and 0x35 pass the filter but have no case).
constexpr uint8_t kCaseIds[] = {
    // properties, gumps and house designs
    0xB0,
    0xD6,
    0xD8,
    0xDA,
    0xDD,
    // status, skills and shops
    0x11,
    0x3A,
    0x3B,
    0x74,
    0x9E,
    // version, configuration, logout and buffs
    0x0B,
    0xBD,
    0xBE,
    0xD0,
    0xD1,
    0xDF,
    // server and character lists
    0x81,
    0x82,
    0x85,
    0x86,
    0xA8,
    0xA9,
    // login confirmation, redirect and notices
    0x1B,
    0x55,
    0x8C,
    0xCE,
    // extended message
    0xBF,
    // speech
    0x1C,
    0xC1,
    0xCC,
    // mobile attributes and notices
    0x2C,
    0x2D,
    0x2F,
    0x39,
    0xA1,
    0xA2,
    0xA3,
    // trade, menus, prompts and queries
    0x6F,
    0x7C,
    0x95,
    0x98,
    0x9A,
    0xAB,
    0xC2,
    // books, boards, paperdoll, signs, tips, web pages and help texts
    0x66,
    0x69,
    0x6A,
    0x71,
    0x88,
    0x8B,
    0x93,
    0xA5,
    0xA6,
    0xB7,
    0xD4,
    // light, time, sound, music, war mode and other small messages
    0x4E,
    0x4F,
    0x53,
    0x54,
    0x56,
    0x5B,
    0x6D,
    0x72,
    0x90,
    0xBA,
    0xBB,
    0xC9,
    0xCA,
    0xDB,
    0xDC,
    // data updates
    0x3E,
    0x3F,
    0x40,
    0x41,
    0x42,
    0x43,
    0x44,
    0x45,
    0x57,
    0x76,
    0x92,
    0x94,
    0xBC,
    0xC6,
    // world objects
    0x16,
    0x17,
    0x1A,
    0x1D,
    0x20,
    0x2E,
    0x77,
    0x78,
    0x89,
    0xC4,
    0xD2,
    0xD3,
    // containers and dragging
    0x24,
    0x25,
    0x27,
    0x28,
    0x29,
    0x3C,
    // movement, targets and placement
    0x15,
    0x21,
    0x22,
    0x30,
    0x31,
    0x38,
    0x6C,
    0x97,
    0x99,
    0xAA,
    0xB4,
    0xC8,
    0xDE,
    // effects, weather and animations
    0x23,
    0x65,
    0x6E,
    0x70,
    0x7B,
    0xAF,
    0xC0,
    0xC7,
    // chat, speech and pages
    0x73,
    0xB5,
    0xAE,
    0xB2,
    0xB3,
    0xC3,
    0xCB,
    // profile
    0xB8,
    // the dispatcher's own
    kPauseControlId,
    0xCD,
};

// The 12 ids that a secondary link in the game phase lets through.
constexpr uint8_t kSeveralShardsIds[] = { 0x0E, 0x1B, 0x33, 0x35, 0x73, 0x8C, 0xA9, 0xBD, 0xBE, 0xBF, 0xC3, 0xCB };

constexpr std::array<bool, 256> MakeFlags(std::span<const uint8_t> ids)
{
    std::array<bool, 256> flags {};
    for (uint8_t id : ids)
        flags[id] = true;
    return flags;
}

constexpr std::array<bool, 256> kHasCase = MakeFlags(kCaseIds);
constexpr std::array<bool, 256> kPassesFilter = MakeFlags(kSeveralShardsIds);

constexpr bool CasesInRange()
{
    for (uint8_t id : kCaseIds)
        if (id < kFirstCaseId || id > kLastCaseId)
            return false;
    return true;
}
static_assert(CasesInRange());
static_assert(!kHasCase[0x0E] && !kHasCase[0x35] && kPassesFilter[0x0E] && kPassesFilter[0x35]);

void HandleNothing(std::span<const uint8_t>) { }

std::array<MessageHandler, 256> MakeDefaultHandlers()
{
    std::array<MessageHandler, 256> handlers {};
    handlers[0x73] = HandleIgnoredMessage;
    handlers[0xB5] = HandleIgnoredMessage;
    handlers[0xCD] = HandleNothing;
    return handlers;
}

std::array<MessageHandler, 256>& Handlers()
{
    static std::array<MessageHandler, 256> handlers = MakeDefaultHandlers();
    return handlers;
}

} // namespace

bool HasDispatchCase(uint8_t id) { return kHasCase[id]; }

bool PassesSeveralShardsFilter(uint8_t id) { return kPassesFilter[id]; }

bool RegisterMessageHandler(uint8_t id, MessageHandler handler, MessageHandler* previous)
{
    if (!kHasCase[id] || id == kPauseControlId)
        return false;
    if (previous)
        *previous = Handlers()[id];
    Handlers()[id] = handler;
    return true;
}

MessageHandler GetMessageHandler(uint8_t id) { return Handlers()[id]; }

void ResetMessageHandlers() { Handlers() = MakeDefaultHandlers(); }

void HandleIgnoredMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    uint8_t value = 0;
    reader.ReadByte(value);
}

void PacketManager::HandlePacket(CGameConnection& connection, std::span<uint8_t> message)
{
    if (message.empty())
        return;
    CShardLink* link = FindShardLinkByConnection(&connection);
    SetCurrentShardLink(link);

    const uint8_t id = message[0];
    if (link && &connection != CurrentGameConnection() && connection.GamePhase() && !kPassesFilter[id])
        return;

    connection.CountReceivedMessage(message);

    if (id == kPauseControlId) {
        // A resume matters only while paused, and the connection's delivery handles it then.
        if (message.size() >= 2 && message[1] != 0)
            connection.SetPaused(true);
        return;
    }
    if (MessageHandler handler = Handlers()[id])
        handler(message);
}

void CGameConnection::HandlePacket(std::span<uint8_t> message) { PacketManager::HandlePacket(*this, message); }
