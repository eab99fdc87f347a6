// The legality grid: suppinfo.txt, and the support passes worked on small grids (floor 0 stands on
// walls everywhere; upper floors are carried by walls below and spread along runs of floor tiles;
// walls join legal neighbours).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "comms/system_messages.h"
#include "housing/house_design_grid.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"

namespace {

constexpr int kWall = 100; // F1 F13 F10, joins east and west
constexpr int kWallNoColumn = 101; // F1 F13, no border flags
constexpr int kCorner = 102; // F1 F10 F11 F12
constexpr int kJoint = 103; // F1, joins east and west
constexpr int kFloor = 200;
constexpr int kRoof = 300;
constexpr int kStep = 400; // a raised surface
constexpr int kUnlisted = 999; // a tall piece suppinfo.txt does not list

// name, id, then F0 F1 F2 F3 F8 F9 F6 F7 F4 F5 F13 F10 F11 F12.
const std::string kSuppInfo = "Name ID flags\n# comment line\n"
                              "Wall 100 0 1 0 0 1 0 0 0 1 0 1 1 0 0\n"
                              "Plain 101 0 1 0 0 0 0 0 0 0 0 1 0 0 0\n"
                              "Corner 102 0 1 0 0 0 0 0 0 0 0 0 1 1 1\n"
                              "Joint 103 0 1 0 0 1 0 0 0 1 0 0 0 0 0\n"
                              "Again 100 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

class HouseDesignGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        env_.Tile(kWall) = Tile(kTileFlagWall, 20);
        env_.Tile(kWallNoColumn) = Tile(kTileFlagWall, 20);
        env_.Tile(kCorner) = Tile(kTileFlagWall, 20);
        env_.Tile(kJoint) = Tile(kTileFlagWall, 20);
        env_.Tile(kFloor) = Tile(kTileFlagSurface, 0);
        env_.Tile(kRoof) = Tile(kTileFlagRoof, 3);
        env_.Tile(kStep) = Tile(kTileFlagSurface, 5);
        env_.Tile(kUnlisted) = Tile(0, 10);
        previousSink_ = SetSystemMessageSink([this](int, int, const std::string& text) { lines_.push_back(text); });
    }
    void TearDown() override
    {
        SetSystemMessageSink(previousSink_);
        GetSuppInfoTable().Clear();
    }
    static StaticTileData Tile(uint32_t flags, uint8_t height)
    {
        StaticTileData t {};
        t.flags = flags;
        t.height = height;
        return t;
    }
    // A house at (100, 100, 0) whose bounds give a grid `width` x `height` cells, three floors.
    static CHouseDesignGrid Grid(int width, int height)
    {
        CHouseDesignGrid grid(100, 100, 0, 100, 100 + width - 1, 100, 100 + height - 1, 3);
        LoadSuppInfoText(kSuppInfo);
        return grid;
    }
    // A component in grid cell (x, y) on grid floor f (z 7, 27 or 47 above the house).
    static GridComponent At(int x, int y, int f, int graphic) { return { x, y, 7 + 20 * f, graphic }; }

    worldkit::WorldEnvironment env_;
    SystemMessageSink previousSink_;
    std::vector<std::string> lines_;
};

