#pragma once
// The messages by which the server asks the player to choose or to answer, and the secure trade:
// the trade (0x6F), the item list menu (0x7C, a picture or text picker), the dye window (0x95,
// the hue picker), a mobile's name (0x98), the text prompts (0x9A, 0xC2, answered by the speech
// line) and the string query (0xAB). The windows send the answers.

#include <cstdint>
#include <span>

void HandleSecureTradeMessage(std::span<const uint8_t> message); // 0x6F
void HandleItemListMenuMessage(std::span<const uint8_t> message); // 0x7C
void HandleDyeWindowMessage(std::span<const uint8_t> message); // 0x95
void HandleMobileNameMessage(std::span<const uint8_t> message); // 0x98
void HandleTextPromptMessage(std::span<const uint8_t> message); // 0x9A
void HandleStringQueryMessage(std::span<const uint8_t> message); // 0xAB
void HandleUnicodePromptMessage(std::span<const uint8_t> message); // 0xC2

void RegisterChoiceMessageHandlers();
