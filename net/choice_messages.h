#pragma once
// The messages by which the server asks the player to choose: for now the dye window (0x95), which
// opens the hue picker for an item; the picker sends the choice back in the same message.

#include <cstdint>
#include <span>

void HandleDyeWindowMessage(std::span<const uint8_t> message); // 0x95

void RegisterChoiceMessageHandlers();
