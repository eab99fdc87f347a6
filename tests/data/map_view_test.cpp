// The map view window: the statics block window, land creation around the centre, wrapping,
// tile distance and line of sight. No map files are installed, so every cell shows the fallback land.

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "app/utilities.h"
#include "data/map.h"
#include "data/map_view.h"
#include "render/draw_grid.h"
#include "render/land_tile.h"
#include "render/view_state.h"
#include "testkit/worldkit/world_env.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override { player = new CPlayerMobile(1, 400, 0); }
    CLandTile* LandAt(int x, int y)
    {
        for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(x, y)]; e; e = e->m_next)
            if (e->IsLand() && e->m_x == x && e->m_y == y)
                return static_cast<CLandTile*>(e);
        return nullptr;
    }

    worldkit::WorldEnvironment env;
    CPlayerMobile* player = nullptr;
};

TEST_F(MapViewTest, TheStaticsWindowMovesByWholeBlocksAndDropsTheColumnItLeaves)
{
    player->PlaceAt(100, 100, 0);
    SetViewCenter(100, 100, 0, 0);
    EXPECT_EQ(GetMapViewState().windowBlockX, 10);
    EXPECT_EQ(GetMapViewState().windowBlockY, 10);
    CStaticItem* leaving = AllocStaticItem(100);
    leaving->PlaceAt(80, 100, 0); // block column 10
    CStaticItem* staying = AllocStaticItem(100);
    staying->PlaceAt(90, 100, 0);

    MoveViewCenter(3, 0, 0);
    EXPECT_EQ(GetMapViewState().windowBlockX, 10);
    EXPECT_TRUE(IsLiveObject(static_cast<CWorldObject*>(leaving)));

    MoveViewCenter(3, 0, 0);
    EXPECT_EQ(GetMapViewState().windowBlockX, 11);
    EXPECT_FALSE(IsLiveObject(static_cast<CWorldObject*>(leaving)));
    EXPECT_TRUE(IsLiveObject(static_cast<CWorldObject*>(staying)));
}

TEST_F(MapViewTest, LandIsCreatedOnceForEveryCellWithin18OfTheCentre)
{
    player->PlaceAt(100, 100, 0);
    SetViewCenter(100, 100, 0, 0);
    ASSERT_NE(LandAt(82, 82), nullptr);
    ASSERT_NE(LandAt(118, 118), nullptr);
    EXPECT_EQ(LandAt(81, 100), nullptr);
    EXPECT_EQ(LandAt(100, 100)->m_graphic, kNoLandTile); // no map files: the fallback tile
    CLandTile* before = LandAt(100, 100);
    MoveViewCenter(1, 0, 0);
    EXPECT_EQ(LandAt(100, 100), before); // kept, not made again
    EXPECT_NE(LandAt(119, 100), nullptr);
}

// A rebuild after a step looks only at the cells the step uncovered, so land that left the grid
// anywhere in the view (a cell cleared, a tile destroyed or unlinked in place) must be made again.
TEST_F(MapViewTest, EveryCellOfTheViewHasOneLandTileWhateverLeftTheGridBetweenMoves)
{
    const auto landTilesAt = [](int x, int y) {
        int n = 0;
        for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(x, y)]; e; e = e->m_next)
            n += e->IsLand() && e->m_x == x && e->m_y == y;
        return n;
    };
    player->PlaceAt(100, 100, 0);
    SetViewCenter(100, 100, 0, 0);
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        const MapViewState& view = GetMapViewState();
        const int x = view.centerX + pick(37) - 18;
        const int y = view.centerY + pick(37) - 18;
        switch (pick(6)) {
        case 0:
            ClearGridCellObjects(x, y);
            break;
        case 1:
            if (CLandTile* land = LandAt(x, y))
                land->Destroy();
            break;
        case 2:
            if (CLandTile* land = LandAt(x, y)) {
                UnlinkFromGrid(land);
                land->Destroy();
            }
            break;
        case 3:
            SetViewCenter(view.centerX + pick(9) - 4, view.centerY + pick(9) - 4, 0, 0);
            break;
        default:
            break;
        }
        MoveViewCenter(pick(3) - 1, pick(3) - 1, 0);
        const int cx = GetMapViewState().centerX;
        const int cy = GetMapViewState().centerY;
        for (int ty = cy - 18; ty <= cy + 18; ++ty)
            for (int tx = cx - 18; tx <= cx + 18; ++tx)
                ASSERT_EQ(landTilesAt(tx, ty), 1) << "round " << round << " at " << tx << ", " << ty;
    }
}

