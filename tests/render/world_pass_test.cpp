// The world draw pass: the roof cut and its flood, the hidden rules of items, land and mobiles,
// the items' span routines and hues, the see-through circle and stretched land.

#include <gtest/gtest.h>

#include "app/options.h"
#include "render/draw_grid.h"
#include "render/item_draw.h"
#include "render/land_tile.h"
#include "render/picking.h"
#include "render/pixel_format.h"
#include "render/transparency_circle.h"
#include "render/view_state.h"
#include "render/world_pass.h"
#include "testkit/scenekit/scene.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace datakit::demo;

// Builds small maps in memory, stands the player in them and checks what the draw pass decides:
// cuts in the draw grid, hidden flags, span choices and single pixels. A lambda fills the map, the
// scene takes it, and StandAt places the player and view before a test looks up statics in the
// grid's cells. The grid, the options, the circle and the highlighted object are process-wide, so
// a changed value outlives its scene. The fixture puts back the options alone; the tests reset
// cuts and highlight themselves.
class WorldPassTest : public ::testing::Test {
protected:
    void TearDown() override { GetOptions() = ConfigOptions {}; }

    // Gives the first match in the cell's list, or null when none is there. Land and mobiles are
    // ruled out before the cast, since they share the list with statics.
    static CStaticItem* Static(int x, int y, uint16_t graphic)
    {
        for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(x, y)]; e; e = e->m_next)
            if (e->IsGameObject() && !e->IsMobile() && static_cast<CStaticItem*>(e)->m_graphic == graphic)
                return static_cast<CStaticItem*>(e);
        return nullptr;
    }
};

TEST_F(WorldPassTest, TheRoofFloodSpreadsOverPiecesWithinSixOfTheirNeighbour)
{
    // The first three pieces step down by 4 (26, 22, 18), so the flood passes from each to the
    // next. The step from 18 to 10 is 8, more than six, and stops it.
    scenekit::Scene scene([](datakit::FacetMapBuilder& map) {
        map.AddStatic(33, 33, kRoofLow, 26); // diagonally in front of (32, 32)
        map.AddStatic(34, 33, kRoofLow, 22);
        map.AddStatic(35, 33, kRoofLow, 18);
        map.AddStatic(36, 33, kRoofLow, 10); // 8 below its neighbour: another roof
        map.AddStatic(40, 40, kRoofHigh, 30);
    });
    // Clears the count so that a redraw asked for before this point cannot satisfy the check on
    // fullRedrawCount below.
    ResetDirtyRectState();
    scene.StandAt(32, 32, 0, 4, 200, 200);
    // 18 is the lowest piece the flood reached. Had it gone on to the piece at 10, the lower limit
    // of player z + 16 would have given 16 instead.
    EXPECT_EQ(GetWorldDrawGrid().roofCutZ, 18);
    // Any roof piece hides while a cut is on, wherever it stands.
    EXPECT_TRUE(Static(36, 33, kRoofLow)->IsHidden());
    EXPECT_TRUE(Static(40, 40, kRoofHigh)->IsHidden());
    EXPECT_GT(GetDirtyRectState().fullRedrawCount, 0u);

    // Away from the roof the cut is off again, and the change asks for a full redraw.
    scene.StandAt(20, 20, 0, 4, 200, 200);
    EXPECT_EQ(GetWorldDrawGrid().roofCutZ, kNoRoofCutZ);
    EXPECT_FALSE(Static(40, 40, kRoofHigh)->IsHidden());
}

TEST_F(WorldPassTest, TheCutNeverGoesBelowThePlayerPlusSixteen)
{
    scenekit::Scene scene([](datakit::FacetMapBuilder& map) { map.AddStatic(33, 33, kRoofLow, 15); });
    scene.StandAt(32, 32, 0, 4, 200, 200);
    // The roof piece lies at 15 and the player at 0, so the limit 0 + 16 wins over the piece's own
    // height.
    EXPECT_EQ(GetWorldDrawGrid().roofCutZ, 16);
}

