/*
 * Answers questions about the current facet's map: cell heights, land tiles, slopes and statics
 * records. All of it works on one shared state that holds the facet, its sizes, the patch lists
 * and the block check. A cell read turns coordinates into a block number, asks the patch lists
 * whether that block is replaced, and takes the record from the patch file or the map file. Height
 * reads also pass the block through the optional digest check. Patch counts must be set before the
 * lists are loaded, since they limit how many entries are taken.
 */
#include "data/map.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include <nettle/md5.h>

#include "app/report.h"
#include "data/data_files.h"
#include "data/facets.h"
#include "data/install_dir.h"
#include "data/le_bytes.h"
#include "data/season.h"

namespace {

// The expected-value table covers block numbers 0 to 393,215, two per byte.
constexpr size_t kCheckTableBlocks = 393216;

// The last answer of GetMapPatchIndex, kept because neighbouring cells mostly ask for the same
// block. A result of -1 is remembered too, and valid is a flag of its own because facet 0, block 0
// is a real question.
struct PatchMemo {
    bool valid = false;
    int facet = 0;
    int block = 0;
    int result = -1;
};

struct MapState {
    int currentFacet = 0;
    // The current facet's map and map patch files, looked up once per facet change.
    int mapFileId = 0;
    int mapDifFileId = 27;
    int dimensionsFacet = 0;
    // A width of 0 means not filled yet. GetMapDimensions returns a reference to this member, so
    // holders see the sizes change in place.
    MapDimensions dims;
    std::function<void()> facetChangeHandler;

    std::array<uint32_t, kFacetCount> staticsCounts {};
    std::array<uint32_t, kFacetCount> mapCounts {};
    // Block number to position in the patch list; that position is also the record number in the
    // patch file.
    std::array<std::map<uint32_t, int>, kFacetCount> staticsPatches;
    std::array<std::map<uint32_t, int>, kFacetCount> mapPatches;
    PatchMemo memo;

    bool checkEnabled = false;
    std::vector<uint8_t> checkTable;
    // One mark per block number, so a block is compared, and reported, at most once.
    std::vector<bool> tested;
    MapBlockMismatchSender sender;

    std::array<int8_t, 4> corners {};
};

MapState& State()
{
    static MapState state;
    return state;
}

MapDimensions DimensionsOf(int facet)
{
    MapDimensions dims;
    dims.width = GetFacetWidth(facet);
    dims.height = GetFacetHeight(facet);
    dims.blocksWide = dims.width / 8;
    dims.blocksHigh = dims.height / 8;
    dims.wrapWidth = GetFacetWrapWidth(facet);
    dims.wrapHeight = GetFacetWrapHeight(facet);
    return dims;
}

// Brings any value into 0 to size - 1. With size 10, -3 gives -3 % 10 = -3, then 7 after adding
// 10; the second remainder brings a positive value, such as 13 going 3, 13, 3, back into range.
int Wrap(int value, int size)
{
    if (value >= 0 && value < size)
        return value;
    return size > 0 ? ((value % size) + size) % size : 0;
}

// The block of the current facet holding block number `block`: patched or from the map file.
const uint8_t* BlockOfCurrentFacet(int block)
{
    const MapState& state = State();
    int patch = GetMapPatchIndex(block, state.currentFacet);
    if (patch >= 0)
        return GetDataFileRecord(state.mapDifFileId, patch);
    return GetDataFileRecord(state.mapFileId, block);
}

// Compares a block with its expected value the first time it is seen. The mark is set before the
// comparison, so a mismatch found while no sender is installed is not reported later.
void CheckBlock(int block, const uint8_t* bytes)
{
    MapState& state = State();
    const size_t number = static_cast<size_t>(block);
    // Blocks the table does not cover are not checked: without a known value every block would be reported.
    if (number >= state.checkTable.size() * 2 || number >= kCheckTableBlocks)
        return;
    // Only the blocks the table covers are ever marked, so the marks grow with the table.
    if (state.tested.size() <= number)
        state.tested.resize(std::min(state.checkTable.size() * 2, kCheckTableBlocks), false);
    if (state.tested[number])
        return;
    state.tested[number] = true;
    std::span<const uint8_t> view(bytes, kMapBlockSize);
    // Block 5 uses byte 2 of the table and its low half; block 4 uses the high half of the same
    // byte.
    uint8_t packed = state.checkTable[number / 2];
    uint8_t expected = (number % 2 == 0) ? static_cast<uint8_t>(packed >> 4) : static_cast<uint8_t>(packed & 0x0F);
    if (MapBlockDigestNibble(static_cast<uint32_t>(block), view) != expected && state.sender)
        state.sender(static_cast<uint32_t>(block), view);
}

int PatchIndex(const std::array<std::map<uint32_t, int>, kFacetCount>& patches, int block, int facet)
{
    if (!IsValidFacet(facet))
        ReportFatal("Facet %d is not a valid facet.\n", facet);
    if (block < 0)
        return -1;
    const auto& map = patches[static_cast<size_t>(facet)];
    auto it = map.find(static_cast<uint32_t>(block));
    return it == map.end() ? -1 : it->second;
}

// Reads up to `count` u32 block numbers of a patch list; a later entry for a block wins.
void ParsePatchList(std::span<const uint8_t> bytes, uint32_t count, std::map<uint32_t, int>& out)
{
    out.clear();
    // The smaller of the allowed count and the whole entries present: a count of 10 with 18 bytes
    // reads 4 entries and ignores the last 2 bytes.
    const size_t entries = std::min<size_t>(count, bytes.size() / 4);
    for (size_t entry = 0; entry < entries; ++entry)
        out[data::ReadU32(bytes, entry * 4)] = static_cast<int>(entry);
}

// A count of 0 skips the file altogether, and a file that gives no bytes counts as an empty list,
// which leaves the facet unpatched.
std::vector<uint8_t> ReadPatchListFile(const char* format, int facet, uint32_t count)
{
    if (count == 0)
        return {};
    char name[32];
    std::snprintf(name, sizeof name, format, facet);
    return data::ReadInstallFile(name).value_or(std::vector<uint8_t> {});
}

} // namespace

