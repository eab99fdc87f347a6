// Mobiles: what the dead and the robed show, seats and their facings, and the band proxies that
// draw a figure's lower part over what stands in front of its cell.

#include <algorithm>
#include <string>
#include <vector>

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

// Every body the character creation can make is drawn from the demo install; the woman has a shape
// of her own.
TEST(MobileDrawTest, EveryBodyTheCreationCanMakeIsDrawn)
{
    const auto nobody = Figure([](scenekit::Scene&) {});
    const auto drawn
        = [](int body) { return Figure([body](scenekit::Scene& s) { s.AddMobile(body, 35, 35, 0, 4, {}, 0x83EA); }); };
    const auto man = drawn(kHumanBody);
    for (const int body : { kHumanBody, kFemaleBody, kElfMaleBody, kElfFemaleBody })
        EXPECT_TRUE(drawn(body).pixels != nobody.pixels) << body;
    EXPECT_TRUE(drawn(kFemaleBody).pixels != man.pixels);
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

// A worn item or a mount whose entry lacks the action takes its type's substitute action, as the
// body does: the hat shows its standing pose over the war stance (rather than the figure stopping at
// the hat) and the horse stands under a walking rider (rather than the rider losing it). The pictures
// equal those drawn from files whose missing entries are the substitutes' own.
TEST(MobileDrawTest, WornItemsAndMountsWithoutTheActionTakeTheSubstituteAction)
{
    const auto files = [](bool missing) {
        return [missing](const datakit::InstallFolder& folder) {
            datakit::IdxMulPair anim;
            AddFigureAnimations(anim);
            for (int d = 0; d < 5; ++d) {
                const int hat = 35000 + (kHatAnim - 400) * 175 + d;
                const int horse = 22000 + (kHorseBody - 200) * 65 + d;
                if (missing) {
                    anim.SetRaw(hat + 7 * 5, -1, 0, 0); // the war stance
                    anim.SetRaw(horse, -1, 0, 0); // walking
                } else {
                    anim.Share(hat + 7 * 5, hat + 4 * 5); // a human's substitute: standing
                    anim.Share(horse, horse + 2 * 5); // an animal's: standing
                }
            }
            folder.WritePair("anim.idx", "anim.mul", anim);
            // The hat's body is typed (an unlisted body is equipment, which has no substitute).
            const std::string types = DemoMobTypes() + "705 HUMAN 0\n";
            folder.Write("mobtypes.txt", std::span(reinterpret_cast<const uint8_t*>(types.data()), types.size()));
        };
    };
    const auto draw = [&](bool missing) {
        scenekit::Scene scene({}, files(missing));
        scene.StandAt(36, 36, 0, 4, 200, 200);
        CMobile* fighter = scene.AddMobile(
            kHumanBody, 35, 35, 0, 4, { { kShirt, kHueRed }, { kHat, kHueYellow }, { kPants, kHueBlue } });
        fighter->m_warMode = 1;
        fighter->PlaceInGrid();
        CMobile* rider = scene.AddMobile(kHumanBody, 37, 34, 0, 4, { { kShirt, kHueGreen }, { kHorseMount, 0 } });
        rider->m_moveCount = 1;
        rider->PlaceInGrid();
        FigureFrames f;
        EXPECT_TRUE(ReadFigureFrames(*rider, f));
        EXPECT_TRUE(f.mounted);
        return scene.Draw();
    };
    EXPECT_EQ(draw(true).pixels, draw(false).pixels);
}

// Palette black is drawn black (0), standing or seated; the seat buffer marks its empty pixels apart.
TEST(MobileDrawTest, AFiguresBlackStaysBlackStandingAndSeated)
{
    const auto blackFigure = [](const datakit::InstallFolder& folder) {
        datakit::IdxMulPair anim;
        AddFigureAnimations(anim);
        std::vector<uint16_t> palette(256, Rgb555(20, 20, 20));
        palette[7] = 0;
        const datakit::AnimFrameSpec frame = datakit::SolidAnimFrame(10, 0, 20, 40, 7);
        // The human standing (action 4), facing 4 (stored direction 1): also the seated frame.
        anim.Set(35000 + 4 * 5 + 1, datakit::AnimRecord(palette, std::span(&frame, 1)));
        folder.WritePair("anim.idx", "anim.mul", anim);
    };
    scenekit::Scene scene([](datakit::FacetMapBuilder& map) { map.AddStatic(37, 34, kChairSouth, 0); }, blackFigure);
    scene.StandAt(36, 36, 0, 4, 200, 200);
    CMobile* standing = scene.AddMobile(kHumanBody, 35, 35, 0, 4);
    CMobile* seated = scene.AddMobile(kHumanBody, 37, 34, 0, 4);
    ASSERT_TRUE(IsMobileSeated(seated));
    const imagekit::Image16 image = scene.Draw();
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    for (const CMobile* m : { standing, seated }) {
        SCOPED_TRACE(m == seated ? "seated" : "standing");
        int black = 0, nearlyBlack = 0;
        for (int y = std::max(m->m_bounds.top - grid.scrollY, 0); y < std::min(m->m_bounds.bottom - grid.scrollY, 200);
             ++y)
            for (int x = std::max(m->m_bounds.left - grid.scrollX, 0);
                 x < std::min(m->m_bounds.right - grid.scrollX, 200); ++x) {
                black += image.At(x, y) == 0;
                nearlyBlack += image.At(x, y) == 1;
            }
        EXPECT_GT(black, 300);
        EXPECT_EQ(nearlyBlack, 0);
    }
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
