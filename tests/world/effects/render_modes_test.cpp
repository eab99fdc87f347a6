// The render modes of an effect's picture against pixels worked out here from the blend rules:
// every mode over a background of many colours (white and black among them), plain, hued and
// turned.

#include <algorithm>
#include <vector>

#include "render/art.h"
#include "render/art_transform.h"
#include "render/draw_grid.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "render/spans.h"
#include "tests/world/effects/effects_fixture.h"

namespace effects_test {
namespace {

    using namespace datakit::effects;

    constexpr int kWidth = 80;
    constexpr int kHeight = 90;
    constexpr int kAt = 8;

    // One 5-bit channel of the source s over the destination d.
    int Blend(int mode, int s, int d)
    {
        switch (mode & 0xF) {
        case 0:
            return s;
        case 2:
            return std::min(s + d, 31);
        case 3:
            return std::min(s + d + s * d / 32, 31);
        case 4:
            return std::min((s + d) / 2 + s * d / 32, 31);
        case 5:
            return std::min((s + d) / 4 + s * d / 32, 31);
        case 6:
            return std::max(d - s, 0);
        case 7:
            return std::max(s - d, 0);
        default: // 1, and 8 to 15
            return s * d / 32;
        }
    }

    uint16_t BlendPixel(int mode, uint16_t s, uint16_t d)
    {
        return Rgb555(
            Blend(mode, RedOf(s), RedOf(d)), Blend(mode, GreenOf(s), GreenOf(d)), Blend(mode, BlueOf(s), BlueOf(d)));
    }

    // Every colour channel runs through its whole range somewhere; the picture's first rows lie on
    // white, its last ones on black.
    imagekit::Image16 Background()
    {
        imagekit::Image16 image(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image.At(x, y) = y < kAt + 20 ? Rgb555(31, 31, 31)
                    : y >= kHeight - 12       ? 0
                                              : Rgb555(x % 32, (x + y) % 32, (3 * y) % 32);
        return image;
    }

    imagekit::Image16 DrawEffectArt(int heading, uint32_t hue, uint32_t mode)
    {
        imagekit::Image16 image = Background();
        SetRenderTarget(image.View());
        const ArtImage art = GetArtImage(kSparkles + kStaticArtBase);
        const WorldDrawGrid& grid = GetWorldDrawGrid();
        // The rectangle is in world pixels: the scroll position comes off.
        DrawItemArtInRect(kSparkles, heading,
            { kAt + grid.scrollX, kAt + grid.scrollY, kAt + grid.scrollX + art.width, kAt + grid.scrollY + art.height },
            { 0, 0, kWidth, kHeight }, hue, mode);
        SetRenderTarget(RenderTarget {});
        return image;
    }

    TEST_F(EffectsTest, EveryRenderModeBlendsAsItsRuleSays)
    {
        const ArtImage art = GetArtImage(kSparkles + kStaticArtBase);
        ASSERT_TRUE(art);
        const imagekit::Image16 background = Background();
        constexpr uint32_t kHue = 40;
        for (uint32_t mode : { 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 12u, 15u, 0x10u, 0x19u, 0xFFFFFFF6u }) {
            for (uint32_t hue : { 0u, kHue }) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " hue " << hue);
                imagekit::Image16 expected = background;
                for (int y = 0; y < art.height; ++y)
                    for (int x = 0; x < art.width; ++x) {
                        uint16_t s = GetArtPixel(art, x, y);
                        if (!s)
                            continue;
                        // Recoloured by the hue at the pixel's green first, then blended.
                        if (hue)
                            s = HueColour(static_cast<int32_t>(hue) - 1, GreenOf(s));
                        uint16_t& d = expected.At(kAt + x, kAt + y);
                        d = BlendPixel(static_cast<int>(mode), s, d);
                    }
                EXPECT_EQ(DrawEffectArt(0, hue, mode), expected);
            }
        }
    }

    TEST_F(EffectsTest, ATurnedPictureBlendsTheSamePixelsAsItTurns)
    {
        const ArtImage art = GetArtImage(kSparkles + kStaticArtBase);
        const imagekit::Image16 background = Background();
        constexpr int kHeading = 64;
        for (uint32_t mode : { 0u, 2u, 6u, 9u }) {
            SCOPED_TRACE(mode);
            imagekit::Image16 expected = background;
            for (int y = 0; y < art.height; ++y)
                for (int x = 0; x < art.width; ++x) {
                    int sx = 0, sy = 0;
                    RotatedSamplePoint(art.width, art.height, x, y, kHeading, sx, sy);
                    const uint16_t s = GetArtPixel(art, sx, sy);
                    if (s && kAt + x < kWidth && kAt + y < kHeight) {
                        uint16_t& d = expected.At(kAt + x, kAt + y);
                        d = BlendPixel(static_cast<int>(mode), s, d);
                    }
                }
            EXPECT_EQ(DrawEffectArt(kHeading, 0, mode), expected);
        }
        // Mode 2 over white stays white; mode 6 darkens the scene under the bright picture.
        const imagekit::Image16 added = DrawEffectArt(0, 0, 2);
        const imagekit::Image16 taken = DrawEffectArt(0, 0, 6);
        for (int y = 0; y < kAt + 20; ++y)
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(added.At(x, y), Rgb555(31, 31, 31));
        int darker = 0;
        for (size_t i = 0; i < taken.pixels.size(); ++i)
            darker += taken.pixels[i] != background.pixels[i];
        EXPECT_GT(darker, 100);
    }

} // namespace
} // namespace effects_test