TEST_F(WorldPassTest, FoliageInFrontOfThePlayerFadesAfterARoofCutUpdate)
{
    scenekit::Scene scene([](datakit::FacetMapBuilder& map) { PaintTree(PainterFor(map), 33, 33, 0); });
    scene.StandAt(32, 32, 0, 4, 200, 200);
    CStaticItem* leaves = Static(33, 33, kTreeLeaves);
    ASSERT_TRUE(leaves);
    EXPECT_TRUE(leaves->IsHidden());
    EXPECT_FALSE(Static(33, 33, kTreeTrunk)->IsHidden());
    // Hidden foliage is still drawn, faintly: the crown's pixels mix with what lies under.
    const imagekit::Image16 faint = scene.Draw();
    // From here the tree is behind the player, so the flag must clear again on the same leaves
    // object.
    scene.StandAt(36, 36, 0, 4, 200, 200);
    EXPECT_FALSE(leaves->IsHidden());
    scene.StandAt(32, 32, 0, 4, 200, 200);
    // Clearing the flag by hand, after the move has set it, gives a second picture from the same
    // place as the first. The two then differ by the crown's fading and not by the view.
    leaves->m_foliageHidden = 0;
    const imagekit::Image16 whole = scene.Draw();
    EXPECT_NE(faint.pixels, whole.pixels);
}

TEST_F(WorldPassTest, ItemsChooseTheirSpanByFlagsAndHue)
{
    struct Case {
        uint32_t selector;
        SpanRoutine span;
    };
    // The selector is a set of bits: 2 asks for a hue, 8 for translucency, and 10 is both. In
    // these cases 0x20000 matters with 8 and 0x40000 with 2; alone, either still gives a plain
    // copy. For 0x20 there is no span, so a caller has to expect null.
    const Case cases[] = { { 2, SpanHue }, { 0x20002, SpanHue }, { 8, SpanTranslucent }, { 0x40008, SpanTranslucent },
        { 10, SpanHueTranslucent }, { 0x10, SpanCensoredBlood }, { 0x20, nullptr }, { 0x20008, SpanTranslucentFaint },
        { 0x60008, SpanTranslucentFaint }, { 0x40002, SpanPartialHue }, { 0x60002, SpanPartialHue },
        { 0x4000a, SpanPartialHueTranslucent }, { 0, SpanCopy }, { 0x20000, SpanCopy }, { 0x40000, SpanCopy } };
    for (const Case& c : cases)
        EXPECT_EQ(SelectItemSpan(c.selector), c.span) << std::hex << c.selector;
    EXPECT_TRUE(IsNoDrawGraphic(8605));
    EXPECT_FALSE(IsNoDrawGraphic(8613));
}

TEST_F(WorldPassTest, AnItemWithHueNUsesHueRecordNLessOne)
{
    scenekit::Scene scene;
    scene.StandAt(32, 32, 0, 4, 200, 200);
    CDynamicItem* pack = scene.AddItem(kBackpack, 30, 30, 0, 3);
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    // The bounds are in scroll space. Taking off their left and top gives the art pixel, and
    // taking off the grid's scroll gives the picture pixel, so both reads below concern the same
    // point.
    const int x = (pack->m_bounds.left + pack->m_bounds.right) / 2, y = pack->m_bounds.bottom - 6;
    const ArtImage art = GetItemArt(*pack);
    const uint16_t source = GetArtPixel(art, x - pack->m_bounds.left, y - pack->m_bounds.top);
    ASSERT_NE(source, 0);
    imagekit::Image16 image = scene.Draw();
    // The item was added with hue 3, hence record 2; the red part of the art's own pixel picks the
    // colour within the record.
    EXPECT_EQ(image.At(x - grid.scrollX, y - grid.scrollY), HueColour(2, RedOf(source)));
    // The movable item under the pointer shows in the highlight hue, record 53.
    HighlightedObject() = pack;
    image = scene.Draw();
    EXPECT_EQ(image.At(x - grid.scrollX, y - grid.scrollY), HueColour(53, RedOf(source)));
    HighlightedObject() = nullptr;
}

TEST_F(WorldPassTest, ItemsAreHiddenWithoutAPlayerAndAboveTheCut)
{
    scenekit::Scene scene;
    CDynamicItem* item = scene.AddItem(kIngots, 30, 30, 40);
    GetPlayer()->Destroy();
    EXPECT_TRUE(item->IsHidden());
    // The pointer is not kept: constructing the mobile is enough to make it the player, which the
    // next check depends on.
    new CPlayerMobile(0x101, kHumanBody, 0);
    EXPECT_FALSE(item->IsHidden());
    // The cut equals the item's z of 40, which shows that the limit is inclusive: an item exactly
    // at the cut is hidden.
    GetWorldDrawGrid().roofCutZ = 40;
    EXPECT_TRUE(item->IsHidden());
    GetWorldDrawGrid().roofCutZ = kNoRoofCutZ;
}