MapCell ReadMapCell(const uint8_t* block, int x, int y)
{
    std::span<const uint8_t> bytes(block, kMapBlockSize);
    // The 4 skips the block header. Cell (10, 5) is column 2 of row 5, so index 42 and byte 4 + 42
    // * 3 = 130.
    size_t at = 4 + static_cast<size_t>(((y & 7) * 8 + (x & 7)) * kMapCellSize);
    return MapCell { data::ReadU16(bytes, at), static_cast<int8_t>(data::ReadU8(bytes, at + 2)) };
}

StaticRecord ReadStaticRecord(const uint8_t* records, int i)
{
    std::span<const uint8_t> bytes(records + static_cast<size_t>(i) * kStaticRecordSize, kStaticRecordSize);
    return StaticRecord { data::ReadU16(bytes, 0), data::ReadU8(bytes, 2), data::ReadU8(bytes, 3),
        static_cast<int8_t>(data::ReadU8(bytes, 4)), data::ReadU16(bytes, 5) };
}

const MapDimensions& GetMapDimensions()
{
    MapState& state = State();
    // Covers a caller that asks before InitMapView or SetCurrentFacet has run.
    if (state.dims.width == 0)
        state.dims = DimensionsOf(0);
    return state.dims;
}

int GetCurrentFacet() { return State().currentFacet; }

bool SetCurrentFacet(int facet)
{
    MapState& state = State();
    if (!IsValidFacet(facet)) {
        ReportError("Facet %d is not a valid facet; staying on facet %d.\n", facet, state.currentFacet);
        return false;
    }
    // The file numbers are set before the early return and before the handler runs, so block reads
    // made from the handler already use the new facet.
    state.currentFacet = facet;
    state.mapFileId = GetFacetMapFileId(facet);
    state.mapDifFileId = GetFacetMapDifFileId(facet);
    // Selecting the facet whose sizes are already held is no change for the view, so the handler
    // is not run.
    if (facet == state.dimensionsFacet && state.dims.width != 0)
        return true;
    state.dimensionsFacet = facet;
    state.dims = DimensionsOf(facet);
    if (state.facetChangeHandler)
        state.facetChangeHandler();
    return true;
}

// Sets the sizes without running the handler; the current facet and its file numbers stay as they
// are.
void InitMapView()
{
    MapState& state = State();
    state.dimensionsFacet = 0;
    state.dims = DimensionsOf(0);
}

void SetFacetChangeHandler(std::function<void()> handler) { State().facetChangeHandler = std::move(handler); }
bool HasFacetChangeHandler() { return static_cast<bool>(State().facetChangeHandler); }

// With 512 blocks high, cell (100, 50) lies in block column 12 and row 6, so its number is 12 *
// 512 + 6 = 6150.
int GetMapBlockNumber(int x, int y) { return (x >> 3) * GetMapDimensions().blocksHigh + (y >> 3); }

const uint8_t* GetMapBlock(int blockNumber) { return BlockOfCurrentFacet(blockNumber); }

