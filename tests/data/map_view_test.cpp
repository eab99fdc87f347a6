// The map view window: the statics block window, land creation around the centre, wrapping,
// tile distance and line of sight. No map files are installed, so every cell shows the fallback land,
// but for the views built over a data-kit map of hills and flats.

#include <algorithm>
#include <array>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/utilities.h"
#include "data/map.h"
#include "data/map_view.h"
#include "render/draw_grid.h"
#include "render/land_tile.h"
#include "render/view_state.h"
#include "testkit/worldkit/map_world.h"
#include "testkit/worldkit/world_env.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Moves the view centre over a world and reads the result back from the draw grid, the map view
// state and the world lists, all of which are reached through global accessors. Tests on this
// fixture have one player and no map; the later fixture builds a map from generated data and
// compares the land and statics of one view with those of another. In both, the player is placed
// before the view is centred, SetViewCenter builds a view at a position, and MoveViewCenter shifts
// the view by a step relative to the present centre.
class MapViewTest : public ::testing::Test {
protected:
    // The env member is constructed before SetUp runs, so the player is created inside a ready
    // environment. The fixture holds only a plain pointer and does not delete it.
    void SetUp() override { player = new CPlayerMobile(1, 400, 0); }
    // Walks the list of the grid cell that the coordinates map to. The list mixes land with other
    // objects, so the kind and both coordinates are checked before the cast. It returns the first
    // match, or null when the cell has no land of its own.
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
    // Blocks are 8 tiles wide and the window starts two blocks before the centre's: 100 / 8 is 12,
    // less 2 gives 10.
    SetViewCenter(100, 100, 0, 0);
    EXPECT_EQ(GetMapViewState().windowBlockX, 10);
    EXPECT_EQ(GetMapViewState().windowBlockY, 10);
    CStaticItem* leaving = AllocStaticItem(100);
    leaving->PlaceAt(80, 100, 0); // block column 10
    CStaticItem* staying = AllocStaticItem(100);
    staying->PlaceAt(90, 100, 0);

    // A centre of 103 is still in block 12, so the window stays where it is and nothing is
    // dropped.
    MoveViewCenter(3, 0, 0);
    EXPECT_EQ(GetMapViewState().windowBlockX, 10);
    EXPECT_TRUE(IsLiveObject(static_cast<CWorldObject*>(leaving)));

    // A centre of 106 falls in block 13, so the window now starts at block 11. The item at x 80
    // was in block 10 and goes; the one at x 90 is in block 11 and stays.
    MoveViewCenter(3, 0, 0);
    EXPECT_EQ(GetMapViewState().windowBlockX, 11);
    EXPECT_FALSE(IsLiveObject(static_cast<CWorldObject*>(leaving)));
    EXPECT_TRUE(IsLiveObject(static_cast<CWorldObject*>(staying)));
}

TEST_F(MapViewTest, LandIsCreatedOnceForEveryCellWithin18OfTheCentre)
{
    player->PlaceAt(100, 100, 0);
    SetViewCenter(100, 100, 0, 0);
    // The view reaches from 100 - 18 = 82 to 100 + 18 = 118 on both axes, corners included, so x
    // 81 is the first column outside it.
    ASSERT_NE(LandAt(82, 82), nullptr);
    ASSERT_NE(LandAt(118, 118), nullptr);
    EXPECT_EQ(LandAt(81, 100), nullptr);
    EXPECT_EQ(LandAt(100, 100)->m_graphic, kNoLandTile); // no map files: the fallback tile
    CLandTile* before = LandAt(100, 100);
    MoveViewCenter(1, 0, 0);
    EXPECT_EQ(LandAt(100, 100), before); // kept, not made again
    // With the centre at 101 the east edge is 101 + 18 = 119, a column that the first view did not
    // hold.
    EXPECT_NE(LandAt(119, 100), nullptr);
}

