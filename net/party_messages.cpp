/*
 * Builds the outgoing party requests in stack buffers and applies incoming party commands to the
 * shared table behind GetPartyMembers. An outgoing request is appended field by field in one &&
 * chain and sent only if every append succeeded. An incoming command is chosen by its first byte:
 * a member list or a removal clears the table and works through the serials with ReadMembers, a
 * text line looks its sender up in the table, and an invitation only records who asked. Slot 0 is
 * the leader's throughout.
 */
#include "net/party_messages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>

#include "app/report.h"
#include "app/session.h"
#include "app/wide_chars.h"
#include "comms/system_messages.h"
#include "gumps/character/status_gump.h"
#include "gumps/social/party_gump.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "world/party.h"
#include "world/world_objects.h"
#include "world/target_lists.h"
#include "world/world_store.h"

namespace {

constexpr uint16_t kPartySubcommand = 6;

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
    // Without a NUL, find returns npos and min picks limit; substr then stops at the real end of
    // the text. With limit 116, "hi" gives 2 units and a 200-unit text gives 116.
    text = text.substr(0, std::min(text.find(u'\0'), limit));
    const char16_t zero = 0;
    // The zero unit is appended separately because a string view need not be followed by one.
    return AppendWideCharsBigEndian(buffer, text.data(), text.size()) && AppendWideCharsBigEndian(buffer, &zero, 1);
}

} // namespace

// ---- Outgoing ----------------------------------------------------------------------------------------------------

void SendPartyAddMember(uint32_t serial) { SendSerialCommand(1, serial); }
void SendPartyRemoveMember(uint32_t serial) { SendSerialCommand(2, serial); }

void SendPartyPrivateMessage(std::u16string_view text, uint32_t serial)
{
    Buffer buffer {};
    if (Begin(buffer, 3) && AppendUInt32(buffer, serial) && AppendText(buffer, text, kPartyPrivateTextUnits))
        SendGameMessage(buffer);
}

void SendPartyPublicMessage(std::u16string_view text)
{
    Buffer buffer {};
    if (Begin(buffer, 4) && AppendText(buffer, text, kPartyPublicTextUnits))
        SendGameMessage(buffer);
}

void SendPartyLootSetting()
{
    Buffer buffer {};
    if (Begin(buffer, 6) && AppendByte(buffer, GetPartyMembers().canLoot))
        SendGameMessage(buffer);
}

void SendPartyAccept(uint32_t leader)
{
    SendSerialCommand(8, leader);
    SendPartyLootSetting();
}

void SendPartyDecline(uint32_t leader) { SendSerialCommand(9, leader); }

// ---- Incoming ----------------------------------------------------------------------------------------------------

