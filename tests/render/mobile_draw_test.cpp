// Mobiles: what the dead and the robed show, seats and their facings, and the band proxies that
// draw a figure's lower part over what stands in front of its cell.

#include <gtest/gtest.h>

#include "render/draw_grid.h"
#include "render/draw_proxy.h"
#include "render/mobile_draw.h"
#include "render/pixel_format.h"
#include "render/seated.h"
#include "testkit/scenekit/scene.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace datakit::demo;

// Draws a scene with one mobile made by `make` and gives the picture.
template <typename Make> imagekit::Image16 Figure(Make&& make)
{
    scenekit::Scene scene;
    scene.StandAt(36, 36, 0, 4, 200, 200);
    make(scene);
    return scene.Draw();
}

TEST(MobileDrawTest, TheDeadShowOnlyTheirRobeInGrey)
{
    const auto robed = Figure([](scenekit::Scene& s) {
        CMobile* m = s.AddMobile(kHumanBody, 35, 35, 0, 4, { { kRobe, kHueBlue } });
        m->SetDeadFlag(true);
    });
    const auto dressed = Figure([](scenekit::Scene& s) {
        CMobile* m = s.AddMobile(kHumanBody, 35, 35, 0, 4, { { kRobe, kHueBlue }, { kShirt, kHueRed }, { kHat, 0 } });
        m->SetDeadFlag(true);
    });
    EXPECT_EQ(robed.pixels, dressed.pixels);
    const auto alive = Figure([](scenekit::Scene& s) {
        s.AddMobile(kHumanBody, 35, 35, 0, 4, { { kRobe, kHueBlue } });
    });
    EXPECT_NE(alive.pixels, robed.pixels);
    EXPECT_EQ(GetDrawnBody(402), 400);
    EXPECT_EQ(GetDrawnBody(608), 606);
}

TEST(MobileDrawTest, ARobeCoversTheInnerTorso)
{
    const auto robeOnly = Figure([](scenekit::Scene& s) {
        s.AddMobile(kHumanBody, 35, 35, 0, 2, { { kRobe, kHueBlue } });
    });
    const auto robeAndTunic = Figure([](scenekit::Scene& s) {
        CMobile* m = s.AddMobile(kHumanBody, 35, 35, 0, 2, { { kRobe, kHueBlue } });
        CreateServerObject(0x40009000, kShirt, 0, true)->AttachToLayer(m, 13);
        m->PlaceInGrid();
    });
    EXPECT_EQ(robeOnly.pixels, robeAndTunic.pixels);
}

TEST(SeatTest, SeatsChooseTheFacingAndTheHeight)
{
    scenekit::Scene scene([](datakit::FacetMapBuilder& map) {
        map.AddStatic(30, 30, 2863, 0); // mask 2: facing 2 only
        map.AddStatic(32, 30, 3315, 0); // mask 0x1A: 2 and 6, only while standing still
        map.AddStatic(34, 30, kChairSouth, 0);
    });
    scene.StandAt(40, 40, 0, 4, 100, 100);
    CMobile* a = scene.AddMobile(kHumanBody, 30, 30, 0, 1);
    ASSERT_TRUE(IsMobileSeated(a));
    EXPECT_EQ(ChooseSeatFacing(1), 2);
    EXPECT_EQ(ChooseSeatFacing(6), 2);

    CMobile* b = scene.AddMobile(kHumanBody, 32, 30, 0, 6);
    EXPECT_TRUE(IsMobileSeated(b));
    b->m_moveCount = 1; // a step waits: not standing still
    EXPECT_FALSE(IsMobileSeated(b));

    CMobile* high = scene.AddMobile(kHumanBody, 34, 30, 2, 4);
    EXPECT_FALSE(IsMobileSeated(high));
    high->MoveTo(34, 30, 1);
    EXPECT_TRUE(IsMobileSeated(high));
    scene.Dress(high, { { kHorseMount, 0 } });
    EXPECT_FALSE(IsMobileSeated(high));
}

TEST(SeatTest, RemapTables)
{
    EXPECT_EQ(GetSeatRemapSource(0, 10, 10), 0); // above row 26: the empty corner pixel
    EXPECT_EQ(GetSeatRemapSource(0, 30, 10), 4 * 64 + 7);
    EXPECT_EQ(GetSeatRemapSource(6, 30, 62), 4 * 64 + 63);
    EXPECT_EQ(GetSeatRemapSource(2, 20, 5), 8 * 64 + 5);
    EXPECT_EQ(GetSeatRemapSource(2, 60, 1), 49 * 64 + 0); // k = 4: row 44 + 4 + 1, column 1 - 2 clamped
    EXPECT_EQ(GetSeatRemapSource(2, 100, 3), 92 * 64 + 0);
    EXPECT_EQ(GetSeatRemapSource(4, 100, 60), 92 * 64 + 63);
    EXPECT_EQ(FindSeatRow(4634)->backMargin, 3);
    EXPECT_EQ(FindSeatRow(9999), nullptr);
}

// A creature whose frame reaches 30 rows below its feet, standing behind a wall.
TEST(ProxyTest, ACreaturesLowerPartIsDrawnOverTheWallInFrontOfIt)
{
    const auto creatureFiles = [](const datakit::InstallFolder& folder) {
        datakit::IdxMulPair anim;
        AddFigureAnimations(anim);
        std::vector<uint16_t> palette(256, Rgb555(30, 2, 2));
        const datakit::AnimFrameSpec frame = datakit::SolidAnimFrame(15, -30, 30, 60, 7);
        // Body 300 standing (action 2), facing 4 (stored direction 1), in the low layout.
        anim.Set(22000 + 100 * 65 + 2 * 5 + 1, datakit::AnimRecord(palette, std::span(&frame, 1)));
        folder.WritePair("anim.idx", "anim.mul", anim);
        const std::string types = DemoMobTypes() + "300 ANIMAL 0\n";
        folder.Write("mobtypes.txt", std::span(reinterpret_cast<const uint8_t*>(types.data()), types.size()));
    };
    scenekit::Scene scene([](datakit::FacetMapBuilder& map) { map.AddStatic(31, 30, kWallWest, 0); }, creatureFiles);
    scene.StandAt(32, 32, 0, 4, 240, 240);
    CMobile* beast = scene.AddMobile(300, 30, 30, 0, 4);
    ASSERT_NE(beast->m_firstDrawProxy, nullptr);
    const auto* proxy = static_cast<CDrawProxy*>(beast->m_firstDrawProxy);
    EXPECT_EQ(proxy->m_x, 31);
    EXPECT_EQ(proxy->m_y, 31);
    EXPECT_EQ(proxy->m_bounds.top, beast->m_footLine);
    const imagekit::Image16 image = scene.Draw();
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    // Below the feet, where the wall's face stands, the beast's red shows.
    const uint16_t below = image.At(beast->m_columnKey * 22 + 1 - grid.scrollX, beast->m_footLine + 10 - grid.scrollY);
    EXPECT_EQ(below, Rgb555(30, 2, 2));
    // Above the feet the wall in front covers it.
    const uint16_t above = image.At(beast->m_columnKey * 22 + 1 - grid.scrollX, beast->m_footLine - 10 - grid.scrollY);
    EXPECT_NE(above, Rgb555(30, 2, 2));

    beast->RemoveFromGrid();
    EXPECT_EQ(beast->m_firstDrawProxy, nullptr);
    // Humans get none.
    EXPECT_EQ(scene.AddMobile(kHumanBody, 28, 30, 0, 4)->m_firstDrawProxy, nullptr);
}

} // namespace