TEST_F(HouseDesignGridTest, SuppInfoKeepsTheFirstLineOfAnIdAndJoinsByMatchingFlags)
{
    // Lines short of a column, or cut by a word before the fifteenth number, are skipped; after it
    // more columns or a remark are left unread.
    LoadSuppInfoText(kSuppInfo + "Short 104 0 1 0\n105 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                 "Broken 106 0 1 0 0 1x 0 0 0 0 0 0 0 0 0\n"
                                 "Extra 107 0 1 0 0 0 0 0 0 0 0 0 1 0 0 5 6\n"
                                 "Remark 108 0 1 0 0 0 0 0 0 0 0 0 0 1 0 // south only\n"
                                 "Glued 109 0 1 0 0 0 0 0 0 0 0 0 0 0 1;\n");
    const CSuppInfoTable& t = GetSuppInfoTable();
    EXPECT_EQ(t.Size(), 7u);
    EXPECT_TRUE(t.SupportsEast(107));
    EXPECT_TRUE(t.SupportsSouth(108));
    EXPECT_TRUE(t.IsCornerPiece(109));
    EXPECT_EQ(t.Find(106), nullptr);
    EXPECT_TRUE(t.SupportsEast(kWall)); // the second line of 100 is not read
    EXPECT_FALSE(t.SupportsEast(kWallNoColumn));
    EXPECT_TRUE(t.IsCornerPiece(kCorner));
    EXPECT_FALSE(t.SupportsSouth(0));
    EXPECT_TRUE(t.CanConnect(kWall, kJoint, 1, 0));
    EXPECT_TRUE(t.CanConnect(kJoint, kWall, -1, 0));
    EXPECT_FALSE(t.CanConnect(kWall, kJoint, 0, 1));
    EXPECT_FALSE(t.CanConnect(kWall, 999, 1, 0));
}