TEST_F(WorldPassTest, UnderTheGroundCutTheViewIsBlackAndHigherLandHidden)
{
    scenekit::Scene scene([](datakit::FacetMapBuilder& map) {
        for (int y = 30; y <= 33; ++y)
            for (int x = 30; x <= 33; ++x)
                map.SetCell(x, y, kGrass, 30);
    });
    scene.StandAt(32, 32, 0, 4, 120, 120);
    WorldDrawGrid& grid = GetWorldDrawGrid();
    // The cut is set directly in the grid after StandAt. At 16 it lies between the raised land at
    // 30 and the land round (34, 34), which stays visible.
    grid.groundCut = true;
    grid.groundCutZ = 16;
    CWorldObject* high = nullptr;
    CWorldObject* low = nullptr;
    for (CWorldObject* e = grid.cells[DrawGridCellIndex(31, 31)]; e; e = e->m_next)
        high = e->IsLand() ? e : high;
    for (CWorldObject* e = grid.cells[DrawGridCellIndex(34, 34)]; e; e = e->m_next)
        low = e->IsLand() ? e : low;
    ASSERT_TRUE(high && low);
    EXPECT_TRUE(high->IsHidden());
    EXPECT_FALSE(low->IsHidden());
    // Where the raised land would lie at the player's own level nothing is left but black.
    imagekit::Image16 image(120, 120, 0x7FFF);
    // The picture starts filled with 0x7FFF, so a 0 afterwards was painted by the pass and is not
    // a pixel left untouched.
    scene.DrawRect(image, { 0, 0, 120, 120 }, false);
    EXPECT_EQ(image.At(82, 82), 0);
    grid.groundCut = false;
}

TEST_F(WorldPassTest, TheSeeThroughCircle)
{
    InitTransparencyCircle();
    const TransparencyCircle& c = GetTransparencyCircle();
    EXPECT_EQ(c.radiusSquared, 4096);
    // The radius is 64, and 64 * 64 = 4096 = 2^12, so the shift stands for a division by the
    // squared radius.
    EXPECT_EQ(c.shift, 12);
    EXPECT_EQ(c.centreX, 320);
    const uint16_t src = Rgb555(31, 16, 0), under = Rgb555(0, 8, 31);
    EXPECT_EQ(CircleBlend(src, under, 0), under); // at the centre the object vanishes
    EXPECT_EQ(CircleBlend(src, under, 4096), src); // at the edge it is whole
    // The third argument is a squared distance, and 2048 of 4096 weighs both colours equally: red
    // 31 and 0 give 15, green 16 and 8 give 12, blue 0 and 31 give 15, halves rounded down.
    EXPECT_EQ(CircleBlend(src, under, 2048), Rgb555(15, 12, 15));
    SetCircleTransRadius(1);
    EXPECT_EQ(GetTransparencyCircle().radius, 2);
    SetCircleTransRadius(300);
    EXPECT_EQ(GetTransparencyCircle().radius, 256);
    SetCircleTransRadius(50);
    // 50 * 50 = 2500 is no power of two, so no shift fits and -1 marks that.
    EXPECT_EQ(GetTransparencyCircle().shift, -1);
    SetCircleTransCentre(-5, 9999);
    EXPECT_EQ(GetTransparencyCircle().centreX, 0);
    // The centre is held inside the game area, so for a height of 480 the last row is 479.
    EXPECT_EQ(GetTransparencyCircle().centreY, 479);

    // GamePlayWindowSize 800x600: the circle stands on the player in the middle of the larger game
    // area, and may be put anywhere in it.
    SetGameWindowSize(800, 600);
    InitTransparencyCircle();
    EXPECT_EQ(GetTransparencyCircle().centreX, 400);
    EXPECT_EQ(GetTransparencyCircle().centreY, 300);
    SetCircleTransCentre(700, 9999);
    EXPECT_EQ(GetTransparencyCircle().centreX, 700);
    EXPECT_EQ(GetTransparencyCircle().centreY, 599);
    // The size goes back first, because InitTransparencyCircle takes the centre from the current
    // game area.
    SetGameWindowSize(640, 480);
    InitTransparencyCircle();
}

