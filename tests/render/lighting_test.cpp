// Lighting: the ambient darkness of the time of day, the tints of coloured lights, covered lights,
// and the darkening of pixels.

#include <gtest/gtest.h>

#include "app/options.h"
#include "data/tile_data.h"
#include "render/lighting.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "testkit/scenekit/scene.h"
#include "world/world_objects.h"

namespace {

using namespace datakit::demo;

class LightingTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        GetOptions() = ConfigOptions {};
        GlobalLightLevel = 0;
        PersonalLightLevel = 0;
    }
};

TEST_F(LightingTest, AmbientDarknessByTimeOfDay)
{
    struct Case {
        int global;
        int personal;
        bool darkNights;
        int monochrome;
        int coloured;
    };
    const Case cases[] = {
        { 31, 0, false, 31, 31 },
        { 31, 0, true, 24, 30 },
        { 20, 16, true, 8, 4 }, // d = 4: 4 x 2 in the monochrome pass
        { 12, 0, true, 12, 30 },
        { 6, 0, true, 6, 6 },
        // A personal light above the global level gives full light, not a dark night.
        { 13, 20, true, 0, 0 },
        { 0, 0, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.global) + " " + std::to_string(c.personal) + (c.darkNights ? " dark" : ""));
        GlobalLightLevel = c.global;
        PersonalLightLevel = c.personal;
        GetOptions().darkNights = c.darkNights;
        EXPECT_EQ(GetAmbientDarkness(false), c.monochrome);
        EXPECT_EQ(GetAmbientDarkness(true), c.coloured);
    }
}

TEST_F(LightingTest, TintsByGraphicAndKind)
{
    EXPECT_EQ(GetLightTintKind(0x0FAC), 30);
    EXPECT_EQ(GetLightTintKind(0x0A10), 30);
    EXPECT_EQ(GetLightTintKind(0x0A20), kTintWhite);
    EXPECT_EQ(GetLightTintKind(0x3E05), 1);
    EXPECT_EQ(GetLightTintKind(0x1234), kTintWhite);
    EXPECT_EQ(GetTintCurve(1, 13), 30);
    EXPECT_EQ(GetTintCurve(1, 40), 31);
    EXPECT_EQ(GetTintCurve(2, 31), 27);
    EXPECT_EQ(GetTintCurve(3, 16), 1);
    EXPECT_EQ(GetTintCurve(4, -3), 0);

    struct Case {
        int kind;
        int r, g, b;
    };
    // Light value 20 subtracted from darkness 30 in each channel.
    // K1[20] = 31, K2[20] = 9, K3[20] = 6, K4[20] = 0.
    const Case cases[]
        = { { kTintWhite, 10, 10, 10 }, { 1, 30, 24, 30 }, { 2, 20, 20, 10 }, { 6, 30, 30, 24 }, { 30, 0, 15, 30 },
              { 31, 24, 27, 30 }, { 40, 10, 30, 30 }, { 60, 24, 24, 30 }, { 61, 21, 21, 30 }, { 62, 21, 21, 21 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        int8_t r = 30, g = 30, b = 30;
        ApplyTint(c.kind, 20, r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
    int8_t r = 3, g = 3, b = 3;
    ApplyTint(kTintWhite, 20, r, g, b);
    EXPECT_EQ(r, 0); // limited at 0 from below
}

TEST_F(LightingTest, EveryChannelDarkensThroughTheTable)
{
    imagekit::Image16 image(70, 50, Rgb555(31, 16, 8));
    SetRenderTarget(image.View());
    GlobalLightLevel = 16;
    ApplyLighting({ 0, 0, 70, 50 });
    // Two blocks across, two down: every pixel the same.
    for (uint16_t p : image.pixels)
        ASSERT_EQ(p, Rgb555(15, 8, 4));
    SetRenderTarget(RenderTarget {});
}

// A darkening light keeps its whole depth: in daylight a light image of -40 darkens everything it
// covers to black (darkness 31) in both passes, and five of them over one another saturate the
// coloured darkness instead of wrapping round into light. A brightening image of the same size
// before them changes nothing in daylight, and what the pass learnt of it does not outlive its files.
TEST_F(LightingTest, DarkeningLightsKeepTheirDepthAndNeverWrapIntoLight)
{
    struct Case {
        int value; // of every byte of light image 0
        int sources;
        bool coloured;
    };
    const Case cases[] = { { 40, 1, false }, { -40, 1, false }, { -40, 1, true }, { -40, 5, true }, { -40, 5, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " x " << c.sources << (c.coloured ? " coloured" : " monochrome"));
        scenekit::Scene scene(
            [&c](datakit::FacetMapBuilder& map) {
                for (int i = 0; i < c.sources; ++i)
                    map.AddStatic(31, 31, kRock, 0);
            },
            [&c](const datakit::InstallFolder& folder) {
                datakit::IdxMulPair lights;
                lights.Set(0, datakit::Bytes(40 * 40, static_cast<uint8_t>(c.value)), datakit::LightExtra(40, 40));
                folder.WritePair("lightidx.mul", "light.mul", lights);
            });
        // The rock gives light image 0 (a white light in the coloured pass).
        GetStaticTileData(kRock)->flags |= kTileFlagLightSource;
        GetStaticTileData(kRock)->quality = 0;
        scene.StandAt(32, 32, 0, 4, 160, 160);
        GetOptions().coloredLighting = c.coloured;
        const imagekit::Image16 unlit = scene.Draw(false);
        const imagekit::Image16 lit = scene.Draw(true);
        int changed = 0, black = 0;
        for (size_t i = 0; i < lit.pixels.size(); ++i)
            if (lit.pixels[i] != unlit.pixels[i]) {
                ++changed;
                black += lit.pixels[i] == 0;
            }
        if (c.value > 0) {
            EXPECT_EQ(changed, 0);
            continue;
        }
        EXPECT_GT(changed, 1200);
        EXPECT_EQ(black, changed);
    }
}

// A lamp standing under something higher in the cell diagonally in front gives no light.
TEST_F(LightingTest, ACoveredLampGivesNoLight)
{
    for (bool covered : { false, true }) {
        SCOPED_TRACE(covered);
        scenekit::Scene scene([covered](datakit::FacetMapBuilder& map) {
            map.AddStatic(31, 31, kLampPost, 0);
            if (covered)
                map.AddStatic(32, 32, kRoofLow, 10);
        });
        scene.StandAt(32, 32, 0, 4, 160, 160);
        GlobalLightLevel = 31;
        const imagekit::Image16 lit = scene.Draw(true);
        int bright = 0;
        for (uint16_t p : lit.pixels)
            bright += p != 0 && RedOf(p) + GreenOf(p) + BlueOf(p) > 6;
        if (covered)
            EXPECT_EQ(bright, 0);
        else
            EXPECT_GT(bright, 1000);
    }
}

} // namespace