TEST_F(HouseDesignGridTest, OnFloorZeroWallsWithTheirFlagsAndFloorsOffTheFirstRowAndColumnAreLegal)
{
    CHouseDesignGrid grid = Grid(6, 6);
    const std::vector<GridComponent> parts = { At(2, 2, 0, kFloor), At(0, 3, 0, kFloor), At(3, 0, 0, kFloor),
        At(2, 3, 0, kWallNoColumn), At(0, 2, 0, kWall), At(0, 4, 0, kWallNoColumn), At(0, 0, 0, kCorner),
        At(4, 4, 0, kUnlisted), At(5, 5, 0, kRoof) };
    grid.RebuildFrom(parts.data(), parts.size());
    struct Case {
        int x, y;
        bool floor, wall, roof;
    };
    const Case cases[] = {
        { 2, 2, true, false, false }, { 0, 3, false, false, false }, { 3, 0, false, false, false },
        { 2, 3, false, true, false }, // F1 and no border to pass
        { 0, 2, false, true, false }, // the first column with F10
        { 0, 4, false, false, false }, // the first column without F10
        { 0, 0, false, true, false }, // the corner with F10, F11 and F12
        { 4, 4, false, false, false }, // not in the table
        { 5, 5, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const HouseDesignCell& cell = grid.Cell(c.x, c.y, 0);
        if (cell.floorGraphic) {
            EXPECT_EQ(cell.floorLegal != 0, c.floor);
        }
        if (cell.wallGraphic) {
            EXPECT_EQ(cell.objectLegal != 0, c.wall);
        }
        if (cell.roofGraphic) {
            EXPECT_EQ(cell.roofLegal != 0, c.roof);
        }
    }
    EXPECT_FALSE(grid.IsComponentLegal(kFloor, 100, 103, 7));
    EXPECT_TRUE(grid.IsComponentLegal(kFloor, 102, 102, 7));
    EXPECT_TRUE(grid.IsComponentLegal(kFloor, 102, 102, 0)); // below the grid: legal
}

TEST_F(HouseDesignGridTest, AWallBelowCarriesTheFloorAboveAndItsNeighbourButNotFarther)
{
    CHouseDesignGrid grid = Grid(8, 8);
    const std::vector<GridComponent> parts = { At(2, 3, 0, kWall), At(2, 3, 1, kFloor), At(3, 3, 1, kFloor),
        At(4, 3, 1, kFloor), At(6, 6, 1, kFloor) };
    grid.RebuildFrom(parts.data(), parts.size());
    EXPECT_TRUE(grid.Cell(2, 3, 1).floorLegal);
    EXPECT_TRUE(grid.Cell(3, 3, 1).floorLegal);
    EXPECT_FALSE(grid.Cell(4, 3, 1).floorLegal);
    EXPECT_FALSE(grid.Cell(6, 6, 1).floorLegal);
    EXPECT_FALSE(grid.CheckFloor(1));
    EXPECT_EQ(lines_, std::vector<std::string> { "Illegal Floor!" });
}

TEST_F(HouseDesignGridTest, SupportReachesACarriedCellEighteenStepsAwayAndNoFarther)
{
    // `run` unsupported tiles between two carried cells: the far one is run + 1 steps away.
    for (int run : { 17, 18 }) {
        SCOPED_TRACE(run);
        // Walls below cells 1 and run + 4 carry them and their neighbours; between lie `run` tiles.
        const int far = run + 4;
        CHouseDesignGrid grid = Grid(far + 2, 8);
        std::vector<GridComponent> parts = { At(1, 3, 0, kWallNoColumn), At(far, 3, 0, kWallNoColumn) };
        for (int x = 1; x <= far; ++x)
            parts.push_back(At(x, 3, 1, kFloor));
        grid.RebuildFrom(parts.data(), parts.size());
        const int middle = 3 + run / 2;
        EXPECT_EQ(grid.Cell(middle, 3, 1).floorLegal != 0, run == 17);
        EXPECT_TRUE(grid.Cell(2, 3, 1).floorLegal);
    }
}

TEST_F(HouseDesignGridTest, AWallJoinsOnlyADirectlyLegalNeighbour)
{
    CHouseDesignGrid grid = Grid(8, 8);
    // On floor 1: a wall over a wall, then three joint pieces in a row with nothing under them.
    const std::vector<GridComponent> parts = { At(2, 3, 0, kWallNoColumn), At(2, 3, 1, kWall), At(3, 3, 1, kJoint),
        At(4, 3, 1, kJoint) };
    grid.RebuildFrom(parts.data(), parts.size());
    EXPECT_EQ(grid.Cell(2, 3, 1).objectLegal, 1);
    EXPECT_EQ(grid.Cell(3, 3, 1).objectLegal, 2);
    EXPECT_EQ(grid.Cell(4, 3, 1).objectLegal, 0);
    EXPECT_FALSE(grid.IsLegal());
    EXPECT_EQ(lines_, std::vector<std::string> { "Illegal Object!" });
}

TEST_F(HouseDesignGridTest, ARaisedSurfaceFillsTheCellAboveAndBarsItsFloor)
{
    CHouseDesignGrid grid = Grid(6, 6);
    const std::vector<GridComponent> parts = { At(2, 2, 0, kStep), At(2, 2, 1, kFloor), At(3, 2, 0, kWall) };
    grid.RebuildFrom(parts.data(), parts.size());
    EXPECT_TRUE(grid.Cell(2, 2, 0).stairs);
    EXPECT_TRUE(grid.Cell(2, 2, 1).stairs);
    EXPECT_TRUE(grid.Cell(2, 2, 1).raisedBelow);
    EXPECT_FALSE(grid.Cell(2, 2, 1).floorLegal);
}

TEST_F(HouseDesignGridTest, AnUnsupportedRoofTileFailsTheCheck)
{
    CHouseDesignGrid grid = Grid(6, 6);
    // A roof piece sits 3 below its floor's range: z 24 belongs to grid floor 1.
    const std::vector<GridComponent> parts = { { 3, 3, 24, kRoof } };
    grid.RebuildFrom(parts.data(), parts.size());
    EXPECT_EQ(grid.Cell(3, 3, 1).roofGraphic, kRoof);
    EXPECT_FALSE(grid.IsLegal());
    EXPECT_EQ(lines_, std::vector<std::string> { "Illegal Roof!" });
}

TEST_F(HouseDesignGridTest, AHouseTooLargeForTheCellsIsNeverLegal)
{
    CHouseDesignGrid grid(100, 100, 0, 100, 140, 100, 110, 3);
    const std::vector<GridComponent> parts = { At(2, 2, 0, kFloor) };
    grid.RebuildFrom(parts.data(), parts.size());
    EXPECT_FALSE(grid.HasValidSize());
    EXPECT_FALSE(grid.IsLegal());
    EXPECT_TRUE(grid.IsComponentLegal(kFloor, 102, 102, 7));
}

} // namespace
