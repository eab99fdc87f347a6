// Colour arithmetic, the tables built once, the blend-mode choice, the palette and the spans'
// stated values.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "data/hues.h"
#include "render/lighting.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "testkit/datakit/datakit.h"
#include "tests/render/render_fixture.h"

namespace {

TEST(PixelFormatTest, ColourArithmetic)
{
    // Channels lose their low three bits: 170 >> 3 is 21, so (0, 170, 170) packs to 21 x 32 + 21 =
    // 0x02B5.
    EXPECT_EQ(MakeColor16(255, 255, 255), 0x7FFF);
    EXPECT_EQ(MakeColor16(0, 170, 170), 0x02B5);
    EXPECT_EQ(MakeColor16(155, 155, 155), 0x4E73);
    EXPECT_TRUE(IsGreyPixel(0x4210));
    EXPECT_FALSE(IsGreyPixel(0x4211));
    EXPECT_FALSE(IsGreyPixel(0x8000 | 0x4210)); // bit 15 is not a colour
    // Green moves up into a six-bit field whose lowest bit stays 0, so white becomes 0xFFDF rather
    // than 0xFFFF.
    EXPECT_EQ(Convert555To565(0x7FFF), 0xFFDF);
    EXPECT_EQ(Convert555To565(0x801F), 0x001F);
    // Two pixels share one word, and each half must convert without carrying into the other:
    // 0x7C00 gives 0xF800 and 0x03E0 gives 0x07C0.
    EXPECT_EQ(Convert555To565Pair(0x7C0003E0u), (uint32_t { Convert555To565(0x7C00) } << 16) | Convert555To565(0x03E0));
}

TEST(PixelFormatTest, TablesHoldTheirDefinedValues)
{
    const uint16_t* grey = GreyTable();
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(grey[0x7FFF], 0x7FFF);
    EXPECT_EQ(grey[0x7C00], Rgb555(20, 20, 20)); // 31 x 536 / 100 = 166, >> 3
    EXPECT_EQ(grey[0x001F], Rgb555(6, 6, 6)); // 31 x 160 / 100 = 49, >> 3
    EXPECT_EQ(IntensityTable()[0x7FFF], 25); // (31 + 15 + 31) / 3
    EXPECT_EQ(IntensityTable()[0x03E0], 10);
    // A full turn is 256 steps and 65536 stands for 1.0, so entry 64 is a quarter turn.
    EXPECT_EQ(CosTable()[0], 65536);
    EXPECT_EQ(SinTable()[64], 65536);
    EXPECT_EQ(CosTable()[128], -65536);
    EXPECT_EQ(SinTable()[32], 46340);
    EXPECT_EQ(SinTable()[224], -46340); // truncated toward zero
    // The row is the amount of darkening and the column the channel value: rows 0, 16 and 31 leave
    // 31, 15 and 0 of a full channel.
    EXPECT_EQ(DarkeningTable()[31 * 32 + 31], 0);
    EXPECT_EQ(DarkeningTable()[16 * 32 + 31], 15);
    EXPECT_EQ(DarkeningTable()[0 * 32 + 31], 31);

    struct Case {
        BlendTableId table;
        int d, s, want;
    };
    // Products are divided by 32, so 31 x 31 gives 30, not 31. Sums stop at 31 and differences at
    // 0. The quarter blend of 10 and 12 is 22 / 4 + 120 / 32 = 5 + 3 = 8, with each part rounded
    // down.
    const Case cases[] = { { kBlendMultiply, 31, 31, 30 }, { kBlendAdd, 20, 20, 31 }, { kBlendAdd, 3, 4, 7 },
        { kBlendAddPlusProduct, 10, 10, 23 }, { kBlendHalfAddPlusProduct, 10, 12, 14 },
        { kBlendQuarterAddPlusProduct, 10, 12, 8 }, { kBlendDestMinusSource, 5, 9, 0 },
        { kBlendDestMinusSource, 9, 5, 4 }, { kBlendSourceMinusDest, 5, 9, 4 }, { kBlendZero, 31, 31, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(GetBlendTable(c.table)[c.d * 32 + c.s], c.want) << c.table << " " << c.d << "," << c.s;
}

TEST(PixelFormatTest, RenderModesChooseTheirBlendTable)
{
    EXPECT_TRUE(IsPlainBlendMode(0));
    EXPECT_TRUE(IsPlainBlendMode(0x30));
    EXPECT_FALSE(IsPlainBlendMode(1));
    // Only the low four bits choose: 0x12 acts as 2, just as 0x30 above counts as plain. Values
    // from 8 up fall back to multiply.
    const std::pair<int, BlendTableId> modes[] = { { 0, kBlendZero }, { 1, kBlendMultiply }, { 2, kBlendAdd },
        { 3, kBlendAddPlusProduct }, { 4, kBlendHalfAddPlusProduct }, { 5, kBlendQuarterAddPlusProduct },
        { 6, kBlendDestMinusSource }, { 7, kBlendSourceMinusDest }, { 8, kBlendMultiply }, { 9, kBlendMultiply },
        { 0xF, kBlendMultiply }, { 0x12, kBlendAdd } };
    for (auto [mode, table] : modes) {
        SelectBlendTable(mode);
        EXPECT_EQ(CurrentBlendTable(), GetBlendTable(table)) << mode;
    }
}

TEST(PixelFormatTest, PaletteIsReadWholeAndAMissingFileLeavesZeros)
{
    render_test::DataFolder data;
    // Entry i holds the bytes i, 255 - i and 7, so the position of a byte can be told from its
    // value. With 256 entries of three bytes, 3 * 200 is the first byte of entry 200 and 767 the
    // last byte of all.
    data.folder.Write("palette.mul", datakit::PaletteFile([](int i) {
        return std::array<uint8_t, 3> { static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7 };
    }));
    LoadPalette();
    EXPECT_EQ(GetPalette()[0], 0);
    EXPECT_EQ(GetPalette()[1], 255);
    EXPECT_EQ(GetPalette()[3 * 200], 200);
    EXPECT_EQ(GetPalette()[767], 7);
    EXPECT_FALSE(IsPaletteMode());
    // The first load filled the table, so the zeros expected below also show that none of its
    // bytes survive a load without the file.
    data.folder.Remove("palette.mul");
    data.Restart();
    LoadPalette();
    for (uint8_t b : GetPalette())
        ASSERT_EQ(b, 0);
}

class SpanValueTest : public render_test::HuedTest { };

TEST_F(SpanValueTest, StatedValues)
{
    uint16_t d = 0;
    const uint16_t white = 0x7FFF;
    SpanTranslucent(&d, &white, 1);
    EXPECT_EQ(d, 0x5AD7);

    // Hue numbers past the table read hue 0.
    const uint16_t red20 = Rgb555(20, 0, 0);
    // The hue is state kept between calls, so it must be set before the span runs. A red of 20
    // reads colour 20 of the entry, not the channel average 20 / 3 = 6.
    SetCurrentHue(3000);
    SpanHue(&d, &red20, 1);
    EXPECT_EQ(d, GetHueEntry(0).colours[20]);
    SetCurrentHue(kHue);
    SpanHue(&d, &red20, 1);
    EXPECT_EQ(d, GetHueEntry(kHue).colours[20]);

    // A source of 1 stays 1 through the non-zero hue span.
    const uint16_t one = 1;
    SpanHueNonZero(&d, &one, 1);
    EXPECT_EQ(d, 1);
}

TEST_F(SpanValueTest, StippleAlternatesRowsIntoACheckerboard)
{
    // The phase is shared by successive calls and each call flips it, so it is reset here to make
    // the first row start at column 1. A caller has to draw exactly one row per call to keep the
    // checkerboard.
    StipplePhase() = 0;
    const std::vector<uint16_t> row(4, 0x1234);
    std::vector<std::vector<int>> written;
    for (int r = 0; r < 3; ++r) {
        // A fresh zeroed row shows which pixels the span left alone, since the source value is
        // never 0.
        std::vector<uint16_t> dest(4, 0);
        SpanStipple(dest.data(), row.data(), 4);
        std::vector<int> columns;
        for (int i = 0; i < 4; ++i)
            if (dest[static_cast<size_t>(i)])
                columns.push_back(i);
        written.push_back(columns);
    }
    EXPECT_EQ(written, (std::vector<std::vector<int>> { { 1, 3 }, { 0, 2 }, { 1, 3 } }));
}

TEST_F(SpanValueTest, CensoredBloodDarkensTheSettingColourByRedness)
{
    // The source's red plus one, over 32, scales each channel of the setting: red 31 keeps it
    // whole, and red 15 turns green 31 into 15 and blue 16 into 8. The third pixel, with green 8
    // close to its red 10, is copied unchanged.
    GetOptions().censoredBloodColor = Rgb555(0, 31, 16);
    const uint16_t src[3] = { Rgb555(31, 2, 2), Rgb555(15, 0, 0), Rgb555(10, 8, 2) };
    uint16_t dest[3] = {};
    SpanCensoredBlood(dest, src, 3);
    EXPECT_EQ(dest[0], Rgb555(0, 31, 16));
    EXPECT_EQ(dest[1], Rgb555(0, 15, 8)); // x 16 / 32
    EXPECT_EQ(dest[2], src[2]); // not red enough
}

} // namespace
