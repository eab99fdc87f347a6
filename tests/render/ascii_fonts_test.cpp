// The 8-bit fonts: reading fonts.mul within its bytes, metrics, line breaks, wrapping with indent,
// caret positions and the counts built on them.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "platform/message_box.h"
#include "render/ascii_fonts.h"
#include "render/pixel_format.h"
#include "render_fixture.h"
#include "testkit/datakit/font_writer.h"

namespace {

using datakit::AsciiFontSpec;
using datakit::AsciiGlyphSpec;

AsciiGlyphSpec Glyph(int width, int height, int yOffset)
{
    return { width, height, yOffset, std::vector<uint16_t>(static_cast<size_t>(width * height), 0x4210) };
}

// Letters 3 wide and 5 high on the baseline, 'g' and 'p' reaching 2 below, 'W' 5 x 8, '.' 1 x 1 and
// a space 2 wide and 6 high; every other character is missing.
AsciiFontSpec MetricsFont()
{
    AsciiFontSpec font(224);
    auto at = [&](char c) -> AsciiGlyphSpec& { return font[static_cast<size_t>(static_cast<unsigned char>(c) - 32)]; };
    at(' ') = Glyph(2, 6, 0);
    for (char c = 'a'; c <= 'z'; ++c)
        at(c) = Glyph(3, 5, 0);
    at('g') = at('p') = Glyph(3, 7, 2);
    at('W') = Glyph(5, 8, 0);
    at('.') = Glyph(1, 1, 0);
    return font;
}

// Font 1 is the metrics font, font 0 has one glyph, font 2 is marked absent and the file ends after
// font 3, so fonts 4 to 24 are absent too.
class AsciiFontsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AsciiFontSpec one(224);
        one[static_cast<size_t>('a' - 32)] = Glyph(4, 4, 0);
        std::vector<std::optional<AsciiFontSpec>> fonts = { one, MetricsFont(), std::nullopt, MetricsFont() };
        const datakit::Bytes file = datakit::AsciiFontsFile(fonts);
        LoadAsciiFontsFromBytes(file);
    }
    void TearDown() override { FreeAsciiFonts(); }

    static constexpr int kFont = 1;
};

TEST_F(AsciiFontsTest, FontsAndGlyphsPresentAsTheFileSays)
{
    struct Case {
        int font;
        bool loaded;
    };
    for (const Case& c : { Case { 0, true }, Case { 1, true }, Case { 2, false }, Case { 3, true }, Case { 4, false },
             Case { 24, false }, Case { 25, false }, Case { -1, false } })
        EXPECT_EQ(IsAsciiFontLoaded(c.font), c.loaded) << c.font;

    EXPECT_TRUE(AsciiFontHasGlyph(kFont, 'a'));
    EXPECT_FALSE(AsciiFontHasGlyph(kFont, 'B')); // width 0: missing
    EXPECT_FALSE(AsciiFontHasGlyph(kFont, 31));
    EXPECT_FALSE(AsciiFontHasGlyph(kFont, 256));
    EXPECT_FALSE(AsciiFontHasGlyph(2, 'a'));
    EXPECT_EQ(GetAsciiGlyphWidth(kFont, 'W'), 5);
    EXPECT_EQ(GetAsciiGlyphWidth(0, 'a'), 4);
    EXPECT_EQ(GetAsciiGlyphWidth(kFont, 10), 0);
    EXPECT_EQ(GetAsciiGlyphWidth(25, 'a'), 0);
    EXPECT_EQ(GetAsciiGlyphWidth(-1, 'a'), 0);
}

