// Every span routine against its plain reference form, pixel for pixel, over widths, hues, blend
// tables and source pixels that include 0, 1, greys and pixels with bit 15 set.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "testkit/renderkit/reference_render.h"
#include "tests/render/render_fixture.h"

namespace {

using renderkit::AllSpans;

// Each test starts from the fixture's state: hues 37 and 0 filled with known colours, hue 37
// current, blend table 1 selected and the stipple phase at 0.
class SpanReferenceTest : public render_test::HuedTest { };

// The same count and seed give the same pixels on every run, since std::mt19937's sequence is
// fixed by the standard, so a failure can be repeated. About a third of the pixels come from the
// default case, which takes the remainders 4 and 5.
std::vector<uint16_t> Pixels(int count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint16_t> out(static_cast<size_t>(count));
    for (uint16_t& p : out) {
        switch (random() % 6) {
        case 0:
            p = 0;
            break;
        case 1:
            p = 1;
            break;
        case 2: {
            const uint16_t g = static_cast<uint16_t>(random() % 32);
            p = Rgb555(g, g, g);
            break;
        }
        case 3:
            p = static_cast<uint16_t>(0x8000 | (random() & 0x7FFF));
            break;
        default:
            p = static_cast<uint16_t>(random() & 0x7FFF);
            break;
        }
    }
    return out;
}

TEST_F(SpanReferenceTest, FastFormsMatchTheReferenceForms)
{
    GetOptions().censoredBloodColor = Rgb555(3, 28, 9);
    // Width 0 passes empty vectors, whose data() may be null. 1, 7 and 33 are odd, so a routine
    // that works in pairs has a pixel left over.
    const int widths[] = { 0, 1, 7, 33, 1024 };
    const int hues[] = { kHue, 0, 2999, 3000, -5 };
    const int blendModes[] = { 1, 2, 3, 4, 5, 6, 7 };
    // Two seeds go to each combination, so no two combinations start from the same seed.
    uint32_t seed = 1;
    for (const auto& span : AllSpans()) {
        for (int width : widths) {
            for (int hue : hues) {
                for (int mode : blendModes) {
                    SetCurrentHue(hue);
                    SelectBlendTable(mode);
                    const std::vector<uint16_t> src = Pixels(width, seed++);
                    std::vector<uint16_t> fast = Pixels(width, seed++);
                    // Both forms must start from the same destination, because a blending span
                    // reads it as well as writing it.
                    std::vector<uint16_t> reference = fast;
                    StipplePhase() = 0;
                    span.fast(fast.data(), src.data(), width);
                    const uint32_t phaseAfterFast = StipplePhase();
                    // The phase goes back to 0 so that both forms start alike; the comparison
                    // below then shows whether they also leave it alike for the next row.
                    StipplePhase() = 0;
                    span.reference(reference.data(), src.data(), width);
                    EXPECT_EQ(StipplePhase(), phaseAfterFast) << span.name;
                    ASSERT_EQ(fast, reference) << span.name << " width " << width << " hue " << hue << " mode " << mode;
                }
            }
        }
    }
}

TEST_F(SpanReferenceTest, SpansWriteOnlyTheirCount)
{
    // A guard pixel on each side of the row stays untouched.
    for (const auto& span : AllSpans()) {
        for (int width : { 0, 1, 5 }) {
            // The row starts at index 1: for width 5 the vector holds 7 pixels, with guards at 0
            // and 6. The guards differ from the source's 0x7FFF, so a pixel copied too far shows.
            std::vector<uint16_t> dest(static_cast<size_t>(width) + 2, 0x5555);
            const std::vector<uint16_t> src(static_cast<size_t>(width) + 2, 0x7FFF);
            span.fast(dest.data() + 1, src.data() + 1, width);
            EXPECT_EQ(dest.front(), 0x5555) << span.name;
            EXPECT_EQ(dest.back(), 0x5555) << span.name;
        }
    }
}

} // namespace