TEST_F(MapViewTest, GoingBelowTheLandCutsItClearsTheGameAreaAndTellsTheWorldDraw)
{
    CreateBackBuffer(640, 480);
    std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), uint16_t { 0x7FFF });
    player->PlaceAt(100, 100, 0);
    SetViewCenter(100, 100, 0, 0);
    EXPECT_FALSE(GetWorldDrawGrid().groundCut);
    LandAt(100, 100)->m_z = 50;

    SetViewCenter(100, 100, 0, 0); // 0 + 16 is below the land's 50
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    EXPECT_TRUE(GetMapViewState().landCut);
    EXPECT_TRUE(grid.groundCut);
    EXPECT_EQ(grid.groundCutZ, 16);
    EXPECT_EQ(std::count(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), 0), 640 * 480);

    SetViewCenter(100, 100, 40, 0); // 56 is above it
    EXPECT_FALSE(grid.groundCut);
    CreateBackBuffer(0, 0);
}

TEST_F(MapViewTest, ACentreBeyondTheWrapShowsTheEdgeTileOnItsWrappedSide)
{
    player->PlaceAt(5125, 100, 0);
    SetViewCenter(5125, 100, 0, 0);
    EXPECT_EQ(LandAt(5119, 100)->m_graphic, 580);
    EXPECT_EQ(LandAt(5120, 100)->m_graphic, kNoLandTile);
}

TEST_F(MapViewTest, AStepAcrossTheWrapEdgeShiftsEveryFiledObject)
{
    const int wrap = GetMapDimensions().wrapWidth;
    player->PlaceAt(wrap - 1, 100, 0);
    SetViewCenter(wrap - 1, 100, 0, 0);
    CDynamicItem* item = AllocDynamicItem(0x40000001, 100, 0);
    item->PlaceAt(wrap - 3, 100, 0);
    MoveViewCenter(1, 0, 0);
    EXPECT_EQ(GetMapViewState().centerX, 0);
    EXPECT_EQ(item->m_x, -3);
    EXPECT_EQ(player->m_x, -1);
    const char* problem = nullptr;
    EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
}

TEST_F(MapViewTest, WrappedTileDistance)
{
    EXPECT_EQ(GetWrappedTileDistance({ 10, 10 }, { 5110, 20 }), 20);
    EXPECT_EQ(GetWrappedTileDistance({ 10, 10 }, { 6000, 10 }), 9999);
    EXPECT_EQ(GetWrappedTileDistanceTo({ 6000, 10 }, 6010, 13), 10);
}

TEST_F(MapViewTest, LineOfSightTestsOnlyTheCellsBetween)
{
    env.Tile(1000).flags = kTileFlagImpassable;
    env.Tile(1000).height = 20;
    CStaticItem* wall = AllocStaticItem(1000);
    wall->PlaceAt(11, 10, 0);
    EXPECT_EQ(HasLineOfSight({ 10, 10, 5 }, { 11, 10, 5 }, kTileFlagImpassable), 1); // neighbours
    EXPECT_EQ(HasLineOfSight({ 10, 10, 5 }, { 12, 10, 5 }, kTileFlagImpassable), 0);
    EXPECT_EQ(HasLineOfSight({ 10, 10, 25 }, { 12, 10, 25 }, kTileFlagImpassable), 1); // above it
    EXPECT_EQ(HasLineOfSight({ 10, 10, 5 }, { 10, 10, 5 }, kTileFlagImpassable), 1);
}

TEST_F(MapViewTest, TheWorldResetKeepsOnlyThePlayer)
{
    player->PlaceAt(10, 10, 0);
    CDynamicItem* worn = AllocDynamicItem(0x40000001, 100, 0);
    worn->AttachToLayer(player, 3);
    AllocDynamicItem(0x40000002, 100, 0)->PlaceAt(11, 11, 0);
    AllocStaticItem(100)->PlaceAt(12, 12, 0);
    DeleteWorldObjectsExceptPlayer();
    EXPECT_EQ(GetPlayer(), player);
    EXPECT_TRUE(player->IsOffWorld());
    EXPECT_EQ(GetWorldLists().placedHead, nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000001), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000002), nullptr);
}

} // namespace
