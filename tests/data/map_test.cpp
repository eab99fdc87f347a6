// Map blocks, statics, difference patches, facets and the map-block check.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/report.h"
#include "data/data_files.h"
#include "data/facets.h"
#include "app/file_manager.h"
#include "data/map.h"
#include "data/season.h"
#include "platform/exit_handlers.h"
#include "platform/message_box.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/map_writer.h"

namespace {

constexpr uint64_t kFacet0MapBytes = 7168ull / 8 * (4096 / 8) * 196;

// Facet 0's block holding cell (x, y).
uint32_t Facet0Block(int x, int y) { return static_cast<uint32_t>((x >> 3) * 512 + (y >> 3)); }

// An install folder with the required files and a full-size (sparse) facet 0 map.
class MapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        datakit::WriteRequiredFiles(folder_);
        folder_.WriteSparse("map0.mul", kFacet0MapBytes);
    }
    void TearDown() override
    {
        ResetMapStateForTest();
        ResetDataFilesForTest();
        ShutdownFileManager();
        SetSeason(kDefaultSeason);
    }
    void Mount()
    {
        ResetDataFilesForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine(std::vector<std::string> { "vhclient", "-r", folder_.Path() });
        InitFileManager();
        MapDataFiles();
        ResetMapStateForTest();
    }
    // Sets one cell of facet 0's map file in place.
    void PatchFacet0Cell(int x, int y, uint16_t tile, int8_t z)
    {
        const uint64_t at = uint64_t { Facet0Block(x, y) } * 196 + 4 + static_cast<uint64_t>(((y & 7) * 8 + (x & 7)) * 3);
        const uint8_t bytes[3] = { static_cast<uint8_t>(tile), static_cast<uint8_t>(tile >> 8), static_cast<uint8_t>(z) };
        folder_.Patch("map0.mul", at, bytes);
    }

    datakit::TempInstallFolder folder_;
};

TEST_F(MapTest, CellsWrapAtTheMapsEdges)
{
    PatchFacet0Cell(7167, 5, 600, 42);
    PatchFacet0Cell(3, 4095, 601, -7);
    PatchFacet0Cell(0, 0, 602, 9);
    Mount();
    EXPECT_EQ(GetMapCellZ(7167, 5), 42);
    EXPECT_EQ(GetMapCellZ(-1, 5), 42);
    EXPECT_EQ(GetMapCellZ(3, -1), -7);
    EXPECT_EQ(GetMapCellZ(7168, 4096), 9);
    EXPECT_EQ(GetMapCellZ(7168 * 3, -4096 * 2), 9);
    // Land tiles do not wrap: outside the map there is no land.
    EXPECT_EQ(GetLandTileId(7167, 5), 600);
    EXPECT_EQ(GetLandTileId(-1, 5), kNoLandTile);
    EXPECT_EQ(GetLandTileId(7168, 5), kNoLandTile);
    // The corner heights of the last column take their east neighbours from column 0.
    const int8_t* corners = GetCornerHeights(7167, 4095);
    EXPECT_EQ(corners[0], 0);
    EXPECT_EQ(corners[1], 0);
    EXPECT_EQ(corners[2], 9);
    corners = GetCornerHeights(-1, 0);
    EXPECT_EQ(std::vector<int8_t>(corners, corners + 4), std::vector<int8_t>(4, 0));
}

TEST_F(MapTest, SmallFacetWrapsAndAbsentFacetReadsAsNoLand)
{
    datakit::FacetMapBuilder facet4(1448, 1448, 3, 1);
    facet4.SetCell(1447, 1447, 196, 20);
    facet4.AddStatic(1447, 1447, 3239, 5, 33);
    facet4.Write(folder_, 4);
    Mount();
    ASSERT_TRUE(SetCurrentFacet(4));
    EXPECT_EQ(GetMapDimensions().blocksWide, 181);
    EXPECT_EQ(GetMapCellZ(-1, -1), 20);
    EXPECT_EQ(GetMapCellZ(1448, 0), 1);
    SetSeason(3);
    EXPECT_EQ(GetLandTileId(1447, 1447), 282);
    int32_t length = -1;
    const uint8_t* records = LookupStaticsBlock(GetMapBlockNumber(1447, 1447), &length, nullptr);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(StaticRecordCount(length), 1);
    StaticRecord rec = ReadStaticRecord(records, 0);
    EXPECT_EQ(rec.graphic, 3239);
    EXPECT_EQ(rec.x, 7);
    EXPECT_EQ(rec.y, 7);
    EXPECT_EQ(rec.z, 5);
    EXPECT_EQ(rec.hue, 33);
    EXPECT_EQ(LookupStaticsBlock(0, &length, nullptr), nullptr);
    EXPECT_EQ(length, 0);

    // Facet 3's files are missing: every cell has z 0 and no land, and no statics load.
    ASSERT_TRUE(SetCurrentFacet(3));
    EXPECT_EQ(GetMapCellZ(10, 10), 0);
    EXPECT_EQ(GetLandTileId(10, 10), kNoLandTile);
    EXPECT_EQ(LookupStaticsBlock(0, &length, nullptr), nullptr);
}