TEST(AsciiFontFile, AGlyphPastTheEndIsSkippedAndEverythingAfterItStaysEmpty)
{
    AsciiFontSpec font(224);
    font[static_cast<size_t>('a' - 32)] = Glyph(2, 2, 0);
    font[static_cast<size_t>('b' - 32)] = Glyph(3, 3, 1);
    font[static_cast<size_t>('c' - 32)] = Glyph(1, 1, 0);
    std::vector<std::optional<AsciiFontSpec>> fonts = { font, font };
    datakit::Bytes file = datakit::AsciiFontsFile(fonts);
    // Cut inside the pixels of 'b' (present byte, 65 empty glyphs, 'a' with 4 pixels, 'b' header).
    const size_t cut = 1 + 65 * 3 + 3 + 8 + 3 + 5;
    for (size_t size : { cut, size_t { 1 }, size_t { 0 } }) {
        LoadAsciiFontsFromBytes(std::span<const uint8_t>(file.data(), size));
        EXPECT_EQ(IsAsciiFontLoaded(0), size > 0) << size;
        EXPECT_FALSE(IsAsciiFontLoaded(1)) << size;
        EXPECT_EQ(GetAsciiGlyphWidth(0, 'a'), size == cut ? 2 : 0) << size;
        EXPECT_EQ(GetAsciiGlyphWidth(0, 'b'), 0) << size;
        EXPECT_EQ(GetAsciiGlyphWidth(0, 'c'), 0) << size;
    }
    FreeAsciiFonts();
}

TEST_F(AsciiFontsTest, LineMetricsTakeTheWidestAscentAndDescent)
{
    struct Case {
        const char* text;
        int width, height, baseline;
    };
    const Case cases[] = {
        { "ab", 6, 5, 4 },
        { "ag", 6, 7, 4 },
        { "W.", 6, 8, 7 },
        { "a\tb", 6, 5, 4 }, // characters below 32 count for nothing
        { "aBc", 6, 5, 4 }, // a missing glyph has width 0
        { "", 0, 0, -1 },
    };
    for (const Case& c : cases) {
        int w = -1, h = -1, b = -9;
        EXPECT_TRUE(MeasureAsciiText(kFont, c.text, w, h, b)) << c.text;
        EXPECT_EQ(w, c.width) << c.text;
        EXPECT_EQ(h, c.height) << c.text;
        EXPECT_EQ(b, c.baseline) << c.text;
    }
    EXPECT_EQ(MeasureAsciiTextPrefix(kFont, 2, "a b"), 5);
    EXPECT_EQ(MeasureAsciiTextPrefix(kFont, 10, "ab"), 6);
    EXPECT_EQ(MeasureAsciiTextPrefix(kFont, -1, "ab"), 0);
    for (int font : { 2, 25, -1 }) {
        int w = 1, h = 1, b = 1;
        EXPECT_FALSE(MeasureAsciiText(font, "ab", w, h, b)) << font;
        EXPECT_EQ(w + h + b, 0) << font;
        EXPECT_EQ(MeasureAsciiTextPrefix(font, 2, "ab"), 0) << font;
    }
}

