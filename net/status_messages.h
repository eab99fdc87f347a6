#pragma once
// The status message (0x11): a mobile's name, hits and, by layout version, its statistics, filling
// the status record, the mobile, the player's stats and every open bar of the mobile.

#include <cstdint>
#include <span>

void HandleMobileStatusMessage(std::span<const uint8_t> message); // 0x11

void RegisterStatusHandlers();
