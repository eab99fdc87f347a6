#include "net/version_config_messages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "app/options.h"
#include "app/report.h"
#include "app/server_config_sync.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "gumps/character/buff_icons_stand_in.h"
#include "gumps/login/login_flow.h"
#include "gumps/social/damage_numbers.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/message_writer.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"

namespace {

// The version replies are short: the id, the length, a value and a few characters.
constexpr size_t kVersionReplySize = 64;

// Diagnostics of the settings files and the logout, shown as system lines when Verbose is on.
void ShowVerbose(const std::string& text)
{
    if (GetOptions().verboseDiagnostics)
        ShowSystemMessage(33, 3, text.c_str());
}

// A 16-bit length, then that many little-endian characters: the first 100 are kept, the rest are
// skipped, so the fields after a long text are read from their place.
std::u16string ReadBuffText(CMessageReader& reader)
{
    const uint16_t count = reader.UInt16();
    const std::span<const uint8_t> bytes = reader.ReadBytes(static_cast<size_t>(count) * 2);
    return LittleEndianUnits(bytes, kMaxBuffTextChars);
}

BuffIconRecord ReadBuffEntry(CMessageReader& reader, uint16_t buffType, int count)
{
    BuffIconRecord record;
    record.buffType = buffType;
    record.entryCount = count;
    record.add = true;
    record.value1 = reader.UInt16();
    record.value2 = reader.UInt16();
    record.value3 = reader.UInt16();
    record.timeLeft = reader.UInt16();
    record.byte1 = reader.Byte();
    record.flag2 = reader.Byte() != 0;
    record.flag3 = reader.Byte() != 0;
    record.flag4 = reader.Byte() != 0;
    record.value4 = reader.UInt16();
    reader.ReadBytes(3);
    for (uint32_t& number : record.numbers)
        number = reader.UInt32();
    ReadBuffText(reader);
    record.text = ReadBuffText(reader);
    ReadBuffText(reader);
    return record;
}

} // namespace

bool BuildVersionQueryReplyMessage(std::span<uint8_t> buffer, uint32_t value)
{
    const char* version = GetClientVersionString();
    return BeginMessage(buffer, 0xBE) && AppendUInt32(buffer, value)
        && AppendBytes(buffer, version, std::strlen(version)) && AppendByte(buffer, 0);
}

bool BuildSkillLockChangeMessage(std::span<uint8_t> buffer, uint16_t skillIndex, uint8_t lockState)
{
    return BeginMessage(buffer, 0x3A) && AppendUInt16(buffer, skillIndex) && AppendByte(buffer, lockState);
}

bool BuildConfigFileMessage(std::span<uint8_t> buffer, uint8_t fileType, std::span<const uint8_t> data)
{
    ShowVerbose("Sending config file packet to server!  File " + std::to_string(fileType) + ".");
    if (!CServerConfigSync::UsesServerFiles())
        return false;
    return BeginMessage(buffer, 0xD0) && AppendByte(buffer, fileType) && AppendBytes(buffer, data.data(), data.size());
}

bool BuildLogoutRequestMessage(std::span<uint8_t> buffer)
{
    ShowVerbose("Sending Logout OK packet!");
    if (!CServerConfigSync::UsesServerFiles())
        return false;
    return BeginMessage(buffer, 0xD1) && AppendByte(buffer, 1);
}

// 0xBD (var): a request for the client version; its content is not read.
void HandleClientVersionRequestMessage(std::span<const uint8_t>)
{
    std::array<uint8_t, kVersionReplySize> buffer {};
    if (BuildClientVersionMessage(buffer, GetClientVersionString()))
        SendGameMessage(buffer);
}

// 0xBE (var): u32 value, answered with itself and the version.
void HandleVersionQueryMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    uint32_t value = 0;
    if (!reader.ReadUInt32(value)) {
        ReportError("Version query (0xBE): no value; dropped\n");
        return;
    }
    std::array<uint8_t, kVersionReplySize> buffer {};
    if (BuildVersionQueryReplyMessage(buffer, value))
        SendGameMessage(buffer);
}

// 0x0B: u32 serial; u16 amount (the damage-number display reads them).
void HandleDamageNumberMessage(std::span<const uint8_t> message)
{
    if (HasWholeFixedLength(message, "Damage number"))
        ShowDamageNumber(message);
}

// 0xD0 (var): byte file type; the file's bytes to the end of the message.
void HandleConfigFileMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    uint8_t type = 0;
    if (!reader.ReadByte(type)) {
        ReportError("Config file (0xD0): no file type; dropped\n");
        return;
    }
    const std::span<const uint8_t> data = reader.ReadBytes(reader.GetRemaining());
    if (CServerConfigSync::UsesServerFiles())
        CServerConfigSync::ReceiveFile(type, data);
    ShowVerbose("Got config file packet from server!  File " + std::to_string(type) + ".");
}

// 0xD1: byte (not used). The server has what it needs: the logout or quit that waited goes on.
void HandleLogoutMessage(std::span<const uint8_t> message)
{
    ShowVerbose("Got Logout OK packet!");
    CMessageReader reader(message);
    reader.Byte();
    CServerConfigSync::OnLogoutConfirmed();
    OnLogoutConfirmed();
}

// 0xDF (var): u32 serial (not used); u16 buff type; u16 entry count (0 removes the buff); then the
// entries, at most 20.
void HandleBuffUpdateMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    reader.UInt32();
    const uint16_t type = reader.UInt16();
    const int count = std::min<int>(reader.UInt16(), kMaxBuffEntries);
    if (count == 0) {
        ReportPlain("PacketManager::HandlePacket - ability update REMOVE for type = %d\n", type);
        BuffIconRecord removal;
        removal.buffType = type;
        CDataRepository::UpdateFromServer(removal);
        return;
    }
    for (int i = 0; i < count; ++i) {
        // An entry cut short carries zeros, as every read past the end gives.
        const BuffIconRecord record = ReadBuffEntry(reader, type, count);
        ReportPlain("PacketManager::HandlePacket - ability update ADD for Abil = %d, SubAbil = %d, Comp = %d\n", type,
            record.value1, record.value2);
        CDataRepository::UpdateFromServer(record);
    }
    if (reader.HasOverrun())
        ReportError("Buff update (0xDF): the message ends inside its %d entries\n", count);
}

void RegisterVersionConfigHandlers()
{
    RegisterMessageHandler(0x0B, HandleDamageNumberMessage);
    RegisterMessageHandler(0xBD, HandleClientVersionRequestMessage);
    RegisterMessageHandler(0xBE, HandleVersionQueryMessage);
    RegisterMessageHandler(0xD0, HandleConfigFileMessage);
    RegisterMessageHandler(0xD1, HandleLogoutMessage);
    RegisterMessageHandler(0xDF, HandleBuffUpdateMessage);
}
