// Decoded and drawn art as pictures: each kind of art in each of its forms, compared with golden
// pictures in tests/fixtures/render (VH_UPDATE_GOLDEN=1 rewrites them).
#include <vector>

#include <gtest/gtest.h>

#include "render/art.h"
#include "render/art_transform.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "testkit/datakit/datakit.h"
#include "testkit/imagekit/golden.h"
#include "tests/render/render_fixture.h"

namespace {

class ArtGoldenTest : public render_test::HuedTest { };

// A ring of greys with a coloured centre, holes outside the ring: hue spans show both rules.
std::vector<uint16_t> Badge(int size)
{
    std::vector<uint16_t> pixels(static_cast<size_t>(size * size), 0);
    const int c = size / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int d2 = (x - c) * (x - c) + (y - c) * (y - c);
            if (d2 < c * c / 4)
                pixels[static_cast<size_t>(y * size + x)] = Rgb555(31, 20 + x % 8, 4);
            else if (d2 < c * c) {
                const int g = 8 + (x + y) % 20;
                pixels[static_cast<size_t>(y * size + x)] = Rgb555(g, g, g);
            }
        }
    }
    return pixels;
}

TEST_F(ArtGoldenTest, EveryKindOfArtInItsForms)
{
    imagekit::Image16 image(160, 96);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.At(x, y) = Rgb555(2, 4 + y / 8, 10);
    const RenderTarget target = MakeRenderTarget(image.View());

    // Land: a checkered diamond, plain and grey, the second cut by a clip.
    const datakit::Bytes land
        = datakit::LandArtFrom([](int x, int y) { return (x / 4 + y / 4) % 2 ? Rgb555(4, 22, 6) : Rgb555(20, 14, 6); });
    DrawLandImage(MakeLandArtImage(land), 2, 2, target, false);
    DrawLandImage(MakeLandArtImage(land), 48, 2, target.Clipped({ 48, 2, 80, 36 }), true);

    // Static art: copied, hued, partially hued, translucent, stippled.
    const std::vector<uint16_t> badge = Badge(20);
    const datakit::Bytes art = datakit::StaticArt(20, 20, badge);
    const ArtImage badgeImage = MakeStaticArtImage(art);
    const SpanRoutine spans[]
        = { SpanCopyNonZero, SpanHueNonZero, SpanPartialHueNonZero, SpanTranslucentNonZero, SpanStipple };
    for (int i = 0; i < 5; ++i)
        DrawArtInto(spans[i], badgeImage, 96 + (i % 3) * 21, 2 + (i / 3) * 22, target);

    // Gump art in four orientations, and a rotated static.
    std::vector<uint16_t> arrow(12 * 6, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            if (x < 8 ? (y >= 2 && y < 4) : (x - 8 <= (y < 3 ? y : 5 - y) + 1))
                arrow[static_cast<size_t>(y * 12 + x)] = Rgb555(31, 31, x * 2);
    const datakit::Bytes gump = datakit::GumpArt(12, 6, arrow);
    const GumpArtRecord record = MakeGumpArtRecord(gump, datakit::GumpExtra(12, 6));
    for (int o = 0; o < 4; ++o)
        DrawGumpArtRecordOriented(SpanCopyNonZero, record, 4 + o * 16, 56, target, o);
    DrawGumpArtRecord(SpanTranslucentNonZero, record, 70, 56, target.Clipped({ 70, 56, 78, 62 }));
    SetRenderTarget(target);
    DrawRotatedArt(badgeImage, { 0, 0, 20, 20 }, 100, 60, 32, { 0, 0, 160, 96 });
    DrawRotatedArtHued(badgeImage, { 0, 0, 20, 20 }, 128, 60, 200, { 0, 0, 160, 96 }, kHue);
    SetRenderTarget(RenderTarget {});

    // A lit triangle pair of a stretched land quad.
    std::vector<uint16_t> texture(64 * 64);
    for (int i = 0; i < 64 * 64; ++i)
        texture[static_cast<size_t>(i)] = (i / 64 / 8 + i % 64 / 8) % 2 ? Rgb555(6, 18, 28) : Rgb555(28, 28, 28);
    const LandVertex a[3] = { { 22, 70, 1 }, { 44, 78, 2 }, { 0, 82, 4 } };
    const LandVertex b[3] = { { 44, 78, 2 }, { 22, 94, 3 }, { 0, 82, 4 } };
    DrawTexturedLandTriangle(target, texture, 0, a, { 0, 10, 20 }, { 0, 0, 160, 96 });
    DrawTexturedLandTriangle(target, texture, 0, b, { 10, 31, 20 }, { 0, 0, 160, 96 });

    EXPECT_TRUE(imagekit::MatchesGolden("render/art_forms", image));
}

} // namespace