TEST_F(WorldPassTest, ATallStaticByThePlayerFadesAndCannotBePicked)
{
    scenekit::Scene scene([](datakit::FacetMapBuilder& map) {
        map.AddStatic(33, 33, kWallNorth, 0);
        map.AddStatic(28, 28, kWallNorth, 0);
    });
    scene.StandAt(32, 32, 0, 4, 200, 200);
    SetCircleTransCentre(100, 100);
    CStaticItem* wall = Static(33, 33, kWallNorth);
    ASSERT_TRUE(wall);
    // The circle option is still off here: this function judges the object and its place, not the
    // setting.
    EXPECT_TRUE(IsCutByTransparencyCircle(wall));
    EXPECT_FALSE(IsCutByTransparencyCircle(Static(28, 28, kWallNorth))); // outside the circle's box
    EXPECT_FALSE(IsCutByTransparencyCircle(scene.AddItem(kWallNorth, 33, 32, 0))); // not a map static
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const int px = wall->m_bounds.left + 30 - grid.scrollX, py = wall->m_bounds.bottom - 54 - grid.scrollY;
    EXPECT_EQ(PickWorldObjectAt(px, py, true, false), wall);
    const imagekit::Image16 solid = scene.Draw();
    GetOptions().useCircleTrans = true;
    // The same point picked the wall before the option was turned on, so picking has to follow
    // what the circle lets the player see through.
    EXPECT_NE(PickWorldObjectAt(px, py, true, false), wall);
    EXPECT_NE(scene.Draw().pixels, solid.pixels);
}

TEST_F(WorldPassTest, StretchedLand)
{
    const int8_t flat[4][4] = {};
    EXPECT_EQ(ComputeVertexLight(flat), 5);
    // Rising toward +y (away to the lower left) faces the light less than rising toward +x.
    const int8_t risingY[4][4] = { { 0, 0, 5, 5 }, { 0, 0, 5, 5 }, { 0, 0, 5, 5 }, { 0, 0, 5, 5 } };
    const int8_t risingX[4][4] = { { 0, 5, 5, 0 }, { 0, 5, 5, 0 }, { 0, 5, 5, 0 }, { 0, 5, 5, 0 } };
    EXPECT_NE(ComputeVertexLight(risingX), ComputeVertexLight(risingY));

    scenekit::Scene scene;
    const int8_t backFacing[4] = { 0, 5, 11, 5 };
    CStretchedLandTile tile;
    tile.SetTile(kGrass, 30, 30, 5, backFacing);
    EXPECT_TRUE(tile.IsBackFacing());
    const int8_t split[4] = { 0, 9, 2, 1 };
    tile.SetTile(kGrass, 30, 30, 3, split);
    // Here |9 - 1| = 8 and |0 - 2| = 2, so the tile is split along the edge from corner 0 to
    // corner 2, the flatter diagonal.
    EXPECT_EQ(tile.m_triangles[0][2], 2); // |h1 - h3| >= |h0 - h2|: (0, 1, 2) and (2, 3, 0)
    EXPECT_EQ(tile.m_highestCorner[0], 1);
    // The second triangle has corners 2, 3 and 0 at heights 2, 1 and 0. The result is the corner's
    // number in the tile, not its position in the triangle, which would be 0.
    EXPECT_EQ(tile.m_highestCorner[1], 2);
}

TEST_F(WorldPassTest, AMobileCoveredAllRoundIsHidden)
{
    scenekit::Scene scene([](datakit::FacetMapBuilder& map) {
        // The floor covers the mobile's own cell, its neighbours toward +x and +y, and two cells
        // along the diagonal in front.
        for (const auto& cell : { std::pair { 30, 30 }, { 31, 31 }, { 31, 30 }, { 30, 31 }, { 32, 32 } })
            map.AddStatic(cell.first, cell.second, kFloor, 20);
    });
    scene.StandAt(36, 36, 0, 4, 200, 200);
    CMobile* under = scene.AddMobile(kHumanBody, 30, 30, 0, 4);
    EXPECT_TRUE(under->IsHidden());
    // One cell to the side the floor still lies next to this mobile but not over its own cell, and
    // that partial cover must not hide it.
    CMobile* beside = scene.AddMobile(kHumanBody, 29, 30, 0, 4);
    EXPECT_FALSE(beside->IsHidden());
}

} // namespace
