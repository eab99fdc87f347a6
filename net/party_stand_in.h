#pragma once
// The least of the party messages that the speech line uses before the party message part is
// built: the outgoing requests (0xBF sub-command 6, a party command byte and its fields). The
// party part replaces this file with the same names.

#include <cstdint>
#include <string_view>

// 1: u32 serial of the player to add (0: the server asks for a target).
void SendPartyAddMember(uint32_t serial);
// 2: u32 serial of the member to remove.
void SendPartyRemoveMember(uint32_t serial);
// 3: u32 addressee; UTF-16 big-endian text, at most 116 units, and a zero unit.
void SendPartyPrivateMessage(std::u16string_view text, uint32_t serial);
// 4: UTF-16 big-endian text, at most 118 units, and a zero unit.
void SendPartyPublicMessage(std::u16string_view text);
// 6: byte can-loot flag.
void SendPartyLootSetting();
// 8: u32 leader of the pending invitation; then the loot setting.
void SendPartyAccept(uint32_t leader);
// 9: u32 leader of the pending invitation.
void SendPartyDecline(uint32_t leader);
