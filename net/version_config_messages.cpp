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
#include "gumps/character/data_repository.h"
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

// One entry: sub-ability, component and master id; a value; a byte and three flags; the duration
// in seconds (0: no time limit); three bytes; the title, description and third clilocs; three texts,
// of which the second holds the description's arguments.
BuffUpdateRecord ReadBuffEntry(CMessageReader& reader, uint16_t buffType)
{
    BuffUpdateRecord record;
    record.buffType = buffType;
    record.subAbility = reader.UInt16();
    record.component = reader.UInt16();
    record.masterId = reader.UInt16();
    record.value = static_cast<float>(reader.UInt16());
    record.byteValue = reader.Byte();
    for (uint8_t& flag : record.flags)
        flag = reader.Byte() != 0 ? 1 : 0;
    record.duration = reader.UInt16();
    reader.ReadBytes(3);
    record.titleCliloc = static_cast<int32_t>(reader.UInt32());
    record.descriptionCliloc = static_cast<int32_t>(reader.UInt32());
    record.thirdCliloc = static_cast<int32_t>(reader.UInt32());
    ReadBuffText(reader);
    record.descriptionArguments = ReadBuffText(reader);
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
    // A type without an icon is ignored by the repository; the message gets one error line.
    const bool noIcon = type < kFirstBuffType || type > kLastBuffType;
    if (count == 0) {
        if (noIcon)
            ReportError("Buff update (0xDF): buff type %d has no icon; ignored\n", type);
        ReportPlain("PacketManager::HandlePacket - ability update REMOVE for type = %d\n", type);
        BuffUpdateRecord removal;
        removal.buffType = type;
        GetDataRepository().UpdateFromServer(removal, CDataRepository::kRemove, 0);
        return;
    }
    for (int i = 0; i < count; ++i) {
        // An entry cut short carries zeros, as every read past the end gives.
        const BuffUpdateRecord record = ReadBuffEntry(reader, type);
        ReportPlain("PacketManager::HandlePacket - ability update ADD for Abil = %d, SubAbil = %d, Comp = %d\n", type,
            record.subAbility, record.component);
        GetDataRepository().UpdateFromServer(record, CDataRepository::kAddOrUpdate, count);
    }
    if (reader.HasOverrun())
        ReportError("Buff update (0xDF): the message ends inside its %d entries\n", count);
    else if (noIcon)
        ReportError("Buff update (0xDF): buff type %d has no icon; ignored\n", type);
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
