// Animation frames drawn from their runs: placement and mirroring, the hue modes, the shadow, the
// hit test, and runs that a damaged record cuts short.

#include <vector>

#include <gtest/gtest.h>

#include "render/anim_frame.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "render/spans.h"
#include "testkit/datakit/datakit.h"
#include "testkit/imagekit/imagekit.h"
#include "tests/render/render_fixture.h"

namespace {

// Runs from (x offset, y offset, palette bytes) triples, ended by the terminator.
datakit::Bytes Runs(const std::vector<std::tuple<int, int, std::vector<uint8_t>>>& runs, bool terminate = true)
{
    datakit::ByteWriter out;
    for (const auto& [x, y, bytes] : runs) {
        out.U32((static_cast<uint32_t>(x & 0x3FF) << 22) | (static_cast<uint32_t>(y & 0x3FF) << 12)
            | static_cast<uint32_t>(bytes.size()));
        for (uint8_t b : bytes)
            out.U8(b);
    }
    if (terminate)
        out.U32(0x7FFF7FFF);
    return out.Take();
}

class AnimFrameTest : public render_test::HuedTest {
protected:
    void SetUp() override
    {
        HuedTest::SetUp();
        for (int i = 0; i < 256; ++i)
            palette[static_cast<size_t>(i)] = Rgb555(i % 32, (i * 3) % 32, 31 - i % 32);
        palette[1] = Rgb555(10, 10, 10); // a grey
        palette[2] = Rgb555(30, 4, 4); // a red
    }
    AnimFrameView View(const datakit::Bytes& runs) const
    {
        AnimFrameView v;
        v.palette = palette.data();
        v.runs = runs.data();
        v.runsLength = runs.size();
        return v;
    }

    std::vector<uint16_t> palette = std::vector<uint16_t>(256);
    imagekit::Image16 image { 16, 12, Rgb555(0, 0, 16) };
};

TEST_F(AnimFrameTest, RunsArePlacedFromTheAnchorAndMirroredAboutIt)
{
    const datakit::Bytes runs = Runs({ { -2, -3, { 1, 2, 3 } }, { 1, -1, { 2 } } });
    const RenderTarget target = MakeRenderTarget(image.View());
    DrawAnimRuns(target, View(runs), false, 0, 8, 8);
    EXPECT_EQ(image.At(6, 5), palette[1]);
    EXPECT_EQ(image.At(8, 5), palette[3]);
    EXPECT_EQ(image.At(9, 7), palette[2]);
    // Mirrored, pixel i of a run goes to anchor - x offset - count + i and takes pixel count - 1 - i.
    image = imagekit::Image16(16, 12, 0);
    DrawAnimRuns(MakeRenderTarget(image.View()), View(runs), true, 0, 8, 8);
    EXPECT_EQ(image.At(7, 5), palette[3]);
    EXPECT_EQ(image.At(9, 5), palette[1]);
    EXPECT_EQ(image.At(6, 7), palette[2]);
    EXPECT_TRUE(HitTestAnimFrame(9, 5, true, 8, 8, View(runs)));
    EXPECT_FALSE(HitTestAnimFrame(10, 5, true, 8, 8, View(runs)));
    EXPECT_TRUE(HitTestAnimFrame(6, 5, false, 8, 8, View(runs)));
    EXPECT_FALSE(HitTestAnimFrame(6, 6, false, 8, 8, View(runs)));
}

TEST_F(AnimFrameTest, HueModes)
{
    const datakit::Bytes runs = Runs({ { 0, 0, { 1, 2 } } });
    struct Case {
        uint16_t hue;
        uint16_t grey;
        uint16_t red;
    };
    const uint16_t under = Rgb555(0, 0, 16);
    const uint16_t shadedUnder = Rgb555(0, 0, (16 * (32 - 13)) / 32); // level 23 - 10 for the grey
    const Case cases[] = {
        { 0, palette[1], palette[2] },
        { kHue + 1, HueColour(kHue, 10), HueColour(kHue, 30) }, // hue n reads record n - 1
        { static_cast<uint16_t>((kHue + 1) | kHuePartialBit), HueColour(kHue, 10), palette[2] },
        { static_cast<uint16_t>((kHue + 1) | kHueShadowBit), shadedUnder, under }, // red 30 is 24 or more: level 0
        { static_cast<uint16_t>((kHue + 1) | kHueShadowBit | kHuePartialBit), shadedUnder, palette[2] },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hue);
        image = imagekit::Image16(16, 12, under);
        DrawAnimRuns(MakeRenderTarget(image.View()), View(runs), false, c.hue, 4, 4);
        EXPECT_EQ(image.At(4, 4), c.grey);
        EXPECT_EQ(image.At(5, 4), c.red);
    }
}

TEST_F(AnimFrameTest, TheShadowIsHalfAsTallAndLeans)
{
    const datakit::Bytes runs = Runs({ { 0, -4, { 1, 1 } }, { 0, -3, { 1 } }, { 0, -2, { 1 } } });
    image = imagekit::Image16(16, 12, Rgb555(20, 20, 20));
    DrawAnimShadowRuns(MakeRenderTarget(image.View()), View(runs), false, 6, 8);
    // y offset -4: row 8 - 2, shifted right by 2; the odd row is skipped.
    EXPECT_EQ(image.At(8, 6), Rgb555(10, 10, 10));
    EXPECT_EQ(image.At(9, 6), Rgb555(10, 10, 10));
    EXPECT_EQ(image.At(7, 7), Rgb555(10, 10, 10)); // y offset -2: row 7, one right
    int darkened = 0;
    for (uint16_t p : image.pixels)
        darkened += p != Rgb555(20, 20, 20);
    EXPECT_EQ(darkened, 3);
}

TEST_F(AnimFrameTest, DamagedRunsEndTheFrame)
{
    const RenderTarget target = MakeRenderTarget(image.View());
    // A run counting more bytes than the record holds, and a header cut by the record's end.
    datakit::Bytes cut = Runs({ { 0, 0, { 1, 1 } }, { 0, 1, { 2, 2, 2, 2 } } }, false);
    cut.resize(cut.size() - 2);
    DrawAnimRuns(target, View(cut), false, 0, 4, 4);
    EXPECT_EQ(image.At(4, 4), palette[1]);
    EXPECT_NE(image.At(4, 5), palette[2]);
    datakit::Bytes header = Runs({ { 0, 0, { 1 } } }, false);
    header.push_back(0x11);
    header.push_back(0x22);
    DrawAnimRuns(target, View(header), false, 0, 4, 4);
    EXPECT_FALSE(HitTestAnimFrame(4, 5, false, 4, 4, View(cut)));
    // Anchors far outside every target draw nothing.
    DrawAnimRuns(target, View(cut), false, 0, 1 << 30, 4);
    EXPECT_FALSE(static_cast<bool>(MakeAnimFrameView(nullptr)));
}

} // namespace