TEST_F(MapTest, StaticsRecordsIgnoreATrailingPartialRecord)
{
    datakit::IdxMulPair statics(4);
    std::vector<uint8_t> nine = { 0x34, 0x12, 2, 3, 0xFB, 0x05, 0x00, 0xAA, 0xBB };
    statics.Set(2, nine);
    folder_.WritePair("staidx0.mul", "statics0.mul", statics);
    Mount();
    int32_t length = 0;
    const uint8_t* records = LookupStaticsBlock(2, &length, nullptr);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(StaticRecordCount(length), 1);
    StaticRecord rec = ReadStaticRecord(records, 0);
    EXPECT_EQ(rec.graphic, 0x1234);
    EXPECT_EQ(rec.z, -5);
    EXPECT_EQ(rec.hue, 5);
}

TEST_F(MapTest, MapPatchesFollowTheListOrderUpToTheServersCount)
{
    // mapdifl0 lists 7, 9, 7; record i of mapdif0 has every z equal to 10 + i.
    std::vector<datakit::MapPatch> patches = { { 7, datakit::MapBlock(700, 10) }, { 9, datakit::MapBlock(701, 11) },
        { 7, datakit::MapBlock(702, 12) } };
    datakit::WriteMapPatches(folder_, 0, patches);
    datakit::WriteMapPatches(folder_, 1, std::vector<datakit::MapPatch> { { 7, datakit::MapBlock(703, 13) } });
    Mount();
    // Block 7 holds cells x 0..7, y 56..63; block 9 holds y 72..79.
    struct Case {
        uint32_t count;
        int block7Z;
        int block9Z;
    };
    for (const Case& c : { Case { 0, 0, 0 }, Case { 3, 12, 11 }, Case { 1, 10, 0 }, Case { 2, 10, 11 } }) {
        SCOPED_TRACE(c.count);
        SetDifPatchCounts(0, 0, c.count);
        LoadDifPatches();
        EXPECT_EQ(GetMapCellZ(0, 56), c.block7Z);
        EXPECT_EQ(GetMapCellZ(0, 72), c.block9Z);
        EXPECT_EQ(GetMapPatchIndex(7, 0), c.count == 0 ? -1 : (c.count == 3 ? 2 : 0));
    }
    EXPECT_EQ(GetLandTileId(3, 60), 700);
    // Facet 1 shares facet 0's map but has its own patches.
    SetDifPatchCounts(1, 0, 1);
    LoadDifPatches();
    ASSERT_TRUE(SetCurrentFacet(1));
    EXPECT_EQ(GetMapCellZ(0, 56), 13);
    EXPECT_EQ(GetMapCellZ(0, 72), 0);
}

