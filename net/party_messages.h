#pragma once
// The party messages: sub-command 6 of the extended message (0xBF) in both directions, a party
// command byte after the sub-command. Incoming ones keep the party table (world/party.h): the
// member list, a removal, party text and an invitation. Outgoing ones ask the server to add or
// remove a member, speak to the party or to one member, set the loot flag, and answer an
// invitation.

#include <cstdint>
#include <string_view>

class CMessageReader;

// The incoming party command; the reader stands after the extended message's sub-command.
void HandlePartyCommand(CMessageReader& reader);

// The longest private and public party texts, in UTF-16 units before the terminator.
inline constexpr size_t kPartyPrivateTextUnits = 116;
inline constexpr size_t kPartyPublicTextUnits = 118;
// The longest incoming party text, in UTF-16 units.
inline constexpr size_t kPartyIncomingTextUnits = 2048;
// The name an entry gets when its member is not in the world as the list arrives.
inline constexpr const char* kPartyMemberNotOnline = "<Not Online>";

// 1: u32 serial of the player to add (0: the server asks for a target).
void SendPartyAddMember(uint32_t serial);
// 2: u32 serial of the member to remove.
void SendPartyRemoveMember(uint32_t serial);
// 3: u32 addressee; UTF-16 big-endian text, cut at 116 units, and a zero unit.
void SendPartyPrivateMessage(std::u16string_view text, uint32_t serial);
// 4: UTF-16 big-endian text, cut at 118 units, and a zero unit.
void SendPartyPublicMessage(std::u16string_view text);
// 6: byte can-loot flag of the party table.
void SendPartyLootSetting();
// 8: u32 leader of the pending invitation; then the loot setting.
void SendPartyAccept(uint32_t leader);
// 9: u32 leader of the pending invitation.
void SendPartyDecline(uint32_t leader);