const uint8_t* LookupStaticsBlock(int blockNumber, int32_t* length, int32_t* extra)
{
    if (length)
        *length = 0;
    if (extra)
        *extra = 0;
    const int facet = State().currentFacet;
    // A patched block is found through the patch's own index file, by its position in the patch
    // list and not by its block number.
    int patch = GetStaticsPatchIndex(blockNumber, facet);
    if (patch >= 0)
        return LookupIdxRecord(GetFacetStaDifIndexFileId(facet), GetFacetStaDifFileId(facet), patch, length, extra);
    return LookupIdxRecord(GetFacetStaIdxFileId(facet), GetFacetStaticsFileId(facet), blockNumber, length, extra);
}

int GetMapCellZ(int x, int y)
{
    const MapDimensions& dims = GetMapDimensions();
    // Wrapping comes before the block number is worked out, so a read one cell past the east edge
    // takes its height from column 0.
    x = Wrap(x, dims.width);
    y = Wrap(y, dims.height);
    int block = GetMapBlockNumber(x, y);
    const uint8_t* bytes = BlockOfCurrentFacet(block);
    if (!bytes)
        return 0;
    if (State().checkEnabled)
        CheckBlock(block, bytes);
    return ReadMapCell(bytes, x, y).z;
}

int GetLandTileId(int x, int y)
{
    const MapDimensions& dims = GetMapDimensions();
    if (x < 0 || y < 0 || x >= dims.width || y >= dims.height)
        return kNoLandTile;
    const uint8_t* bytes = BlockOfCurrentFacet(GetMapBlockNumber(x, y));
    if (!bytes)
        return kNoLandTile;
    return RemapLandForSeason(ReadMapCell(bytes, x, y).landTile);
}

// Keeps a reference to the shared sizes and later the block pointers too, so a reader must not be
// used across a facet change or a reload of the patches.
MapCellReader::MapCellReader()
    : dims_(GetMapDimensions())
{
}

MapCellReader::Block& MapCellReader::BlockOf(int x, int y)
{
    const int number = (x >> 3) * dims_.blocksHigh + (y >> 3);
    // The low three bits of the block column and row choose the slot: cell (100, 50), block column
    // 12 and row 6, goes to (4 << 3) | 6 = 38.
    Block& block = blocks_[(((x >> 3) & 7) << 3) | ((y >> 3) & 7)];
    // The full number decides whether the slot matches. An absent block is kept as a null pointer,
    // so it is not looked up again either.
    if (block.number != number)
        block = Block { number, BlockOfCurrentFacet(number), false };
    return block;
}

int MapCellReader::CellZ(int x, int y)
{
    x = Wrap(x, dims_.width);
    y = Wrap(y, dims_.height);
    Block& block = BlockOf(x, y);
    if (!block.bytes)
        return 0;
    // The flag stays false while the check is off, so turning the check on still covers blocks
    // already held here.
    if (!block.checked && State().checkEnabled) {
        CheckBlock(block.number, block.bytes);
        block.checked = true;
    }
    return ReadMapCell(block.bytes, x, y).z;
}

int MapCellReader::LandTileId(int x, int y)
{
    if (x < 0 || y < 0 || x >= dims_.width || y >= dims_.height)
        return kNoLandTile;
    const uint8_t* bytes = BlockOf(x, y).bytes;
    if (!bytes)
        return kNoLandTile;
    return RemapLandForSeason(ReadMapCell(bytes, x, y).landTile);
}

bool MapCellReader::BlockPresent(int x, int y) { return BlockOf(x, y).bytes != nullptr; }

// The cell itself must be inside the map, but its east and south neighbours may lie past the edge,
// where GetMapCellZ wraps them to the opposite side.
const int8_t* GetCornerHeights(int x, int y)
{
    MapState& state = State();
    const MapDimensions& dims = GetMapDimensions();
    if (x < 0 || y < 0 || x >= dims.width || y >= dims.height) {
        state.corners.fill(0);
        return state.corners.data();
    }
    state.corners[0] = static_cast<int8_t>(GetMapCellZ(x, y));
    state.corners[1] = static_cast<int8_t>(GetMapCellZ(x + 1, y));
    state.corners[2] = static_cast<int8_t>(GetMapCellZ(x + 1, y + 1));
    state.corners[3] = static_cast<int8_t>(GetMapCellZ(x, y + 1));
    return state.corners.data();
}

int GetLandSlope(int x, int y, int threshold, int* sum)
{
    // The corners are read in a different order from the one they are passed on in; with the check
    // on, blocks are checked in the order read.
    const int z00 = GetMapCellZ(x, y);
    const int z11 = GetMapCellZ(x + 1, y + 1);
    const int z01 = GetMapCellZ(x, y + 1);
    const int z10 = GetMapCellZ(x + 1, y);
    return LandSlopeOfCorners(z00, z10, z11, z01, threshold, sum);
}

