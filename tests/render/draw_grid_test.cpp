// The draw grid: filing order within a cell, proxies, recycling on scroll, the visible order.

#include <vector>

#include <gtest/gtest.h>

#include "data/map.h"
#include "data/map_view.h"
#include "data/tile_data.h"
#include "render/draw_grid.h"
#include "render/land_tile.h"
#include "testkit/worldkit/world_env.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// A band proxy of a tall object: files by the proxy rule only.
class TestProxy : public CWorldObject {
public:
    void Draw(const WorldRect&) override { }
    void UpdateBounds() override { }
    bool IsDrawProxy() const override { return true; }
};

class DrawGridTest : public ::testing::Test {
protected:
    std::vector<CWorldObject*> Cell(int x, int y)
    {
        std::vector<CWorldObject*> out;
        for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(x, y)]; e; e = e->m_next)
            out.push_back(e);
        return out;
    }
    CStaticItem* Static(int graphic, int x, int y, int z)
    {
        CStaticItem* item = AllocStaticItem(graphic);
        item->PlaceAt(x, y, z);
        return item;
    }
    CLandTile* Land(int x, int y, int z)
    {
        CLandTile* tile = AllocLandTile(3, x, y, z);
        tile->PlaceInGrid();
        return tile;
    }
    int LandTilesInGrid()
    {
        int count = 0;
        for (CWorldObject* head : GetWorldDrawGrid().cells)
            for (CWorldObject* e = head; e; e = e->m_next)
                count += e->IsLand() ? 1 : 0;
        return count;
    }
    void FillEveryCellWithLand(int anchorX, int anchorY)
    {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                Land(anchorX + x, anchorY + y, 0);
    }

    worldkit::WorldEnvironment env;
};

TEST_F(DrawGridTest, LandGoesBeforeItemsOfItsKeyWhicheverWasPlacedFirst)
{
    CStaticItem* item = Static(100, 5, 5, 0); // key 0
    CLandTile* land = Land(5, 5, 1); // key z - 1 = 0
    EXPECT_EQ(Cell(5, 5), (std::vector<CWorldObject*> { land, item }));
}

TEST_F(DrawGridTest, EqualKeysDrawNewestLastButFlatMultiComponentsFirst)
{
    CStaticItem* first = Static(100, 5, 5, 0);
    CStaticItem* second = Static(100, 5, 5, 0);
    EXPECT_EQ(Cell(5, 5), (std::vector<CWorldObject*> { first, second }));

    env.Tile(101).height = 1;
    env.Tile(102).height = 2;
    CStaticItem* tall = AllocStaticItem(102);
    tall->MarkMultiComponent();
    tall->PlaceAt(6, 6, 0); // key 0 + 1 = 1, height 2 is not flat
    CStaticItem* plain = Static(101, 6, 6, 0); // key 1
    CStaticItem* flat = AllocStaticItem(101);
    flat->MarkMultiComponent();
    flat->PlaceAt(6, 6, 0); // key 1, flat: before the run of key 1
    EXPECT_EQ(Cell(6, 6), (std::vector<CWorldObject*> { flat, tall, plain }));
}

TEST_F(DrawGridTest, ProxyGoesBeforeTheLandAndTakesItsKeyOrLastWithoutLand)
{
    CStaticItem* low = Static(100, 7, 7, -10);
    CLandTile* land = Land(7, 7, 5);
    Static(100, 7, 7, 20);
    TestProxy proxy;
    proxy.m_sortKey = 99;
    FileInCell(&proxy, 7, 7);
    EXPECT_EQ(Cell(7, 7)[0], low);
    EXPECT_EQ(Cell(7, 7)[1], &proxy);
    EXPECT_EQ(Cell(7, 7)[2], land);
    EXPECT_EQ(proxy.m_sortKey, land->m_sortKey);
    UnlinkFromGrid(&proxy);

    Static(100, 8, 8, 0);
    TestProxy tail;
    FileInCell(&tail, 8, 8);
    EXPECT_EQ(Cell(8, 8).back(), &tail);
    UnlinkFromGrid(&tail);
}