TEST_F(MapTest, StaticsPatchesReplaceAndEmptyBlocks)
{
    datakit::IdxMulPair statics(12);
    std::array<datakit::StaticSpec, 1> base = { datakit::StaticSpec { 100, 1, 1, 0, 0 } };
    statics.Set(7, datakit::StaticsRecord(base));
    statics.Set(9, datakit::StaticsRecord(base));
    folder_.WritePair("staidx0.mul", "statics0.mul", statics);
    std::vector<datakit::StaticsPatch> patches = { { 7, { datakit::StaticSpec { 200, 2, 2, 0, 0 }, datakit::StaticSpec { 201, 3, 3, 0, 0 } } },
        { 9, {} } };
    datakit::WriteStaticsPatches(folder_, 0, patches);
    Mount();
    int32_t length = 0;
    ASSERT_NE(LookupStaticsBlock(7, &length, nullptr), nullptr);
    EXPECT_EQ(StaticRecordCount(length), 1);

    SetDifPatchCounts(0, 2, 0);
    LoadDifPatches();
    const uint8_t* records = LookupStaticsBlock(7, &length, nullptr);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(StaticRecordCount(length), 2);
    EXPECT_EQ(ReadStaticRecord(records, 1).graphic, 201);
    EXPECT_EQ(LookupStaticsBlock(9, &length, nullptr), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(GetStaticsPatchIndex(9, 0), 1);
    EXPECT_EQ(GetStaticsPatchIndex(8, 0), -1);
}

TEST_F(MapTest, MissingPatchListLeavesTheFacetUnpatched)
{
    Mount();
    SetDifPatchCounts(2, 100, 100);
    LoadDifPatches();
    EXPECT_EQ(GetMapPatchIndex(0, 2), -1);
    EXPECT_EQ(GetStaticsPatchIndex(0, 2), -1);
}

struct SlopeCase {
    int z00, z10, z11, z01;
    int threshold;
    int facing;
    int sum;
};

TEST_F(MapTest, LandSlopeFacings)
{
    const SlopeCase cases[] = {
        { 0, 0, 0, 0, 0, 0, 0 },
        { 0, 5, 10, 5, 0, 1, 10 },
        { 0, 0, 10, 10, 0, 2, 20 },
        { 0, 10, 10, 0, 0, 0, 20 },
        { 10, 5, 0, 5, 0, 5, 10 },
        { 10, 0, 0, 10, 0, 4, 20 },
        { 10, 10, 0, 0, 0, 6, 20 },
        { 0, 10, 0, 0, 0, 7, 10 },
        { 0, 0, 0, 10, 0, 3, 10 },
        { 0, 0, 4, 0, 4, 0, 4 },
        { 0, 0, 5, 0, 4, 1, 5 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int x = 100 + static_cast<int>(i) * 8;
        const int y = 100;
        PatchFacet0Cell(x, y, 3, static_cast<int8_t>(cases[i].z00));
        PatchFacet0Cell(x + 1, y, 3, static_cast<int8_t>(cases[i].z10));
        PatchFacet0Cell(x + 1, y + 1, 3, static_cast<int8_t>(cases[i].z11));
        PatchFacet0Cell(x, y + 1, 3, static_cast<int8_t>(cases[i].z01));
    }
    Mount();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        int sum = -1;
        EXPECT_EQ(GetLandSlope(100 + static_cast<int>(i) * 8, 100, cases[i].threshold, &sum), cases[i].facing);
        EXPECT_EQ(sum, cases[i].sum);
    }
}

TEST_F(MapTest, FacetTableAndRefusedServerFacets)
{
    Mount();
    EXPECT_EQ(GetFacetName(5), std::string("Unknown"));
    EXPECT_EQ(GetFacetName(-1), std::string("Unknown"));
    EXPECT_EQ(FindFacetByName(GetFacetName(2)), 2);
    EXPECT_EQ(FindFacetByName((std::string("You enter ") + GetFacetName(4) + ".").c_str()), 4);
    EXPECT_EQ(FindFacetByName("nowhere"), kUnknownFacet);
    EXPECT_EQ(GetFacetWrapWidth(1), 5120);
    EXPECT_EQ(GetFacetMapFileId(1), 0);
    EXPECT_EQ(GetFacetStaDifIndexFileId(4), 25);
    EXPECT_TRUE(GetCurrentFacetRuleFlag());

    int changes = 0;
    SetFacetChangeHandler([&] { ++changes; });
    ASSERT_TRUE(SetCurrentFacet(2));
    ASSERT_TRUE(SetCurrentFacet(2));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(GetMapDimensions().width, 2304);
    EXPECT_EQ(GetMapDimensions().blocksHigh, 200);
    // A facet number from the server outside 0 to 4 is refused with a line; nothing changes.
    EXPECT_FALSE(SetCurrentFacet(5));
    EXPECT_NE(GetLastReportText().find("Facet 5 is not a valid facet"), std::string::npos);
    EXPECT_FALSE(SetCurrentFacet(-3));
    EXPECT_EQ(GetCurrentFacet(), 2);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(SetCurrentFacet(0));
    EXPECT_EQ(changes, 2);
}

// Runs `body` in a death test that prints the fatal box's text to standard error before the process ends.
#define EXPECT_FATAL_TEXT(body, pattern)                                                                        \
    EXPECT_EXIT(                                                                                             \
        {                                                                                                    \
            platform::MessageBoxRecorder boxes;                                                              \
            platform::RegisterExitHandler([&] {                                                              \
                for (const auto& box : boxes.Boxes())                                                        \
                    std::fprintf(stderr, "[%s]\n", box.text.c_str());                                        \
            });                                                                                              \
            body;                                                                                            \
        },                                                                                                   \
        ::testing::ExitedWithCode(kFatalExitCode), pattern)

TEST(FacetDeathTest, AccessorsEndTheProgramForUnknownFacets)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_FATAL_TEXT(GetFacetWidth(5), "\\[Unknown facet 5\\.");
    EXPECT_FATAL_TEXT(GetFacetStaticsFileId(-1), "\\[Unknown facet -1\\.");
    EXPECT_FATAL_TEXT(GetMapPatchIndex(0, 5), "\\[Facet 5 is not a valid facet\\.");
}

