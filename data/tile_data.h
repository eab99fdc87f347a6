#pragma once
// Tile data: one record per land tile and per static graphic (flags, height, animation, name), and the
// block writers that store the blocks an edit server sends.

#include <cstdint>
#include <functional>
#include <span>

struct LandTileData {
    uint32_t flags;
    uint16_t textureId; // index into texidx.mul/texmaps.mul
    char name[20]; // NUL-padded, possibly without a terminator
};

struct StaticTileData {
    uint32_t flags;
    uint8_t weight;
    uint8_t quality; // light id of a light-giving tile, layer of a wearable
    uint32_t value;
    uint16_t animation; // body animation of a worn item
    uint16_t value2;
    uint16_t value3; // the 16-bit tile value of the world objects
    uint8_t height;
    char name[20];
};

constexpr int kTileDataCount = 16384;
constexpr uint32_t kTileFlagLightSource = 0x800000;
constexpr uint32_t kTileFlagAnimated = 0x1000000;
constexpr int kLandTileBlockSize = 4 + 32 * 26; // 836
constexpr int kStaticTileBlockSize = 4 + 32 * 37; // 1188
constexpr long kStaticTileSectionOffset = 512L * kLandTileBlockSize; // 428,032

// What tile-data changes ask of the world model and the renderer; each hook may be left empty.
struct TileDataHooks {
    std::function<void()> clearWorldLists; // the heads of the placed, light, animated-tile ... lists
    std::function<void(uint16_t landTileId)> invalidateLandTilesOfTexture;
    std::function<void(uint16_t graphic)> replaceGraphicInGrid;
    // Empties the light and animated-tile lists and refills them from the placed objects by their new flags.
    std::function<void()> rebuildLightAndAnimatedLists;
};
void SetTileDataHooks(TileDataHooks hooks);
const TileDataHooks& GetTileDataHooks();

// Clears the world lists, allocates both tables zero-filled and loads tiledata.mul. Its teardown is
// FreeTileData.
void InitTileData();
void FreeTileData();
// Reads tiledata.mul; a missing file leaves the tables zero.
void LoadTileData();
// Fills the tables from the bytes of a tiledata.mul; records beyond the end of a short file stay as they were.
void LoadTileDataFromBytes(std::span<const uint8_t> file);

// The record of a tile id, or null outside 0 to 16,383 or before InitTileData.
LandTileData* GetLandTileData(int id);
StaticTileData* GetStaticTileData(int id);

// Store one block sent by an edit server (u32 header then 32 records, file layout, integers little-endian):
// land blocks 0 to 511 (836 bytes), static blocks 512 to 1023 (1188 bytes). The tables are updated even
// when the file cannot be opened for update; then only the file is left alone and false is returned.
bool WriteLandTileBlock(int block, std::span<const uint8_t> blockData);
bool WriteStaticTileBlock(int block, std::span<const uint8_t> blockData);