TEST_F(AsciiFontsTest, LineBreakLiesBeforeTheLastSpaceThatFits)
{
    struct Case {
        const char* text;
        int width;
        int index;
    };
    const Case cases[] = {
        { "ab cd", 100, -1 }, // fits
        { "ab cd", 14, -1 }, // exactly
        { "ab cd", 13, 1 }, // before the space
        { "abc def", 9, 1 }, // the space itself overflows: no space fits, two before it
        { "ab cd ef", 15, 1 }, // the second space overflows: the first one breaks
        { "abcdef", 10, 1 }, // no space: two before the overflowing character
        { " abc def", 10, 1 }, // a space at index 0 is not used
        { "a bcdef", 10, 1 }, // nor one at index 1
        { "ab", 4, 0 }, // the second character overflows: never -1, which would mean "fits"
        { "a", 2, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAsciiLineBreak(kFont, c.text, c.width), c.index) << c.text << " / " << c.width;
}

TEST_F(AsciiFontsTest, WrappingBreaksAtSpacesDropsTheSpaceAndIndentsTheNextLines)
{
    struct Case {
        const char* text;
        int width;
        int indent;
        int widest, height, baseline;
    };
    const Case cases[] = {
        { "ab cd", 100, 0, 14, 6, 5 }, // fits: one line (the space glyph is the tallest)
        { "ab cd", 13, 0, 6, 10, 4 }, // "ab" / "cd"
        { "ab cd", 13, 2, 10, 11, 4 }, // "ab" / "  cd": the indent's space glyphs are 6 high
        { "abcdef", 10, 0, 9, 10, 4 }, // a word wider than the line is cut
        { "ag cd", 13, 0, 6, 12, 4 }, // each line as high as its own glyphs
        { "", 20, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        int widest = -1, height = -1, baseline = -1;
        MeasureWrappedAsciiText(kFont, c.text, c.width, widest, height, baseline, c.indent);
        EXPECT_EQ(widest, c.widest) << c.text << " / " << c.width;
        EXPECT_EQ(height, c.height) << c.text << " / " << c.width;
        EXPECT_EQ(baseline, c.baseline) << c.text << " / " << c.width;
    }
}

TEST_F(AsciiFontsTest, WrappingAlwaysEndsAndLooksAtNoMoreThan255Characters)
{
    struct Case {
        std::string text;
        int width;
        int indent;
        int widest, height;
    };
    const Case cases[] = {
        // Not even the first character fits: the text is one line.
        { "ab cd", 0, 0, 14, 6 },
        // After "ab" only the indent would fit: the rest is one line rather than the same text again.
        { "ab cd", 7, 3, 12, 11 },
        { "abc def ghi", 2, 5, 31, 8 }, // 6 above the baseline (space), 2 below (g)
        { "a b c d e f", 3, 4, 31, 11 },
        { std::string(300, 'a'), 10000, 0, 765, 5 },
    };
    for (const Case& c : cases) {
        int widest = -1, height = -1, baseline = -1;
        MeasureWrappedAsciiText(kFont, c.text, c.width, widest, height, baseline, c.indent);
        EXPECT_EQ(widest, c.widest) << c.text << " / " << c.width;
        EXPECT_EQ(height, c.height) << c.text << " / " << c.width;
    }
}

TEST_F(AsciiFontsTest, CaretPositionsFollowTheWrappedLines)
{
    struct Case {
        int index;
        int x, y;
    };
    // "ab cd" wrapped to 13: "ab" over "cd"; the dropped space sits at the end of the first line.
    const Case cases[]
        = { { 0, 0, 0 }, { 1, 3, 0 }, { 2, 6, 0 }, { 3, 0, 5 }, { 4, 3, 5 }, { 5, 6, 5 }, { 99, 6, 5 }, { -4, 0, 0 } };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        GetWrappedAsciiCharPos(kFont, c.index, "ab cd", 13, x, y);
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(y, c.y) << c.index;
    }
    // A cut word continues at the start of the next line.
    int x = -1, y = -1;
    GetWrappedAsciiCharPos(kFont, 3, "abcdef", 10, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 5);
}

TEST_F(AsciiFontsTest, CountsOfCharactersThatFitAWidthOrABox)
{
    struct Fitting {
        const char* text;
        int width;
        int count;
    };
    for (const Fitting& c : { Fitting { "abcd", 9, 2 }, Fitting { "abcd", 10, 3 }, Fitting { "abcd", 100, 4 },
             Fitting { "abcd", 0, 0 }, Fitting { "", 5, 0 } })
        EXPECT_EQ(CountAsciiCharsFitting(kFont, c.text, c.width), c.count) << c.text << " / " << c.width;

    struct Box {
        int maxX, maxY;
        int count;
    };
    // "ab cd" wrapped to 13 ("ab" over "cd", 5 rows each).
    for (const Box& c : { Box { 100, 100, 5 }, Box { 2, 100, 3 }, Box { 3, 5, 4 }, Box { 100, 4, 2 }, Box { 100, 0, 2 },
             Box { -1, 100, 0 } })
        EXPECT_EQ(CountAsciiCharsInBox(kFont, "ab cd", 13, c.maxX, c.maxY), c.count) << c.maxX << ", " << c.maxY;
    EXPECT_EQ(CountAsciiCharsInBox(25, "ab cd", 13, 100, 100), 0);
}

TEST_F(AsciiFontsTest, AnAbsentFontShowsItsBoxOnceAndDrawsNothing)
{
    platform::MessageBoxRecorder boxes;
    std::vector<uint16_t> pixels(16 * 16, 0);
    platform::SurfaceView view(pixels.data(), 16, 16, 32);
    for (int frame = 0; frame < 3; ++frame) {
        DrawAsciiText(0, 10, 2, 0, "ab", view, view.Clip());
        DrawAsciiTextWrapped(0, 0, 2, 0, "ab", 16, view, view.Clip(), 0, 0, false);
        DrawAsciiText(0, 10, 25, 0, "ab", view, view.Clip());
        DrawAsciiText(0, 10, -1, 0, "ab", view, view.Clip());
    }
    ASSERT_EQ(boxes.Boxes().size(), 2u); // font 2, and once for the numbers outside 0..24
    EXPECT_EQ(boxes.Boxes()[0].text, "Missing Font!");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(pixels, std::vector<uint16_t>(16 * 16, 0));
    EXPECT_EQ(FindAsciiLineBreak(25, "ab cd", 1), -1);
    EXPECT_EQ(CountAsciiCharsFitting(-1, "ab", 100), 0);
}

// Drawing: glyph pixels in a 10 x 10 target, read back as text.
class AsciiDrawTest : public render_test::HuedTest {
protected:
    static constexpr uint16_t kGrey = 0x4210; // 16, 16, 16
    static constexpr uint16_t kRed = 0x7C00;
    static constexpr int kPartial = 1; // hues its grey pixels only
    static constexpr int kFull = 4;

    void SetUp() override
    {
        HuedTest::SetUp();
        // 'a': 2 x 3, one row below the baseline; 'l' a 1 x 6 grey bar on it; 'i' 1 x 1; '.' 1 x 1.
        AsciiFontSpec font(224);
        auto at = [&](char c) -> AsciiGlyphSpec& { return font[static_cast<size_t>(c - 32)]; };
        at('a') = { 2, 3, 1, { kGrey, 0, kGrey, kRed, 1, kGrey } };
        at('l') = { 1, 6, 0, std::vector<uint16_t>(6, kGrey) };
        at('i') = { 1, 1, 0, { kRed } };
        at('.') = { 1, 1, 0, { 1 } };
        std::vector<std::optional<AsciiFontSpec>> fonts(5, font);
        LoadAsciiFontsFromBytes(datakit::AsciiFontsFile(fonts));
        GetOptions().shadedFonts = false;
    }
    void TearDown() override
    {
        GetOptions().shadedFonts = false;
        FreeAsciiFonts();
        HuedTest::TearDown();
    }

    // '.' untouched, 'G' grey, 'R' red, '1' the pixel 1, 'h' grey hued (16, 15, 8), 'r' red hued (31, 0, 15),
    // digits the greys 15 and 14 of shaded rows.
    std::vector<std::string> Rows(int first, int count) const
    {
        std::vector<std::string> rows;
        for (int y = first; y < first + count; ++y) {
            std::string row;
            for (int x = 0; x < 10; ++x) {
                const uint16_t p = pixels_[static_cast<size_t>(y * 10 + x)];
                row += p == 0                 ? '.'
                    : p == kGrey              ? 'G'
                    : p == kRed               ? 'R'
                    : p == 1                  ? '1'
                    : p == Rgb555(16, 15, 8)  ? 'h'
                    : p == Rgb555(31, 0, 15)  ? 'r'
                    : p == Rgb555(15, 15, 15) ? '5'
                    : p == Rgb555(14, 14, 14) ? '4'
                                              : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    platform::SurfaceView View() { return platform::SurfaceView(pixels_.data(), 10, 10, 20); }
    void Clear() { std::fill(pixels_.begin(), pixels_.end(), 0); }

    std::vector<uint16_t> pixels_ = std::vector<uint16_t>(100, 0);
};

TEST_F(AsciiDrawTest, GlyphsSitOnTheBaselineInTheirColoursOrHued)
{
    struct Case {
        int font;
        int hue;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        { kPartial, 0, { ".G.", ".GR", ".1G" } }, // own colours
        { kPartial, kHue + 1, { ".h.", ".hR", ".1h" } }, // greys hued with hue n - 1, the rest kept
        { kFull, kHue + 1, { ".h.", ".hr", ".1h" } }, // every pixel hued; 1 stays 1
    };
    for (const Case& c : cases) {
        Clear();
        // Baseline 5: rows 5 + 1 - 3 + 1 = 4 to 6.
        EXPECT_EQ(DrawAsciiGlyph(c.font, 1, 5, c.hue, 'a', View(), View().Clip()), 2);
        std::vector<std::string> rows = Rows(4, 3);
        for (std::string& r : rows)
            r.resize(3);
        EXPECT_EQ(rows, c.rows) << c.font << " " << c.hue;
        EXPECT_EQ(Rows(3, 1)[0], "..........");
        EXPECT_EQ(Rows(7, 1)[0], "..........");
    }
    EXPECT_EQ(DrawAsciiGlyph(kPartial, 1, 5, 0, 'z', View(), View().Clip()), 0); // width 0
    EXPECT_EQ(DrawAsciiGlyph(kPartial, 1, 5, 0, 300, View(), View().Clip()), 0);
    EXPECT_EQ(DrawAsciiGlyph(25, 1, 5, 0, 'a', View(), View().Clip()), 0);
}

TEST_F(AsciiDrawTest, AGlyphPastTheClipsRightEdgeEndsTheLine)
{
    // "aai" with the clip's right edge at 3: the second 'a' (columns 2 and 3) does not fit, and the 'i'
    // that would fit after it is not drawn either.
    DrawAsciiText(0, 2, kPartial, 0, "aai", View(), { 0, 0, 3, 10 });
    EXPECT_EQ(Rows(2, 1)[0], "GR........");
    // Rows outside the clip's top and bottom are left out, the glyph still advances.
    Clear();
    DrawAsciiText(0, 5, kPartial, 0, "ai", View(), { 0, 5, 10, 6 });
    EXPECT_EQ(Rows(4, 3), (std::vector<std::string> { "..........", "GRR.......", ".........." }));
}

TEST_F(AsciiDrawTest, ShadedRowsDarkenOneStepEveryTwoDrawnRows)
{
    GetOptions().shadedFonts = true;
    DrawAsciiText(0, 5, kPartial, 0, "l", View(), View().Clip());
    std::string column;
    for (const std::string& r : Rows(0, 6))
        column += r[0];
    EXPECT_EQ(column, "GG5544");
    // The count starts at the first row drawn, below a clipped top.
    Clear();
    DrawAsciiText(0, 5, kPartial, 0, "l", View(), { 0, 3, 10, 10 });
    column.clear();
    for (const std::string& r : Rows(0, 6))
        column += r[0];
    EXPECT_EQ(column, "...GG5");
    // Hued after shading: a partially hued font still leaves its non-grey pixels alone.
    Clear();
    DrawAsciiText(0, 5, kPartial, 0, ".", View(), View().Clip());
    EXPECT_EQ(Rows(5, 1)[0], "1.........");
}

TEST_F(AsciiDrawTest, FiveSixFiveOutputConvertsTheWrittenPixels)
{
    SetBackBuffer565(true);
    pixels_[3 * 10 + 0] = 0x1234; // under a transparent glyph pixel: left alone
    DrawAsciiGlyph(kPartial, 0, 4, 0, 'a', View(), View().Clip());
    EXPECT_EQ(pixels_[3 * 10 + 0], Convert555To565(kGrey));
    EXPECT_EQ(pixels_[3 * 10 + 1], 0);
    EXPECT_EQ(pixels_[4 * 10 + 1], Convert555To565(kRed));
}

TEST_F(AsciiDrawTest, EllipsisWideTextAndWrappedDrawing)
{
    // Too wide for the clip: letters come off the end until the text and "..." fit.
    DrawAsciiTextEllipsis(0, 5, kPartial, 0, "aaaaa", View(), { 0, 0, 8, 10 });
    EXPECT_EQ(Rows(5, 1)[0], "GRGR111...");
    Clear();
    DrawAsciiTextEllipsis(0, 5, kPartial, 0, "aaa", View(), { 0, 0, 8, 10 });
    EXPECT_EQ(Rows(5, 1)[0], "GRGRGR....");
    // A 16-bit text: the first character above 255 ends it.
    Clear();
    DrawWideTextAsAscii(0, 5, kPartial, 0, u"a\u0100a", View(), View().Clip());
    EXPECT_EQ(Rows(5, 1)[0], "GR........");
    // Wrapped, centred, with a fixed line height: "a a" in a width of 4 is two lines 4 rows apart.
    Clear();
    EXPECT_EQ(DrawAsciiTextWrapped(0, 0, kPartial, 0, "aa a", 4, View(), View().Clip(), 0, 4, true), 8);
    EXPECT_EQ(Rows(0, 7),
        (std::vector<std::string> {
            "G.G.......", "GRGR......", "1G1G......", "..........", ".G........", ".GR.......", ".1G......." }));
}

} // namespace
