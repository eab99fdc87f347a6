#pragma once
// The data-update messages: the season, the map-block check and its mismatch report, the server
// change, the edit server's write-backs into the data files, and the ids that are read and ignored.

#include <cstdint>
#include <span>

void HandleReserved3EMessage(std::span<const uint8_t> message);
void HandleEditStaticsMessage(std::span<const uint8_t> message);
void HandleEditTerrainMessage(std::span<const uint8_t> message);
void HandleTileDataUpdateMessage(std::span<const uint8_t> message);
void HandleArtUpdateMessage(std::span<const uint8_t> message);
void HandleEditDataBlockMessage(std::span<const uint8_t> message);
void HandleHueGroupUpdateMessage(std::span<const uint8_t> message);
void HandleReserved45Message(std::span<const uint8_t> message);
void HandleRegionRecordMessage(std::span<const uint8_t> message);
void HandleServerChangeMessage(std::span<const uint8_t> message);
void HandleMultiDataUpdateMessage(std::span<const uint8_t> message);
void HandleDataRecordUpdateMessage(std::span<const uint8_t> message);
void HandleSeasonMessage(std::span<const uint8_t> message);
void HandleEnableMapBlockCheckMessage(std::span<const uint8_t> message);

// 0xC5 (203 bytes): u32 block number; u16 value (0); the map block's 196 bytes as the file holds them.
bool BuildMapBlockMismatchMessage(std::span<uint8_t> buffer, uint32_t blockNumber, uint16_t value,
    std::span<const uint8_t> block);
// Builds and sends 0xC5 for a block whose digest disagrees (the map's mismatch sender).
void SendMapBlockMismatch(uint32_t blockNumber, std::span<const uint8_t> block);

void RegisterDataUpdateHandlers();