// A rebuild after a step looks only at the cells the step uncovered, so land that left the grid
// anywhere in the view (a cell cleared, a tile destroyed or unlinked in place) must be made again.
TEST_F(MapViewTest, EveryCellOfTheViewHasOneLandTileWhateverLeftTheGridBetweenMoves)
{
    // Counts every match in the cell, where LandAt stops at the first, so a tile filed twice shows
    // up as well as a missing one.
    const auto landTilesAt = [](int x, int y) {
        int n = 0;
        for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(x, y)]; e; e = e->m_next)
            n += e->IsLand() && e->m_x == x && e->m_y == y;
        return n;
    };
    player->PlaceAt(100, 100, 0);
    SetViewCenter(100, 100, 0, 0);
    // The fixed seed repeats the same draws on each run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        const MapViewState& view = GetMapViewState();
        // pick(37) gives 0 to 36, so the offset is -18 to 18 and the chosen cell always lies
        // inside the present view.
        const int x = view.centerX + pick(37) - 18;
        const int y = view.centerY + pick(37) - 18;
        // Values 4 and 5 reach the default branch, so some rounds only move the view and leave the
        // grid untouched.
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
                // Here the tile is already out of the grid when it is destroyed, while the case
                // above destroys one that is still filed. The rebuild has to notice the gap either
                // way.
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
        // Each axis moves by -1, 0 or 1, so a round may also ask for no movement at all and must
        // still end with a full view.
        MoveViewCenter(pick(3) - 1, pick(3) - 1, 0);
        // The centre is read again because the jump and the step have both changed it since x and
        // y were chosen.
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
    // The buffer starts out non-zero everywhere, so a zero pixel counted below can only come from
    // the clearing.
    std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), uint16_t { 0x7FFF });
    player->PlaceAt(100, 100, 0);
    SetViewCenter(100, 100, 0, 0);
    EXPECT_FALSE(GetWorldDrawGrid().groundCut);
    // The height is written straight into the tile, so the cut is only worked out by the next
    // SetViewCenter.
    LandAt(100, 100)->m_z = 50;

    SetViewCenter(100, 100, 0, 0); // 0 + 16 is below the land's 50
    // This is a reference, so the check after the third SetViewCenter reads the new state and not
    // a copy.
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    EXPECT_TRUE(GetMapViewState().landCut);
    EXPECT_TRUE(grid.groundCut);
    EXPECT_EQ(grid.groundCutZ, 16);
    EXPECT_EQ(std::count(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), 0), 640 * 480);

    SetViewCenter(100, 100, 40, 0); // 56 is above it
    EXPECT_FALSE(grid.groundCut);
    // The back buffer does not belong to the fixture, so the test shrinks it to nothing itself.
    CreateBackBuffer(0, 0);
}

TEST_F(MapViewTest, ACentreBeyondTheWrapShowsTheEdgeTileOnItsWrappedSide)
{
    player->PlaceAt(5125, 100, 0);
    SetViewCenter(5125, 100, 0, 0);
    // The wrap lies at 5120. A view centred on 5125 covers both sides of it, and its last column
    // before the wrap, 5119, shows graphic 580 while the next one shows the fallback.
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
    // The step takes the centre from wrap - 1 to wrap, which becomes 0. Filed objects are shifted
    // by the same wrap width, so the item goes from wrap - 3 to -3 and the player from wrap - 1 to
    // -1, and their places relative to the centre stay right.
    MoveViewCenter(1, 0, 0);
    EXPECT_EQ(GetMapViewState().centerX, 0);
    EXPECT_EQ(item->m_x, -3);
    EXPECT_EQ(player->m_x, -1);
    const char* problem = nullptr;
    EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
}

TEST_F(MapViewTest, WrappedTileDistance)
{
    // The distance is the larger of the two axis gaps, with x measured the shorter way round: 5110
    // - 10 is 5100, and 5120 - 5100 is 20, which beats the y gap of 10.
    EXPECT_EQ(GetWrappedTileDistance({ 10, 10 }, { 5110, 20 }), 20);
    // One point lies before the wrap and the other beyond it, which gives 9999 and no real
    // distance. The next line has both beyond it, so the gaps of 10 and 3 give 10.
    EXPECT_EQ(GetWrappedTileDistance({ 10, 10 }, { 6000, 10 }), 9999);
    EXPECT_EQ(GetWrappedTileDistanceTo({ 6000, 10 }, 6010, 13), 10);
}

