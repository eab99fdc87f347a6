#pragma once
// The mobile attribute and notice messages: a mobile's hits, mana and stamina (0x2D all three,
// 0xA1, 0xA2, 0xA3 one pair each), the fight notice naming the swing target (0x2F), the player's
// death (0x2C) and the group notices over a mobile (0x39).

#include <cstdint>
#include <span>

void HandleDeathStatusMessage(std::span<const uint8_t> message); // 0x2C
void HandleMobileAttributesMessage(std::span<const uint8_t> message); // 0x2D
void HandleFightOccurringMessage(std::span<const uint8_t> message); // 0x2F
void HandleGroupNoticeMessage(std::span<const uint8_t> message); // 0x39
void HandleHitsUpdateMessage(std::span<const uint8_t> message); // 0xA1
void HandleManaUpdateMessage(std::span<const uint8_t> message); // 0xA2
void HandleStaminaUpdateMessage(std::span<const uint8_t> message); // 0xA3

void RegisterMobileAttributeHandlers();
