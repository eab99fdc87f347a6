/*
 * Builds and sends outgoing party requests and reads none. Each request is an extended message
 * with the party sub-command and a command byte, sent only when every append succeeded.
 * net/party_messages.cpp defines the same functions, so linking both into one program gives
 * duplicate definitions.
 */
#include "net/party_stand_in.h"

#include <array>
#include <span>

#include "net/message_builders.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "world/party.h"

namespace {

constexpr uint16_t kPartySubcommand = 6;
constexpr size_t kPrivateTextUnits = 116;
constexpr size_t kPublicTextUnits = 118;

using Buffer = std::array<uint8_t, 512>;

bool Begin(Buffer& buffer, uint8_t command)
{
    return BeginExtendedMessage(buffer, kPartySubcommand) && AppendByte(buffer, command);
}

void SendSerialCommand(uint8_t command, uint32_t serial)
{
    Buffer buffer {};
    if (Begin(buffer, command) && AppendUInt32(buffer, serial))
        SendGameMessage(buffer);
}

bool AppendText(Buffer& buffer, std::u16string_view text, size_t limit)
{
    // A NUL inside the text ends it early: two units followed by a NUL send those two and the
    // terminator, 6 bytes in all.
    text = text.substr(0, std::min(text.find(u'\0'), limit));
    const char16_t zero = 0;
    return AppendWideCharsBigEndian(buffer, text.data(), text.size()) && AppendWideCharsBigEndian(buffer, &zero, 1);
}

} // namespace

void SendPartyAddMember(uint32_t serial) { SendSerialCommand(1, serial); }
void SendPartyRemoveMember(uint32_t serial) { SendSerialCommand(2, serial); }

void SendPartyPrivateMessage(std::u16string_view text, uint32_t serial)
{
    Buffer buffer {};
    if (Begin(buffer, 3) && AppendUInt32(buffer, serial) && AppendText(buffer, text, kPrivateTextUnits))
        SendGameMessage(buffer);
}

void SendPartyPublicMessage(std::u16string_view text)
{
    Buffer buffer {};
    if (Begin(buffer, 4) && AppendText(buffer, text, kPublicTextUnits))
        SendGameMessage(buffer);
}

void SendPartyLootSetting()
{
    Buffer buffer {};
    // The flag comes from the party table, so a caller must change it there before calling.
    if (Begin(buffer, 6) && AppendByte(buffer, GetPartyMembers().canLoot))
        SendGameMessage(buffer);
}

void SendPartyAccept(uint32_t leader)
{
    // Acceptance goes first; the loot setting follows as a separate message.
    SendSerialCommand(8, leader);
    SendPartyLootSetting();
}

void SendPartyDecline(uint32_t leader) { SendSerialCommand(9, leader); }