TEST_F(DrawGridTest, ScrollingRecyclesOnlyTheCellsThatChange)
{
    GetMapViewState().centerX = 132;
    GetMapViewState().centerY = 132;
    ScrollDrawGrid();
    FillEveryCellWithLand(100, 100);
    EXPECT_EQ(LandTilesInGrid(), 4096);

    GetMapViewState().centerX = 135; // three columns to the right
    ScrollDrawGrid();
    EXPECT_EQ(LandTilesInGrid(), 4096 - 3 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 100; x < 103; ++x)
            EXPECT_TRUE(Cell(x, 100 + y).empty());

    GetMapViewState().centerX = 135 + 64; // a jump of 64 recycles everything
    ScrollDrawGrid();
    EXPECT_EQ(LandTilesInGrid(), 0);
}

TEST_F(DrawGridTest, AStepAcrossTheFacetEdgeRecyclesOnlyOneColumn)
{
    const int wrap = GetMapDimensions().wrapWidth;
    GetMapViewState().centerX = wrap - 1;
    GetMapViewState().centerY = 100;
    ScrollDrawGrid();
    FillEveryCellWithLand(wrap - 33, 68);
    GetMapViewState().centerX = 0; // the centre wrapped to the other edge
    ScrollDrawGrid();
    EXPECT_EQ(LandTilesInGrid(), 4096 - 64);
    EXPECT_EQ(GetWorldDrawGrid().anchorX, -32);
}

TEST_F(DrawGridTest, RecyclingThePlayersCellAsksForAFullRedrawAndKeepsThePlayer)
{
    auto* player = new CPlayerMobile(1, 400, 0);
    player->PlaceAt(10, 10, 0);
    CDynamicItem* item = AllocDynamicItem(0x40000001, 100, 0);
    item->PlaceAt(10, 10, 0);
    const uint32_t redraws = GetDirtyRectState().fullRedrawCount;
    ClearGridCell(10, 10);
    EXPECT_EQ(GetDirtyRectState().fullRedrawCount, redraws + 1);
    EXPECT_TRUE(player->m_placed);
    EXPECT_EQ(FindObjectBySerial(0x40000001), nullptr); // the item was discarded
}

TEST_F(DrawGridTest, VisibleOrderHas1977CellsFromRelativeCell1_30To63_34)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    ASSERT_EQ(grid.visibleCount, kVisibleCellCount);
    EXPECT_EQ(grid.visibleOrder[0], 30 * 64 + 1);
    EXPECT_EQ(grid.visibleOrder[grid.visibleCount - 1], 34 * 64 + 63);
}

TEST_F(DrawGridTest, TopObjectSkipsASurfaceOverARoofComponent)
{
    EXPECT_EQ(GetTopObjectInCell(3, 3), nullptr);
    env.Tile(200).flags = kTileFlagRoof;
    env.Tile(201).flags = kTileFlagSurface;
    CStaticItem* roof = AllocStaticItem(200);
    roof->MarkMultiComponent();
    roof->PlaceAt(3, 3, 0);
    EXPECT_EQ(GetTopObjectInCell(3, 3), roof);
    Static(201, 3, 3, 5);
    EXPECT_EQ(GetTopObjectInCell(3, 3), roof);
}

TEST_F(DrawGridTest, RemovalFindsAHeadThatMovedCellsAndClearsItsLinks)
{
    CStaticItem* item = Static(100, 4, 4, 0);
    item->m_x = 40; // moved without being re-filed
    item->RemoveFromGrid();
    EXPECT_FALSE(item->m_placed);
    EXPECT_TRUE(Cell(4, 4).empty());
    item->m_x = 4;
}

} // namespace
