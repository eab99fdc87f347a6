// Rotated art, turned rectangles, textured lit land triangles and the quad split.
#include <vector>

#include <gtest/gtest.h>

#include "render/art.h"
#include "render/art_transform.h"
#include "render/lighting.h"
#include "render/pixel_format.h"
#include "testkit/datakit/datakit.h"
#include "tests/render/render_fixture.h"

namespace {

using platform::SurfaceRect;

class ArtTransformTest : public render_test::HuedTest {
protected:
    void TearDown() override
    {
        SetRenderTarget(RenderTarget {});
        HuedTest::TearDown();
    }
};

TEST_F(ArtTransformTest, RotatedArtSamplesTheTurnedImage)
{
    // A 4 x 4 image with distinct pixels.
    std::vector<uint16_t> pixels(16);
    for (int i = 0; i < 16; ++i)
        pixels[static_cast<size_t>(i)] = static_cast<uint16_t>(0x100 + i);
    const datakit::Bytes record = datakit::StaticArt(4, 4, pixels);
    const ArtImage image = MakeStaticArtImage(record);
    std::vector<uint16_t> target(10 * 10, 0);
    SetRenderTarget(MakeRenderTarget(target.data(), 10, 10));

    // Angle 0 (and 256) is a plain copy of the source rectangle.
    DrawRotatedArt(image, { 0, 0, 4, 4 }, 3, 2, 256, { 0, 0, 10, 10 });
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target[static_cast<size_t>((y + 2) * 10 + x + 3)], pixels[static_cast<size_t>(y * 4 + x)]);

    // A quarter turn: every written pixel is the one the rule samples; the clip holds.
    std::fill(target.begin(), target.end(), 0);
    DrawRotatedArt(image, { 0, 0, 4, 4 }, 0, 0, 64, { 0, 0, 3, 10 });
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            int sx = 0, sy = 0;
            RotatedSamplePoint(4, 4, x, y, 64, sx, sy);
            const uint16_t want = x < 3 && y < 4 ? GetArtPixel(image, sx, sy) : 0;
            EXPECT_EQ(target[static_cast<size_t>(y * 10 + x)], want) << x << "," << y;
        }
    }

    // Hued: the hue's colour at the pixel's intensity.
    std::fill(target.begin(), target.end(), 0);
    DrawRotatedArtHued(image, { 0, 0, 1, 1 }, 0, 0, 0, { 0, 0, 10, 10 }, kHue);
    EXPECT_EQ(target[0], HueColour(kHue, IntensityTable()[pixels[0]]));
    // Blended through multiply: 0 stays 0.
    DrawRotatedArtBlended(image, { 1, 0, 2, 1 }, 1, 0, 0, { 0, 0, 10, 10 });
    EXPECT_EQ(target[1], 0);
}

TEST_F(ArtTransformTest, RotatedRectangleBounds)
{
    SurfaceRect r { 10, 20, 30, 60 };
    RotateRectBounds(0, r);
    EXPECT_EQ(r, (SurfaceRect { 10, 20, 30, 60 }));
    r = { 10, 20, 30, 60 }; // centre (20, 40), half sizes 10 and 20
    RotateRectBounds(64, r);
    EXPECT_EQ(r, (SurfaceRect { 0, 30, 40, 50 }));
}

TEST_F(ArtTransformTest, LandQuadSplit)
{
    EXPECT_TRUE(IsLandQuadSplitOnOtherDiagonal(0, 5, 0, 0));
    EXPECT_FALSE(IsLandQuadSplitOnOtherDiagonal(5, 0, 0, 0));
    EXPECT_TRUE(IsLandQuadSplitOnOtherDiagonal(0, 0, 0, 0));
}

TEST_F(ArtTransformTest, TexturedTrianglesFillLightAndClip)
{
    std::vector<uint16_t> texture(64 * 64, Rgb555(31, 16, 8));
    texture[0] = Rgb555(1, 2, 3); // the texel at corner 1
    std::vector<uint16_t> target(32 * 32, 0);
    const RenderTarget t = MakeRenderTarget(target.data(), 32, 32);
    const LandVertex v[3] = { { 0, 0, 1 }, { 20, 0, 2 }, { 0, 20, 4 } };
    DrawTexturedLandTriangle(t, texture, 0, v, { 0, 0, 0 }, { 0, 0, 32, 32 });
    EXPECT_EQ(target[0], Rgb555(1, 2, 3));
    EXPECT_EQ(target[5 * 32 + 5], Rgb555(31, 16, 8));
    EXPECT_EQ(target[20 * 32 + 0], Rgb555(31, 16, 8)); // the last row reaches the lowest corner
    EXPECT_EQ(target[5 * 32 + 30], 0); // outside the triangle
    int filled = 0;
    for (uint16_t p : target)
        filled += p != 0;
    EXPECT_GT(filled, 200);
    EXPECT_LT(filled, 260);

    // Full darkness is black; half darkness halves every channel; the clip holds.
    std::fill(target.begin(), target.end(), 0x7FFF);
    DrawTexturedLandTriangle(t, texture, 0, v, { 31, 31, 31 }, { 0, 0, 4, 4 });
    EXPECT_EQ(target[1 * 32 + 1], 0);
    EXPECT_EQ(target[1 * 32 + 5], 0x7FFF);
    DrawTexturedLandTriangle(t, texture, 0, v, { 16, 16, 16 }, { 4, 4, 8, 8 });
    EXPECT_EQ(target[5 * 32 + 5], Rgb555(Darken(16, 31), Darken(16, 16), Darken(16, 8)));
    DrawTexturedLandTriangleGrey(t, texture, 0, v, { 0, 0, 0 }, { 8, 0, 12, 4 });
    EXPECT_EQ(target[1 * 32 + 9], GreyTable()[Rgb555(31, 16, 8)]);

    // A texture shorter than its size class draws nothing.
    std::fill(target.begin(), target.end(), 0);
    DrawTexturedLandTriangle(t, texture, 1, v, { 0, 0, 0 }, { 0, 0, 32, 32 });
    for (uint16_t p : target)
        ASSERT_EQ(p, 0);
}

} // namespace
