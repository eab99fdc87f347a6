#pragma once
// Map blocks, statics and their difference patches for the current facet: cell heights, land tiles, slopes,
// and the check that reports map blocks whose contents differ from what the client expects.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A map block: u32 header, then 64 cells of {u16 land tile, s8 z}, cell (y & 7) x 8 + (x & 7).
constexpr int kMapBlockSize = 196;
constexpr int kMapCellSize = 3;
// A static record: u16 graphic, u8 x and y within the block, s8 z, u16 hue.
constexpr int kStaticRecordSize = 7;
// The land tile of a cell outside the map or in a block the files do not hold.
constexpr int kNoLandTile = 32769;

struct MapCell {
    uint16_t landTile = 0;
    int8_t z = 0;
};

struct StaticRecord {
    uint16_t graphic = 0;
    uint8_t x = 0;
    uint8_t y = 0;
    int8_t z = 0;
    uint16_t hue = 0;
};

// Cell (x & 7, y & 7) of a 196-byte block.
MapCell ReadMapCell(const uint8_t* block, int x, int y);
// The whole records in `length` bytes; a trailing part shorter than a record is ignored.
inline int StaticRecordCount(int32_t length) { return length > 0 ? length / kStaticRecordSize : 0; }
// Record i of a statics block; i must be below StaticRecordCount(length).
StaticRecord ReadStaticRecord(const uint8_t* records, int i);

struct MapDimensions {
    int width = 0; // cells
    int height = 0;
    int blocksWide = 0;
    int blocksHigh = 0;
    int wrapWidth = 0;
    int wrapHeight = 0;
};

const MapDimensions& GetMapDimensions();
int GetCurrentFacet();
// Moves to another facet: takes its sizes and, when they belong to another facet than before, runs the facet
// change handler (view window, walk state and world objects). A facet outside 0 to 4 is refused with an
// error line and changes nothing: such a number can only come from the server.
bool SetCurrentFacet(int facet);
// At start-up: the sizes of facet 0.
void InitMapView();
// Installed by the layers above: resets the view window, the walk state and the world objects.
void SetFacetChangeHandler(std::function<void()> handler);
bool HasFacetChangeHandler();

// (x >> 3) x blocks high + (y >> 3): blocks run down each column first.
int GetMapBlockNumber(int x, int y);
// The 196 bytes of a block of the current facet (from its map patch when patched), or null.
const uint8_t* GetMapBlock(int blockNumber);
// The static records of a block (from its statics patch when patched), or null. `length` (bytes) and
// `extra` are set to 0 first and then take the index entry's values.
const uint8_t* LookupStaticsBlock(int blockNumber, int32_t* length, int32_t* extra);

// The z of a cell; the map wraps at its width and height; 0 when the block is absent.
int GetMapCellZ(int x, int y);
// The cell's land tile after the season's remap; 32769 outside the map or when the block is absent.
int GetLandTileId(int x, int y);
// Reads cells of the current facet's map with each block looked up once: for a caller that reads many
// cells while the map stays as it is (the land of a view being built). Its answers are GetMapCellZ's,
// GetLandTileId's and GetMapBlock's, and a block goes through the map-block check at its first height
// read, where GetMapCellZ would check it. Made for one run of reads and dropped after it.
class MapCellReader {
public:
    MapCellReader();
    int CellZ(int x, int y);
    int LandTileId(int x, int y);
    // GetMapBlock(GetMapBlockNumber(x, y)) != nullptr, for a cell inside the map.
    bool BlockPresent(int x, int y);

private:
    struct Block {
        int32_t number = -1;
        const uint8_t* bytes = nullptr;
        bool checked = false;
    };
    // The block of cell (x, y), a cell inside the map. A view's cells span at most 7 x 7 blocks, so
    // eight block columns and rows each have a slot of their own; a block that shares its slot with
    // another (a read past the wrap) is looked up again.
    Block& BlockOf(int x, int y);
    const MapDimensions& dims_;
    Block blocks_[64];
};
// The z of (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1); all 0 outside the map. One shared buffer, overwritten
// by the next call.
const int8_t* GetCornerHeights(int x, int y);
// The facing code 0 to 7 of the land at (x, y) for a height threshold; `sum` receives the height spread.
int GetLandSlope(int x, int y, int threshold, int* sum);
// The same from the heights of (x, y), (x + 1, y), (x + 1, y + 1) and (x, y + 1), for callers that
// hold them already.
int LandSlopeOfCorners(int z00, int z10, int z11, int z01, int threshold, int* sum);

// The number of patch list entries the server allows per facet; 0 (no patches) until it says otherwise.
void SetDifPatchCounts(int facet, uint32_t staticsCount, uint32_t mapCount);
// Reads the patch lists of all five facets (stadifl<f>.mul, mapdifl<f>.mul) up to the counts.
void LoadDifPatches();
// As LoadDifPatches for one facet, from the two lists' bytes held in memory in place of their files.
void LoadDifPatchesFromBytes(int facet, std::span<const uint8_t> staticsList, std::span<const uint8_t> mapList);
// The patch index of a block, or -1. A facet outside 0 to 4 is a fatal error (the client's own state).
int GetStaticsPatchIndex(int blockNumber, int facet);
int GetMapPatchIndex(int blockNumber, int facet);

// The map-block check. Its table of expected values holds one 4-bit value per block number, two per byte (the
// even block number in the high half); blocks beyond the table are not checked. The table is empty unless one
// is installed, so by default nothing is ever reported.
void EnableMapBlockCheck();
bool IsMapBlockCheckEnabled();
void SetMapBlockCheckTable(std::vector<uint8_t> expected);
// Receives a block whose digest disagrees with the table: its number and 196 bytes (the caller sends 0xC5).
using MapBlockMismatchSender = std::function<void(uint32_t blockNumber, std::span<const uint8_t> block)>;
void SetMapBlockMismatchSender(MapBlockMismatchSender sender);
bool HasMapBlockMismatchSender();
// The 4-bit value the check takes from the MD5 digest of a block.
uint8_t MapBlockDigestNibble(uint32_t blockNumber, std::span<const uint8_t> block);

// Test support: facet 0 sizes, no patches, counts 0, the check off with an empty table, no handlers.
void ResetMapStateForTest();