TEST_F(MapViewTest, LineOfSightTestsOnlyTheCellsBetween)
{
    env.Tile(1000).flags = kTileFlagImpassable;
    // Standing at z 0 with height 20, the wall stops a line at z 5 but not one at z 25.
    env.Tile(1000).height = 20;
    CStaticItem* wall = AllocStaticItem(1000);
    wall->PlaceAt(11, 10, 0);
    // The wall stands on the target cell itself. The end cells are not tested, so the view between
    // neighbours stays open.
    EXPECT_EQ(HasLineOfSight({ 10, 10, 5 }, { 11, 10, 5 }, kTileFlagImpassable), 1); // neighbours
    EXPECT_EQ(HasLineOfSight({ 10, 10, 5 }, { 12, 10, 5 }, kTileFlagImpassable), 0);
    EXPECT_EQ(HasLineOfSight({ 10, 10, 25 }, { 12, 10, 25 }, kTileFlagImpassable), 1); // above it
    EXPECT_EQ(HasLineOfSight({ 10, 10, 5 }, { 10, 10, 5 }, kTileFlagImpassable), 1);
}

TEST_F(MapViewTest, TheWorldResetKeepsOnlyThePlayer)
{
    player->PlaceAt(10, 10, 0);
    CDynamicItem* worn = AllocDynamicItem(0x40000001, 100, 0);
    // An item worn by the player is not filed on the map like the other two, so it checks that the
    // reset also reaches what the kept player carries.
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

// Views over a map of hills (stretched land, a second textured tile among the grass, cells without
// texture) and flats, each built after a walk, a jump or a scroll of part of the grid.
class MapViewOverMapTest : public ::testing::Test {
protected:
    // The second number sets the tiles apart: grass and dirt have different ones, and void has 0,
    // which makes it the tile without texture.
    static datakit::TileDataBuilder Tiles()
    {
        datakit::TileDataBuilder t;
        t.Land(3) = { 0, 1, "grass" };
        t.Land(4) = { 0, 2, "dirt" };
        t.Land(2) = { 0, 0, "void" };
        return t;
    }
    static datakit::FacetMapBuilder Map()
    {
        datakit::FacetMapBuilder m(worldkit::kMapWorldWidth, worldkit::kMapWorldHeight, 3, 0);
        std::mt19937 rng(11);
        // Rows 0 to 199 are the hills: about one cell in five is dirt, and heights are 0, 5, 10 or
        // 15. The rows below keep the builder's grass at height 0.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < worldkit::kMapWorldWidth; ++x)
                m.SetCell(x, y, rng() % 5 == 0 ? 4 : 3, static_cast<int8_t>(rng() % 4 * 5));
        // Scatters void cells over part of the flats, with x taken from the row: row 931 gets one
        // at x 31, inside the views that the tests build around x 25.
        for (int y = 880; y < 1000; y += 3)
            m.SetCell(y % 50, y, 2, 0);
        for (int y = 60; y < 1000; y += 7)
            m.AddStatic(y % 60, y, 1000, static_cast<int8_t>(y % 9));
        return m;
    }

    // Every land tile of the view's cells as the grid holds it, in view order; a cell with other
    // than one land tile of its own fails the test.
    using Land = std::tuple<bool, int, int, int, int, int, int, int, int, int, int, int, int, std::array<int8_t, 4>,
        std::array<int32_t, 4>, std::array<int32_t, 6>, std::array<int32_t, 2>, int>;
    // Walks the view row by row and flattens each land tile into a tuple, so two views can be
    // compared with ==. The tuple includes the tile's position in its cell's list, so a different
    // order within a cell counts as a difference too.
    static std::vector<Land> ViewLand()
    {
        std::vector<Land> land;
        const MapViewState& view = GetMapViewState();
        for (int y = view.centerY - kViewLandRadius; y <= view.centerY + kViewLandRadius; ++y) {
            for (int x = view.centerX - kViewLandRadius; x <= view.centerX + kViewLandRadius; ++x) {
                int found = 0;
                int place = 0;
                for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(x, y)]; e; e = e->m_next, ++place) {
                    if (!e->IsLand() || e->m_x != x || e->m_y != y)
                        continue;
                    ++found;
                    const auto* t = static_cast<const CLandTile*>(e);
                    // A flat tile has none of these fields, so they stay zero and flat tiles
                    // compare equal on them.
                    std::array<int8_t, 4> corners {};
                    std::array<int32_t, 4> light {};
                    std::array<int32_t, 6> triangles {};
                    std::array<int32_t, 2> highest {};
                    int backFacing = 0;
                    if (t->IsStretchedLand()) {
                        const auto* s = static_cast<const CStretchedLandTile*>(t);
                        std::copy_n(s->m_corners, 4, corners.begin());
                        std::copy_n(s->m_vertexLight, 4, light.begin());
                        std::copy_n(&s->m_triangles[0][0], 6, triangles.begin());
                        std::copy_n(s->m_highestCorner, 2, highest.begin());
                        backFacing = s->m_backFacing;
                    }
                    land.emplace_back(t->IsStretchedLand(), t->m_graphic, t->m_drawGraphic, t->m_z, t->m_sortKey,
                        t->m_columnKey, t->m_depthKey, t->m_bounds.left, t->m_bounds.top, t->m_bounds.right,
                        t->m_bounds.bottom, t->m_placed, place, corners, light, triangles, highest, backFacing);
                }
                // This has to be an EXPECT, since a fatal assertion cannot be used in a function
                // that returns a value.
                EXPECT_EQ(found, 1) << "at " << x << ", " << y;
            }
        }
        return land;
    }
    // The map statics loaded, as (x, y, z, graphic) in order.
    static std::vector<std::array<int, 4>> Statics()
    {
        std::vector<std::array<int, 4>> statics;
        for (CStaticItem* item = GetWorldLists().placedHead; item; item = item->m_placedNext)
            if (!item->IsDynamic())
                statics.push_back({ item->m_x, item->m_y, item->m_z, item->m_graphic });
        // The list order depends on the order of placing, which may differ between a walk and a
        // fresh build, so both sides are sorted before they are compared.
        std::sort(statics.begin(), statics.end());
        return statics;
    }
    // Both pools hand out tiles in blocks of kLandTileBlock, so the slots of all blocks less the
    // free ones are the tiles in use.
    static size_t LiveLandTiles()
    {
        const PoolStats flat = GetLandTilePoolStats();
        const PoolStats stretched = GetStretchedLandTilePoolStats();
        return (flat.blocks + stretched.blocks) * kLandTileBlock - flat.free - stretched.free;
    }
    // Counts land over the whole grid and not just the view. A total below LiveLandTiles means
    // that a tile is alive but filed nowhere.
    static size_t FiledLandTiles()
    {
        size_t n = 0;
        for (CWorldObject* head : GetWorldDrawGrid().cells)
            for (CWorldObject* e = head; e; e = e->m_next)
                n += e->IsLand();
        return n;
    }

    worldkit::MapWorld world { Tiles(), Map() };
};