TEST_F(MapTest, BlockCheckReportsEachDifferingBlockOncePerRun)
{
    PatchFacet0Cell(0, 56, 300, 1); // block 7
    PatchFacet0Cell(0, 72, 301, 2); // block 9
    Mount();
    std::vector<uint32_t> sent;
    std::vector<std::vector<uint8_t>> bytes;
    SetMapBlockMismatchSender([&](uint32_t block, std::span<const uint8_t> data) {
        sent.push_back(block);
        bytes.emplace_back(data.begin(), data.end());
    });
    // Without the server's word nothing is checked.
    GetMapCellZ(0, 56);
    EnableMapBlockCheck();
    // The default table is empty: no block is known, so none is reported.
    GetMapCellZ(0, 56);
    EXPECT_TRUE(sent.empty());

    // A table that expects blocks 8 and 9 as they are and something else for block 7.
    std::vector<uint8_t> table(8, 0);
    const uint8_t* block7 = GetMapBlock(7);
    uint8_t wrong7 = static_cast<uint8_t>((MapBlockDigestNibble(7, { block7, 196 }) + 1) & 0x0F);
    uint8_t right8 = MapBlockDigestNibble(8, { GetMapBlock(8), 196 });
    uint8_t right9 = MapBlockDigestNibble(9, { GetMapBlock(9), 196 });
    table[3] = wrong7; // block 7: the low half of byte 3
    table[4] = static_cast<uint8_t>(right8 << 4 | right9); // blocks 8 and 9 share byte 4, the even one high
    SetMapBlockCheckTable(table);
    for (int y = 56; y < 80; ++y)
        GetMapCellZ(1, y);
    ASSERT_EQ(sent, std::vector<uint32_t> { 7 });
    EXPECT_EQ(bytes[0], std::vector<uint8_t>(block7, block7 + 196));
    // Block 7 of another facet is the same block number: it is not tested again.
    ASSERT_TRUE(SetCurrentFacet(1));
    GetMapCellZ(0, 56);
    // Blocks beyond the table are never read from it.
    GetMapCellZ(7000, 4000);
    EXPECT_EQ(sent.size(), 1u);
}

// A reader keeps each block it looked up for the next cells of that block: cells of two blocks that
// share its slot (eight block columns apart) read as the map has them, wherever the wrap takes a
// read, and only a height read puts a block through the check, once.
TEST_F(MapTest, ACellReaderAnswersAsTheSingleReadsDo)
{
    PatchFacet0Cell(3, 100, 600, 12);
    PatchFacet0Cell(67, 100, 601, -5); // eight block columns east: the same slot
    PatchFacet0Cell(7167, 100, 602, 30); // the last column, read past the east edge as x -1
    PatchFacet0Cell(0, 56, 300, 1); // block 7
    Mount();
    MapCellReader reader;
    const int cells[][2] = { { 3, 100 }, { 67, 100 }, { 3, 100 }, { 4, 101 }, { 67, 100 }, { -1, 100 }, { 7167, 100 },
        { 7168, 100 }, { 0, 100 }, { 3, 4196 }, { 8000, 100 } };
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1]);
        EXPECT_EQ(reader.CellZ(c[0], c[1]), GetMapCellZ(c[0], c[1]));
        EXPECT_EQ(reader.LandTileId(c[0], c[1]), GetLandTileId(c[0], c[1]));
        const bool inside = c[0] >= 0 && c[1] >= 0 && c[0] < 7168 && c[1] < 4096;
        if (inside) {
            EXPECT_EQ(reader.BlockPresent(c[0], c[1]), GetMapBlock(GetMapBlockNumber(c[0], c[1])) != nullptr);
        }
    }
    EXPECT_EQ(reader.CellZ(67, 100), -5);
    EXPECT_EQ(reader.LandTileId(3, 100), 600);

    std::vector<uint32_t> sent;
    SetMapBlockMismatchSender([&](uint32_t block, std::span<const uint8_t>) { sent.push_back(block); });
    EnableMapBlockCheck();
    std::vector<uint8_t> table(8, 0);
    table[3] = static_cast<uint8_t>((MapBlockDigestNibble(7, { GetMapBlock(7), 196 }) + 1) & 0x0F);
    SetMapBlockCheckTable(table);
    MapCellReader checking;
    checking.LandTileId(0, 56);
    EXPECT_TRUE(sent.empty());
    checking.CellZ(0, 56);
    checking.CellZ(1, 57);
    EXPECT_EQ(sent, std::vector<uint32_t> { 7 });
}

} // namespace