// Compares the two diagonals: z00 against z11 first, then z10 against z01. With threshold 2 and
// heights z00 = 0, z10 = 0, z11 = 10, z01 = 5, the first differs by 10 and the second by 5, so the
// code is 2 and the sum 15. A result of 0 also stands for no difference above the threshold.
int LandSlopeOfCorners(int z00, int z10, int z11, int z01, int threshold, int* sum)
{
    if (sum)
        *sum = std::abs(z11 - z00) + std::abs(z01 - z10);
    if (z11 - z00 > threshold) {
        if (z01 == z10)
            return 1;
        return z01 - z10 > threshold ? 2 : 0;
    }
    if (z00 - z11 > threshold) {
        if (z01 == z10)
            return 5;
        if (z01 - z10 > threshold)
            return 4;
        return z10 - z01 > threshold ? 6 : 0;
    }
    // Reached when z00 and z11 are within the threshold of each other, so the other diagonal
    // decides alone.
    if (z10 - z01 > threshold)
        return 7;
    return z01 - z10 > threshold ? 3 : 0;
}

void SetDifPatchCounts(int facet, uint32_t staticsCount, uint32_t mapCount)
{
    if (!IsValidFacet(facet))
        return;
    State().staticsCounts[static_cast<size_t>(facet)] = staticsCount;
    State().mapCounts[static_cast<size_t>(facet)] = mapCount;
}

// Uses the counts held at this moment, so changed counts take effect at the next load. A facet
// with count 0 gets its old patches cleared.
void LoadDifPatches()
{
    const MapState& state = State();
    for (int facet = 0; facet < kFacetCount; ++facet) {
        const size_t f = static_cast<size_t>(facet);
        LoadDifPatchesFromBytes(facet, ReadPatchListFile("stadifl%d.mul", facet, state.staticsCounts[f]),
            ReadPatchListFile("mapdifl%d.mul", facet, state.mapCounts[f]));
    }
}

void LoadDifPatchesFromBytes(int facet, std::span<const uint8_t> staticsList, std::span<const uint8_t> mapList)
{
    if (!IsValidFacet(facet))
        return;
    MapState& state = State();
    const size_t f = static_cast<size_t>(facet);
    ParsePatchList(staticsList, state.staticsCounts[f], state.staticsPatches[f]);
    ParsePatchList(mapList, state.mapCounts[f], state.mapPatches[f]);
    // A remembered answer from the old lists would show the old block after new counts arrive.
    state.memo = PatchMemo {};
}

int GetStaticsPatchIndex(int blockNumber, int facet) { return PatchIndex(State().staticsPatches, blockNumber, facet); }

// The memo holds a single answer for map patches; LoadDifPatchesFromBytes has to clear it whenever
// the lists change.
int GetMapPatchIndex(int blockNumber, int facet)
{
    PatchMemo& memo = State().memo;
    if (memo.valid && memo.facet == facet && memo.block == blockNumber)
        return memo.result;
    int result = PatchIndex(State().mapPatches, blockNumber, facet);
    memo = PatchMemo { true, facet, blockNumber, result };
    return result;
}

void EnableMapBlockCheck() { State().checkEnabled = true; }
bool IsMapBlockCheckEnabled() { return State().checkEnabled; }

void SetMapBlockCheckTable(std::vector<uint8_t> expected)
{
    // Two values per byte make 196,608 bytes the most that can be used; anything longer is cut
    // off.
    if (expected.size() > kCheckTableBlocks / 2)
        expected.resize(kCheckTableBlocks / 2);
    State().checkTable = std::move(expected);
}

void SetMapBlockMismatchSender(MapBlockMismatchSender sender) { State().sender = std::move(sender); }
bool HasMapBlockMismatchSender() { return static_cast<bool>(State().sender); }

// For a digest that starts with 0xA7 and ends with 0x3C, an even block number gives 0xA and an odd
// one 0xC.
uint8_t MapBlockDigestNibble(uint32_t blockNumber, std::span<const uint8_t> block)
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, block.size(), block.data());
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    // Even block numbers take the high half of the first digest byte, odd ones the low half of the last.
    return blockNumber % 2 == 0 ? static_cast<uint8_t>(digest[0] >> 4) : static_cast<uint8_t>(digest[15] & 0x0F);
}

void ResetMapStateForTest()
{
    State() = MapState {};
    InitMapView();
}