// Each land tile stands on the heights the map gives its cell's corners: a stretched tile on all four,
// a flat one at the first, whichever way the view came to hold it.
TEST_F(MapViewOverMapTest, EveryLandTileOfTheViewHasItsCellsCornerHeights)
{
    // The counters show that the loops really met tiles of both kinds; without them, a view with
    // no land would pass.
    int stretched = 0;
    int flat = 0;
    const auto expectTheMapsHeights = [&](const char* after) {
        SCOPED_TRACE(after);
        const MapViewState& view = GetMapViewState();
        for (int y = view.centerY - kViewLandRadius; y <= view.centerY + kViewLandRadius; ++y) {
            for (int x = view.centerX - kViewLandRadius; x <= view.centerX + kViewLandRadius; ++x) {
                for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(x, y)]; e; e = e->m_next) {
                    if (!e->IsLand() || e->m_x != x || e->m_y != y)
                        continue;
                    const int8_t* map = GetCornerHeights(x, y);
                    if (e->IsStretchedLand()) {
                        ++stretched;
                        const auto* tile = static_cast<const CStretchedLandTile*>(e);
                        ASSERT_TRUE(std::equal(map, map + 4, tile->m_corners)) << "at " << x << ", " << y;
                    } else {
                        ++flat;
                        ASSERT_EQ(e->m_z, map[0]) << "at " << x << ", " << y;
                    }
                }
            }
        }
    };
    world.StandAt(20, 100, 0);
    expectTheMapsHeights("a jump to the hills");
    for (int step = 0; step < 5; ++step)
        MoveViewCenter(1, 1, 0);
    expectTheMapsHeights("a walk");
    world.StandAt(25, 950, 0);
    expectTheMapsHeights("a jump to the flats");
    EXPECT_GT(stretched, 1000);
    EXPECT_GT(flat, 1000);
}

