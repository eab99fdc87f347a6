// The world drawn as pictures: synthetic scenes of the demo art compared with golden PNGs (slopes,
// a house with and without its roof, riders, a seated figure, a lit night), a scrolled frame drawn
// from its entering strips against a full redraw, and picking over the same scenes.

#include <algorithm>

#include <gtest/gtest.h>

#include "app/options.h"
#include "render/draw_grid.h"
#include "render/lighting.h"
#include "render/picking.h"
#include "render/world_pass.h"
#include "testkit/imagekit/golden.h"
#include "testkit/scenekit/scene.h"
#include "world/world_objects.h"

namespace {

using namespace datakit::demo;

// A small village: a house, a hill, a road, two trees and a lamp post.
void Village(datakit::FacetMapBuilder& map)
{
    const MapPainter p = PainterFor(map);
    PaintHouse(p, 34, 26, 4, 4);
    PaintHill(p, 26, 33, 4, 20);
    for (int x = 28; x <= 40; ++x)
        map.SetCell(x, 35, kDirt, 0);
    PaintTree(p, 30, 29, 0);
    PaintTree(p, 37, 36, 0);
    map.AddStatic(33, 31, kLampPost, 0);
    map.AddStatic(35, 28, kChairSouth, 0);
    map.AddStatic(31, 34, kChairSouth, 0);
}

class WorldSceneTest : public ::testing::Test {
protected:
    WorldSceneTest()
        : scene(Village)
    {
    }
    void SetUp() override
    {
        GetOptions().coloredLighting = true;
        GetOptions().darkNights = false;
        GetOptions().useCircleTrans = false;
    }
    void TearDown() override { GetOptions() = ConfigOptions {}; }

    // The player in the middle of a view round (x, y), dressed.
    void Stand(int x, int y, int facing = 4, int width = 256, int height = 192)
    {
        scene.StandAt(x, y, 0, facing, width, height);
        scene.Dress(scene.Player(), { { kShirt, kHueRed }, { kPants, kHueBlue }, { kShoes, 0 }, { kHair, 0 } });
    }
    // The scroll-space point of a screen point, and back.
    static int ScreenX(int scrollX) { return scrollX - GetWorldDrawGrid().scrollX; }
    static int ScreenY(int scrollY) { return scrollY - GetWorldDrawGrid().scrollY; }

