#pragma once
// The movement, target and placement messages: walk acknowledgements (0x22) and refusals (0x21),
// forced steps (0x97), follow (0x15) and pathfind (0x38) requests, the combat target (0x30) and
// the server's confirmation of an attack (0xAA), the follower (0x31) and hostile (0xDE) lists, the
// target cursor (0x6C), multi placement (0x99, 0xB4) and the update range (0xC8).

#include <cstdint>
#include <span>

void HandleFollowMessage(std::span<const uint8_t> message); // 0x15
void HandleWalkRejectMessage(std::span<const uint8_t> message); // 0x21
void HandleWalkAckMessage(std::span<const uint8_t> message); // 0x22
void HandleAttackTargetMessage(std::span<const uint8_t> message); // 0x30
void HandleTargetListWithFlagsMessage(std::span<const uint8_t> message); // 0x31
void HandlePathfindMessage(std::span<const uint8_t> message); // 0x38
void HandleTargetMessage(std::span<const uint8_t> message); // 0x6C
void HandleMovePlayerMessage(std::span<const uint8_t> message); // 0x97
void HandleMultiPlacementMessage(std::span<const uint8_t> message); // 0x99
void HandleAttackOkMessage(std::span<const uint8_t> message); // 0xAA
void HandleMultiPlacementListMessage(std::span<const uint8_t> message); // 0xB4
void HandleUpdateRangeMessage(std::span<const uint8_t> message); // 0xC8
void HandleTargetListMessage(std::span<const uint8_t> message); // 0xDE

// 0xC8: byte range.
bool BuildUpdateRangeMessage(std::span<uint8_t> buffer, uint8_t range);

// The serial the last 0xAA named (0 for none).
uint32_t GetAttackOkSerial();

void RegisterMovementHandlers();
// Test support: forgets the last 0xAA serial.
void ResetMovementMessagesForTest();