// The land a scroll takes out of the grid is filed again in the cells the view gains: each view
// must hold the land a view built afresh there holds, and no tile may stay alive outside the grid.
TEST_F(MapViewOverMapTest, AViewAfterAWalkOrAJumpHoldsTheLandOfOneBuiltAfresh)
{
    // Records the present view, empties the world, builds the same view from nothing and compares
    // the two. The tile count is checked first, while the kept land is still there.
    const auto expectAsBuiltAfresh = [&](const char* after) {
        SCOPED_TRACE(after);
        const char* problem = nullptr;
        EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
        EXPECT_EQ(LiveLandTiles(), FiledLandTiles());
        const std::vector<Land> kept = ViewLand();
        const std::vector<std::array<int, 4>> keptStatics = Statics();
        // Taken as a copy, because clearing and rebuilding change the live state. The player's
        // position is saved for the same reason, and separately, as the walks move the centre
        // without moving the player.
        const MapViewState view = GetMapViewState();
        CPlayerMobile* player = world.Player();
        const int x = player->m_x, y = player->m_y, z = player->m_z;
        ClearWorldObjects(); // every land tile and static goes, and the player leaves the world
        player->PlaceAt(x, y, z);
        SetViewCenter(view.centerX, view.centerY, view.centerZ, 0);
        EXPECT_EQ(keptStatics, Statics());
        const std::vector<Land> fresh = ViewLand();
        // The sizes must match before std::mismatch runs, because it reads the second range to the
        // length of the first.
        ASSERT_EQ(kept.size(), fresh.size());
        const auto differ = std::mismatch(kept.begin(), kept.end(), fresh.begin()).first;
        EXPECT_TRUE(differ == kept.end())
            << "the land of view cell " << differ - kept.begin() << " (in rows from the north-west corner) differs";
    };
    world.StandAt(20, 100, 0);
    // Goes 24 cells east and 8 south, from (20, 100) to (44, 108); the second loop comes back west
    // to (20, 108) over columns that the view had left.
    for (int step = 0; step < 24; ++step)
        MoveViewCenter(1, step % 3 == 0 ? 1 : 0, 0);
    for (int step = 0; step < 24; ++step)
        MoveViewCenter(-1, 0, 0);
    expectAsBuiltAfresh("a walk whose grid scrolled past the land it left");
    world.StandAt(25, 930, 0);
    expectAsBuiltAfresh("a jump from the hills to the flats");
    // With a radius of 18 the old view ends at row 948 and the new one starts at row 952, so the
    // two have no row in common.
    world.StandAt(25, 970, 0);
    expectAsBuiltAfresh("a jump within the grid");
    world.StandAt(40, 150, 0);
    expectAsBuiltAfresh("a jump back to the hills");
}

} // namespace