    scenekit::Scene scene;
};

// A hill with a dirt path up its side and a ramp beside it; the player stands on the top.
TEST(WorldSlopesTest, SlopesAreTexturedAndLitByTheirSlant)
{
    scenekit::Scene scene([](datakit::FacetMapBuilder& map) {
        const MapPainter p = PainterFor(map);
        PaintHill(p, 32, 32, 5, 20);
        for (int x = 33; x <= 37; ++x)
            map.SetCell(x, 33, kDirt, static_cast<int8_t>(std::max(0, 20 - 4 * (x - 32))));
        for (int y = 34; y <= 38; ++y)
            for (int x = 27; x <= 29; ++x)
                map.SetCell(x, y, kGrass, static_cast<int8_t>(4 * (y - 33)));
    });
    scene.StandAt(32, 32, 20, 3, 256, 192);
    scene.Dress(scene.Player(), { { kShirt, kHueRed }, { kPants, kHueBlue }, { kHair, 0 } });
    EXPECT_TRUE(imagekit::MatchesGolden("render/world_slopes", scene.Draw()));
}

TEST_F(WorldSceneTest, TheRoofCoversTheHouseUntilThePlayerStandsUnderIt)
{
    Stand(33, 33);
    EXPECT_EQ(GetWorldDrawGrid().roofCutZ, kNoRoofCutZ);
    EXPECT_TRUE(imagekit::MatchesGolden("render/world_house_roofed", scene.Draw()));

    scene.AddMobile(kHumanBody, 35, 28, 0, 4, { { kShirt, kHueGreen }, { kPants, 0 }, { kHair, 0 } });
    Stand(36, 28);
    // The roof's eaves stand at z 20; the cut never goes below the player's z + 16.
    EXPECT_EQ(GetWorldDrawGrid().roofCutZ, 20);
    EXPECT_TRUE(imagekit::MatchesGolden("render/world_house_cut", scene.Draw()));
}

TEST_F(WorldSceneTest, RidersInTwoFacings)
{
    Stand(32, 35);
    scene.AddMobile(kHumanBody, 31, 37, 0, 1, { { kRobe, kHueBlue }, { kHair, 0 }, { kHorseMount, 0 } });
    scene.AddMobile(kHumanBody, 35, 35, 0, 5, { { kShirt, kHueYellow }, { kPants, kHueGreen }, { kHorseMount, 0 } });
    EXPECT_TRUE(imagekit::MatchesGolden("render/world_riders", scene.Draw()));
}

TEST_F(WorldSceneTest, AFigureSitsOnAChair)
{
    Stand(32, 33);
    scene.AddMobile(kHumanBody, 31, 34, 0, 3, { { kShirt, kHueYellow }, { kPants, kHueBlue }, { kHair, 0 } });
    EXPECT_TRUE(imagekit::MatchesGolden("render/world_seated", scene.Draw()));
}

TEST_F(WorldSceneTest, TheLampLightsTheNight)
{
    Stand(32, 33);
    GlobalLightLevel = 26;
    EXPECT_TRUE(imagekit::MatchesGolden("render/world_night_coloured", scene.Draw(true)));
    // Monochrome with dark nights: the ambient darkness is 24, and the lamp gives white light.
    GetOptions().coloredLighting = false;
    GetOptions().darkNights = true;
    EXPECT_TRUE(imagekit::MatchesGolden("render/world_night_grey", scene.Draw(true)));
}

// One step of scrolling: the old picture moved by the scroll and only the entering strips drawn
// gives the same pixels as drawing the whole view at the new position.
TEST_F(WorldSceneTest, AScrolledFrameDrawnFromItsStripsEqualsAFullRedraw)
{
    GlobalLightLevel = 20;
    struct Step {
        int dx;
        int dy;
    };
    for (const Step step : { Step { 22, 22 }, Step { -22, 22 }, Step { -44, 0 }, Step { 0, -22 } }) {
        SCOPED_TRACE(std::to_string(step.dx) + "," + std::to_string(step.dy));
        Stand(32, 33);
        const imagekit::Image16 before = scene.Draw(true);
        WorldDrawGrid& grid = GetWorldDrawGrid();
        grid.scrollX += step.dx;
        grid.scrollY += step.dy;
        const int w = scene.Width(), h = scene.Height();
        imagekit::Image16 moved(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x + step.dx >= 0 && x + step.dx < w && y + step.dy >= 0 && y + step.dy < h)
                    moved.At(x, y) = before.At(x + step.dx, y + step.dy);
        // The strips that enter the view, as the frame's scroll invalidates them.
        const int left = step.dx < 0 ? 0 : w - step.dx, right = step.dx < 0 ? -step.dx : w;
        if (step.dx != 0)
            scene.DrawRect(moved, { left, 0, right, h }, true);
        const int top = step.dy < 0 ? 0 : h - step.dy, bottom = step.dy < 0 ? -step.dy : h;
        const int stripLeft = step.dx > 0 ? 0 : -step.dx, stripRight = step.dx > 0 ? w - step.dx : w;
        if (step.dy != 0)
            scene.DrawRect(moved, { stripLeft, top, stripRight, bottom }, true);
        const imagekit::Image16 full = scene.Draw(true);
        ASSERT_EQ(moved.pixels, full.pixels);
    }
}

TEST_F(WorldSceneTest, PickingFindsWhatWasDrawnLastAtThePoint)
{
    Stand(32, 33);
    CMobile* rider = scene.AddMobile(kHumanBody, 31, 32, 0, 5, { { kRobe, kHueBlue }, { kHorseMount, 0 } });
    CMobile* sitter = scene.AddMobile(kHumanBody, 31, 34, 0, 4, { { kShirt, kHueYellow } });
    CDynamicItem* ingots = scene.AddItem(kIngots, 34, 34, 0, 0, 5);
    CStaticItem* leaves = nullptr;
    CWorldObject* treeLand = nullptr;
    for (CWorldObject* e = GetWorldDrawGrid().cells[DrawGridCellIndex(30, 29)]; e; e = e->m_next) {
        if (e->IsLand())
            treeLand = e;
        else if (e->IsGameObject() && static_cast<CStaticItem*>(e)->m_graphic == kTreeLeaves)
            leaves = static_cast<CStaticItem*>(e);
    }
    ASSERT_TRUE(leaves && treeLand);
    CPlayerMobile* player = scene.Player();
    int ax = rider->m_columnKey * 22 + 1;
    int foot = (rider->m_x + rider->m_y) * 22 + 20;
    const WorldRect& crown = leaves->m_bounds;
    const WorldRect& land = treeLand->m_bounds;
    struct Case {
        const char* what;
        int x;
        int y; // scroll space
        bool skipLand;
        CWorldObject* expected;
    };
    const Case cases[] = {
        { "the crown of the tree", crown.left + 36, crown.top + 30, true, leaves },
        // Below the crown, beside the trunk, the leaves art is transparent: the land shows.
        { "the gap under the crown", crown.left + 52, crown.bottom - 27, false, treeLand },
        { "the same gap without land", crown.left + 52, crown.bottom - 27, true, nullptr },
        { "the horse's body", ax - 6, foot - 24, true, rider },
        { "the rider's robe", ax, foot - 40, true, rider },
        { "the seated figure", (sitter->m_bounds.left + sitter->m_bounds.right) / 2, sitter->m_bounds.bottom - 60, true,
            sitter },
        { "the player's shirt", player->m_columnKey * 22 + 1, (player->m_x + player->m_y) * 22 + 20 - 38, true,
            player },
        // Art pixels (4, 8) of the first copy and (21, 11) of the second, 5 right and 5 down.
        { "the first ingot of the stack", ingots->m_bounds.left + 4, ingots->m_bounds.top + 8, true, ingots },
        { "the second ingot of the stack", ingots->m_bounds.left + 26, ingots->m_bounds.top + 16, true, ingots },
        // The outermost ring of a land diamond (dx + dy = 20) belongs to none.
        { "the diamond's outer ring", land.left + 10, land.top + 10, false, nullptr },
        { "just inside the ring", land.left + 11, land.top + 10, false, treeLand },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorldObject* picked = PickWorldObjectAt(ScreenX(c.x), ScreenY(c.y), c.skipLand, false);
        if (c.expected == nullptr && !c.skipLand)
            EXPECT_TRUE(picked == nullptr || picked != treeLand);
        else
            EXPECT_EQ(picked, c.expected);
    }
    // First hit answers the topmost rectangle without looking at pixels.
    EXPECT_EQ(PickWorldObjectAt(ScreenX(crown.left + 52), ScreenY(crown.bottom - 27), true, true), leaves);
}

} // namespace