namespace {

enum PartyCommand : uint8_t {
    kMemberList = 1,
    kRemoval = 2,
    kPrivateText = 3,
    kPublicText = 4,
    kPartyText = 5,
    kInvitation = 7,
};

uint32_t PlayerSerial()
{
    // Without a player object the session's serial is used, so the leader and removal checks still
    // have a serial to compare.
    if (const CPlayerMobile* player = GetPlayer())
        return player->GetSerial();
    return GetSession().playerSerial;
}

CMobile* FindMobile(uint32_t serial)
{
    CDynamicItem* object = FindObjectBySerial(serial);
    // The downcast is valid only after IsMobile; items that are not mobiles count as not found.
    return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
}

void RequestStatus(uint32_t serial)
{
    std::array<uint8_t, 10> request {};
    if (BuildStatusRequestMessage(request, 4, serial))
        SendGameMessage(request);
}

void SetName(CPartyMembers::Member& member, std::string_view name)
{
    // Clearing first and copying at most size - 1 characters keeps the name NUL-terminated, as
    // string_view::copy adds no terminator itself.
    member.name = {};
    name.copy(member.name.data(), std::min(name.size(), member.name.size() - 1));
}

void CloseStatusGumpOf(uint32_t serial)
{
    // Deleting null does nothing, so a serial without a status gump needs no check of its own.
    if (serial != 0)
        delete FindStatusGumpBySerial(serial);
}

// Reads count serials and hands each with its slot to perMember; serials past the tenth are read and
// dropped, and a list cut short ends where the message does.
template <typename Fn> void ReadMembers(CMessageReader& reader, int count, Fn&& perMember)
{
    // Callers clear the table first; slots after the last serial read keep that cleared state.
    for (int i = 0; i < count; ++i) {
        const uint32_t serial = reader.UInt32();
        if (reader.HasOverrun())
            return;
        if (i < CPartyMembers::kSlots)
            perMember(GetPartyMembers().members[static_cast<size_t>(i)], serial);
    }
}

void ReadMemberList(CMessageReader& reader)
{
    CPartyMembers& party = GetPartyMembers();
    party.Clear();
    const int count = reader.Byte();
    ReadMembers(reader, count, [](CPartyMembers::Member& member, uint32_t serial) {
        member.serial = serial;
        // A member present in the world joins the target lists, and a status bar already open for
        // it moves to a party slot. Others get the placeholder name; status is requested for both.
        if (CMobile* mobile = FindMobile(member.serial)) {
            if (CStatusGump* bar = FindStatusGumpBySerial(member.serial)) {
                bar->PromoteToPartySlot();
                bar->Redraw();
            }
            AddToTargetLists(mobile);
        } else {
            SetName(member, kPartyMemberNotOnline);
        }
        RequestStatus(member.serial);
    });
    // The flag says whether the player leads, not who does: it is 1 only when the player's serial
    // is in slot 0.
    party.leader = party.members[0].serial == PlayerSerial() ? 1 : 0;
    RefreshPartyGump(party.leader != 0);
}

void ReadRemoval(CMessageReader& reader)
{
    CPartyMembers& party = GetPartyMembers();
    const int count = reader.Byte();
    const uint32_t removed = reader.UInt32();
    // Checked before the table is touched, so a truncated removal leaves the party as it was.
    if (reader.HasOverrun()) {
        ReportError("Party removal: the message ends before the removed member\n");
        return;
    }
    const uint32_t player = PlayerSerial();
    // Slot 0 must be compared before Clear, while it still holds the old leader. With members 10,
    // 20, 30 and player 20, removing 30 rebuilds the list, while removing 10 or 20 ends the party.
    if (removed != party.members[0].serial && removed != player) {
        // One member left; the rest of the party stays.
        party.Clear();
        CloseStatusGumpOf(removed);
        ReadMembers(reader, count, [](CPartyMembers::Member& member, uint32_t serial) {
            member.serial = serial;
            RequestStatus(serial);
        });
        party.leader = party.members[0].serial == player ? 1 : 0;
    } else {
        // The leader or the player left: the party is over.
        party.Clear();
        // The listed serials serve only to close their status gumps; none is stored, so the table
        // stays empty.
        ReadMembers(reader, count, [](CPartyMembers::Member&, uint32_t serial) { CloseStatusGumpOf(serial); });
    }
    SyncPartyList();
}

// "[" + the member's name + "]: " + text; empty when the sender is not a member.
std::u16string PartyLine(uint32_t sender, std::u16string_view text)
{
    // Refused up front, so a zero sender cannot match a slot whose serial is 0.
    if (sender == 0)
        return {};
    for (const CPartyMembers::Member& member : GetPartyMembers().members) {
        if (member.serial != sender)
            continue;
        // strnlen bounds the scan to the array, even if the name fills it without a NUL.
        const std::string_view name(member.name.data(), strnlen(member.name.data(), member.name.size()));
        std::u16string line = u"[" + WidenBytes(name) + u"]: ";
        line.append(text);
        return line;
    }
    return {};
}

void ReadPartyText(CMessageReader& reader)
{
    const uint32_t sender = reader.UInt32();
    if (reader.HasOverrun()) {
        ReportError("Party text: the message ends before the sender\n");
        return;
    }
    std::u16string text;
    while (text.size() < kPartyIncomingTextUnits) {
        uint16_t unit = 0;
        // The text ends at a zero unit, at the end of the message or at the unit limit, whichever
        // comes first; a missing terminator is accepted.
        if (!reader.ReadUInt16(unit) || unit == 0)
            break;
        text.push_back(static_cast<char16_t>(unit));
    }
    const std::u16string line = PartyLine(sender, text);
    // A line from someone outside the party says nothing: no blank line is shown or kept.
    if (line.empty())
        return;
    AppendPartyChatLine(line);
    ShowSystemMessageW(GetSession().partyColour, 3, line.c_str(), "ENU");
}

void ReadInvitation(CMessageReader& reader)
{
    const uint32_t leader = reader.UInt32();
    if (reader.HasOverrun()) {
        ReportError("Party invitation: the message ends before the inviting leader\n");
        return;
    }
    CPartyMembers& party = GetPartyMembers();
    // Nothing is answered here; the serial waits for an accept or a decline, and a newer
    // invitation overwrites an unanswered one.
    party.inviterSerial = leader;
    party.invitationPending = 1;
}

} // namespace

void HandlePartyCommand(CMessageReader& reader)
{
    switch (reader.Byte()) {
    case kMemberList:
        ReadMemberList(reader);
        break;
    case kRemoval:
        ReadRemoval(reader);
        break;
    // The three kinds of text share one reader, so the shown line does not tell a private message
    // from a public one.
    case kPrivateText:
    case kPublicText:
    case kPartyText:
        ReadPartyText(reader);
        break;
    case kInvitation:
        ReadInvitation(reader);
        break;
    default:
        break;
    }
}
