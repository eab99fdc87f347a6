#pragma once
// The world object messages: items (0x1A), deletion (0x1D), the player's own update (0x20), the
// mobiles' moves (0x77, 0xD2) and full descriptions with their equipment (0x78, 0xD3), worn items
// (0x2E), corpse equipment (0x89), object marks (0xC4) and the mobiles' status flags (0x16, 0x17).

#include <cstdint>
#include <span>

void HandleWorldItemMessage(std::span<const uint8_t> message); // 0x1A
void HandleDeleteObjectMessage(std::span<const uint8_t> message); // 0x1D
void HandlePlayerUpdateMessage(std::span<const uint8_t> message); // 0x20
void HandleMobileMovingMessage(std::span<const uint8_t> message); // 0x77
void HandleMobileMovingExtendedMessage(std::span<const uint8_t> message); // 0xD2
void HandleMobileIncomingMessage(std::span<const uint8_t> message); // 0x78
void HandleMobileIncomingExtendedMessage(std::span<const uint8_t> message); // 0xD3
void HandleWornItemMessage(std::span<const uint8_t> message); // 0x2E
void HandleCorpseEquipmentMessage(std::span<const uint8_t> message); // 0x89
void HandleObjectMarkMessage(std::span<const uint8_t> message); // 0xC4
void HandleMobileFlagListMessage(std::span<const uint8_t> message); // 0x16
void HandleMobileFlagUpdateMessage(std::span<const uint8_t> message); // 0x17

// Places the player from a 0x20 message's fields.
struct PlayerPlacement {
    uint16_t body = 0;
    uint16_t hue = 0;
    uint8_t flags = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint16_t region = 0;
    uint8_t direction = 0;
    int8_t z = 0;
};
void PlacePlayer(const PlayerPlacement& placement);

// At most this many 0x89 records are read.
constexpr int kCorpseEquipmentRecordLimit = 40;

void RegisterWorldObjectHandlers();
