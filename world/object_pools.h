#pragma once
// Fixed-size pools with free lists for the four most frequent world object classes.

#include <cstddef>
#include <cstdint>

class CStaticItem;
class CDynamicItem;
class CLandTile;
class CStretchedLandTile;

constexpr int kStaticItemBlock = 512;
constexpr int kDynamicItemBlock = 64;
constexpr int kLandTileBlock = 128;

// A map static for the graphic (season remap first), with amount and hue from its tile data.
CStaticItem* AllocStaticItem(int graphic);
// A server item linked at the head of the world list with serial, graphic and offset set.
CDynamicItem* AllocDynamicItem(uint32_t serial, int graphic, int graphicOffset);
CLandTile* AllocLandTile(int graphic, int x, int y, int z);
CStretchedLandTile* AllocStretchedLandTile(int graphic, int x, int y, int z, const int8_t corners[4]);

// Used by the pooled classes' Destroy once the object has been torn down: the storage joins the
// free list and the next allocation constructs a fresh object in it.
void ReturnStaticItemStorage(CStaticItem* storage);
void ReturnDynamicItemStorage(CDynamicItem* storage);
void ReturnLandTileStorage(CLandTile* storage);
void ReturnStretchedLandTileStorage(CStretchedLandTile* storage);

struct PoolStats {
    size_t blocks = 0;
    size_t free = 0;
};
PoolStats GetStaticItemPoolStats();
PoolStats GetDynamicItemPoolStats();
PoolStats GetLandTilePoolStats();
PoolStats GetStretchedLandTilePoolStats();
