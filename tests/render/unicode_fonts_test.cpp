// The Unicode fonts: glyphs read within the file's bytes, the style state, advances, measuring,
// CJK-aware line breaks, wrapping, caret positions and drawing with the styles.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/language.h"
#include "platform/message_box.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/iff_writer.h"

namespace {

using datakit::Bitmap;
using datakit::UnicodeGlyphFromBitmap;

constexpr char16_t kSun = u'\u65E5';
constexpr char16_t kBook = u'\u672C';
constexpr char16_t kFullStop = u'\u3002';

// 'a' 4 wide (advance 5), 'b' 3 wide at x offset 1 (advance 5), 'x' a 3 x 3 cross, 'l' a 1 x 4 bar,
// '!' 9 high, '.' 1 x 1, and three CJK characters 6 wide (full stop 3 wide).
std::map<char16_t, datakit::UnicodeGlyphSpec> TestGlyphs()
{
    std::map<char16_t, datakit::UnicodeGlyphSpec> g;
    g[u'a'] = UnicodeGlyphFromBitmap(Bitmap(6, "####"), 0, 2);
    g[u'b'] = UnicodeGlyphFromBitmap(Bitmap(6, "###"), 1, 2);
    g[u'x'] = UnicodeGlyphFromBitmap({ "#.#", ".#.", "#.#" }, 0, 0);
    g[u'l'] = UnicodeGlyphFromBitmap(Bitmap(4, "#"), 0, 0);
    g[u'!'] = UnicodeGlyphFromBitmap(Bitmap(9, "#"), 0, 0);
    g[u'.'] = UnicodeGlyphFromBitmap({ "#" }, 0, 0);
    g[kSun] = UnicodeGlyphFromBitmap(Bitmap(6, "######"), 0, 0);
    g[kBook] = UnicodeGlyphFromBitmap(Bitmap(6, "######"), 0, 0);
    g[kFullStop] = UnicodeGlyphFromBitmap(Bitmap(3, "###"), 0, 0);
    return g;
}

// Fonts 0, 1 and 3 hold the test glyphs; the other slots are empty.
class UnicodeFontsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UnloadUnicodeFonts();
        for (int slot : { 0, 1, 3 })
            UseUnicodeFontBytes(slot, font_);
        LoadUnicodeFonts();
        ResetUnicodeTextStyle();
        SetUnicodeEdgeShading(false);
        SetUnicodeSpaceWidth(kDefaultUnicodeSpaceWidth);
        SelectUnicodeFont(1);
    }
    void TearDown() override
    {
        UnloadUnicodeFonts();
        SelectLanguage("enu");
    }

    // Adds Korean and Japanese to the known languages and selects one.
    static void UseLanguage(const char* code)
    {
        const std::vector<uint8_t> codes = datakit::LanguageCodesFile({ "kor", "jpn" });
        LoadLanguageCodesFromBytes(codes.data(), codes.size());
        SelectLanguage(code);
    }

    datakit::Bytes font_ = datakit::UnicodeFontFile(TestGlyphs());
};

TEST_F(UnicodeFontsTest, AdvancesFollowTheGlyphAndTheStyle)
{
    struct Case {
        uint32_t style;
        bool edge;
        int a;
    };
    // Plain: x offset 0 + width 4 + the gap 1.
    const Case cases[] = {
        { 0, false, 5 }, { 0x0008, false, 6 }, // italic
        { 0x0010, false, 6 }, // bold
        { 0x0018, false, 7 }, // bold and italic: two more than plain
        { 0x10000, false, 5 }, // underline changes nothing
        { 0, true, 4 }, // edge shading drops the gap
    };
    for (const Case& c : cases) {
        PushUnicodeTextStyle(c.style);
        SetUnicodeEdgeShading(c.edge);
        EXPECT_EQ(GetUnicodeCharAdvance(u'a'), c.a) << std::hex << c.style;
        PopUnicodeTextStyle();
    }
    SetUnicodeEdgeShading(false);
    EXPECT_EQ(GetUnicodeCharAdvance(u'b'), 5); // x offset 1 counts
    EXPECT_EQ(GetUnicodeCharAdvance(u' '), 8);
    EXPECT_EQ(GetUnicodeCharAdvance(u'Z'), 0); // no glyph: skipped
    EXPECT_TRUE(HasUnicodeGlyph(u' '));
    EXPECT_TRUE(HasUnicodeGlyph(kSun));
    EXPECT_FALSE(HasUnicodeGlyph(u'Z'));

    int xo, yo, w, h;
    EXPECT_EQ(GetUnicodeGlyph(u' ', xo, yo, w, h), nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 0);
    EXPECT_NE(GetUnicodeGlyph(u'b', xo, yo, w, h), nullptr);
    EXPECT_EQ(xo, 1);
    EXPECT_EQ(yo, 2);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 6);
}

TEST_F(UnicodeFontsTest, SpaceWidthOutsideOneToTwentyIsReportedAndStillUsed)
{
    platform::MessageBoxRecorder boxes;
    // Each bad width is reported once, however often it is set (the chat settings set it per text).
    for (int width : { 1, 20, 0, 21, 0, 6, 21, 0 }) {
        SetUnicodeSpaceWidth(width);
        EXPECT_EQ(GetUnicodeSpaceWidth(), width);
        EXPECT_EQ(GetUnicodeCharAdvance(u' '), width);
    }
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unreasonable width of space character.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "");
}

TEST_F(UnicodeFontsTest, FontSelectionFallsBackToFontZeroAndFollowsTheLanguage)
{
    struct Case {
        const char* language;
        int requested;
        int selected;
    };
    const Case cases[] = {
        { "enu", 3, 3 },
        { "enu", 1, 1 },
        { "enu", 2, 0 }, // not mapped
        { "enu", 7, 0 },
        { "enu", -1, 0 },
        { "kor", 3, 0 }, // Korean and Japanese use fonts 0 to 2 only
        { "jpn", 5, 0 },
        { "jpn", 1, 1 },
    };
    UseLanguage("enu");
    for (const Case& c : cases) {
        SelectLanguage(c.language);
        SelectUnicodeFont(c.requested);
        EXPECT_EQ(GetUnicodeFontIndex(), c.selected) << c.language << " " << c.requested;
    }
}

TEST_F(UnicodeFontsTest, PushChoosesTheFontFromTheStyleAndPopRestoresOneLevel)
{
    struct Case {
        uint32_t style;
        int font;
        bool italic, bold, underline, right, centre;
    };
    const Case cases[] = {
        { 0x0000, 1, false, false, false, false, false },
        { 0x0002, 0, false, false, false, false, false }, // font 2 is not mapped: font 0
        { 0x0004, 0, false, false, false, false, false },
        { 0x0100, 0, false, true, true, false, false }, // 0x100 is bold, underline and in 0x0704
        { 0x1040, 1, true, false, false, false, false },
        { 0x0880, 1, false, true, false, false, false },
        { 0x10000, 1, false, false, true, false, false },
        { 0x4000, 1, false, false, false, true, false },
        { 0x8000, 1, false, false, false, false, true },
    };
    SelectUnicodeFont(3);
    for (const Case& c : cases) {
        PushUnicodeTextStyle(c.style);
        EXPECT_EQ(GetUnicodeFontIndex(), c.font) << std::hex << c.style;
        EXPECT_EQ(GetUnicodeTextStyle(), c.style);
        EXPECT_EQ(IsUnicodeItalic(), c.italic) << std::hex << c.style;
        EXPECT_EQ(IsUnicodeBold(), c.bold) << std::hex << c.style;
        EXPECT_EQ(IsUnicodeUnderline(), c.underline) << std::hex << c.style;
        EXPECT_EQ(IsUnicodeAlignRight(), c.right) << std::hex << c.style;
        EXPECT_EQ(IsUnicodeAlignCentre(), c.centre) << std::hex << c.style;
        PopUnicodeTextStyle();
        EXPECT_EQ(GetUnicodeFontIndex(), 3);
        EXPECT_EQ(GetUnicodeTextStyle(), 0u);
    }
    // One level only: a second push replaces what the first saved.
    PushUnicodeTextStyle(0x10);
    PushUnicodeTextStyle(0x08);
    PopUnicodeTextStyle();
    EXPECT_EQ(GetUnicodeTextStyle(), 0x10u);
    EXPECT_EQ(GetUnicodeFontIndex(), 1);
}

TEST_F(UnicodeFontsTest, MeasuringGivesTheWidthAndTheLineHeightOfTheFont)
{
    struct Case {
        int font;
        std::u16string text;
        int width, height;
    };
    const Case cases[] = {
        { 1, u"ab", 10, 18 },
        { 1, u"a Zb", 18, 18 },
        { 1, u"", 0, 18 },
        { 3, u"ab", 10, 7 }, // fonts 3 and above: the first glyph's height + 1
        { 3, u" a", 13, 10 }, // a leading space measures by '!'
        { 3, u"", 0, 10 },
    };
    for (const Case& c : cases) {
        SelectUnicodeFont(c.font);
        int w = -1, h = -1, third = -1;
        MeasureUnicodeText(c.text, w, h, third);
        EXPECT_EQ(w, c.width) << c.font;
        EXPECT_EQ(h, c.height) << c.font;
        EXPECT_EQ(third, 0);
        EXPECT_EQ(MeasureUnicodeTextWidth(c.text), c.width);
    }
    SelectUnicodeFont(1);
    EXPECT_EQ(MeasureUnicodeTextPrefix(2, u"aba"), 10);
    EXPECT_EQ(MeasureUnicodeTextPrefix(9, u"ab"), 10);
    EXPECT_EQ(MeasureUnicodeTextPrefix(0, u"ab"), 0);
    EXPECT_EQ(MeasureUnicodeTextPrefix(-3, u"ab"), 0);
    EXPECT_EQ(MeasureUnicodeTextWidth(std::u16string(u"ab\0ab", 5)), 10); // a zero unit ends the text
}

TEST_F(UnicodeFontsTest, LineBreaksAtSpacesLineEndsAndCjkPairs)
{
    struct Case {
        std::u16string text;
        int width;
        int index;
    };
    const std::u16string cjk = { kSun, kBook, kSun, kFullStop }; // advances 7, 7, 7, 4
    const Case cases[] = {
        { u"aa aa", 100, -2 }, // fits
        { u"aa aa", 28, -2 },
        { u"aa aa", 27, 1 }, // before the space
        { u"aa ab", 25, 1 }, // the pair (space, letter) is no second break after the space
        { u"aaaa", 12, 1 }, // no break: the last character that fits
        { u"a", 3, -2 }, // not even the first character fits
        { u"aa\naa", 100, 1 }, // a line feed ends the line at once
        { u"aa\raa", 100, 1 },
        { u"\naa", 100, -1 },
        { u" aaaa", 20, 2 }, // a space at index 0 or 1 is no break
        { cjk, 25, -2 },
        { cjk, 24, 1 }, // between two CJK characters, not before the full stop
        { cjk, 20, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindUnicodeLineBreak(c.text, c.width), c.index) << c.width;
}

TEST_F(UnicodeFontsTest, WrappedTextMeasuresLineByLine)
{
    struct Case {
        std::u16string text;
        int width;
        int widest, height;
    };
    const Case cases[] = {
        { u"aa aa", 100, 28, 18 },
        { u"aa aa", 27, 10, 36 },
        { u"aa\n\naa", 100, 10, 54 }, // an empty line between
        { u"aa\r\naa", 100, 10, 36 }, // carriage return and line feed end one line
        { u"aa\n", 100, 10, 36 }, // the rest after the last break is a line of its own
        { u"aaaaaa", 12, 10, 54 }, // a word wider than the line is cut
        { u"a", 3, 5, 18 }, // a character wider than the line stays one line
        { u"", 50, 0, 18 },
    };
    for (const Case& c : cases) {
        int widest = -1, height = -1, third = -1;
        MeasureWrappedUnicodeText(c.text, c.width, widest, height, third);
        EXPECT_EQ(widest, c.widest) << c.width;
        EXPECT_EQ(height, c.height) << c.width;
        EXPECT_EQ(third, 0);
    }
}

TEST_F(UnicodeFontsTest, CaretPositionsAndCountsFollowTheWrappedLines)
{
    struct Pos {
        int index;
        int x, y;
    };
    // "aa aa" wrapped to 27: "aa" over "aa".
    for (const Pos& c : { Pos { 0, 0, 0 }, Pos { 1, 5, 0 }, Pos { 2, 10, 0 }, Pos { 3, 0, 18 }, Pos { 5, 10, 18 },
             Pos { 40, 10, 18 } }) {
        int x = -1, y = -1;
        GetWrappedUnicodeCharPos(c.index, u"aa aa", 27, x, y);
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(y, c.y) << c.index;
    }
    struct Box {
        int maxX, maxY;
        int count;
    };
    for (const Box& c : { Box { 100, 100, 5 }, Box { 4, 100, 3 }, Box { 100, 17, 2 }, Box { -1, 100, 0 } })
        EXPECT_EQ(CountUnicodeCharsInBox(u"aa aa", 27, c.maxX, c.maxY), c.count) << c.maxX << ", " << c.maxY;

    struct Fitting {
        int width;
        int count;
    };
    for (const Fitting& c : { Fitting { 5, 0 }, Fitting { 6, 1 }, Fitting { 11, 2 }, Fitting { 100, 4 } })
        EXPECT_EQ(CountUnicodeCharsFitting(u"aaaa", c.width), c.count) << c.width;
}

TEST(UnicodeFontBytes, GlyphsReachingPastTheFileAreNotThere)
{
    datakit::Bytes font = datakit::UnicodeFontFile(TestGlyphs());
    auto setOffset = [&](char16_t c, uint32_t offset) {
        for (int i = 0; i < 4; ++i)
            font[static_cast<size_t>(c) * 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(offset >> (8 * i));
    };
    setOffset(u'q', 0xFFFFFFFF);
    // 's': an 8 x 2 glyph whose second bitmap byte is missing; 'r': a header cut after three bytes.
    setOffset(u's', static_cast<uint32_t>(font.size()));
    for (uint8_t b : { 0, 0, 8, 2, 0xFF })
        font.push_back(b);
    setOffset(u'r', static_cast<uint32_t>(font.size() - 3));

    UnloadUnicodeFonts();
    UseUnicodeFontBytes(0, font);
    SelectUnicodeFont(0);
    for (char16_t c : { u'q', u'r', u's' })
        EXPECT_FALSE(HasUnicodeGlyph(c)) << static_cast<int>(c);
    EXPECT_TRUE(HasUnicodeGlyph(u'a'));

    // A file too short for the whole offset table: 'a' points at a glyph just after the table's cut;
    // 'b' points past the end and the entry of 'c' is cut.
    datakit::Bytes shortFile(0x188, 0);
    shortFile[0x61 * 4 + 0] = 0x88;
    shortFile[0x61 * 4 + 1] = 0x01;
    for (uint8_t b : { 0, 0, 1, 1, 0x80 })
        shortFile.push_back(b);
    UnloadUnicodeFonts();
    UseUnicodeFontBytes(0, shortFile);
    EXPECT_TRUE(HasUnicodeGlyph(u'a'));
    EXPECT_FALSE(HasUnicodeGlyph(u'b'));
    EXPECT_FALSE(HasUnicodeGlyph(u'c'));
    EXPECT_FALSE(HasUnicodeGlyph(kSun));
    UnloadUnicodeFonts();
}

// Drawing: the pixels of a few glyphs in a 12 x 20 target, as text ('C' colour, 'H' highlight, 's' the
// edge-shaded colour, '.' untouched).
class UnicodeDrawTest : public UnicodeFontsTest {
protected:
    static constexpr uint16_t kColour = 0x7C1E;
    static constexpr uint16_t kHighlight = 0x03E0;
    static constexpr int kWidth = 12;

    std::vector<std::string> Rows(int first, int count) const
    {
        std::vector<std::string> rows;
        for (int y = first; y < first + count; ++y) {
            std::string row;
            for (int x = 0; x < kWidth; ++x) {
                const uint16_t p = pixels_[static_cast<size_t>(y * kWidth + x)];
                row += p == 0                        ? '.'
                    : p == kColour                   ? 'C'
                    : p == kHighlight                ? 'H'
                    : p == ((kColour >> 1) & 0x3DEF) ? 's'
                                                     : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    platform::SurfaceView View() { return platform::SurfaceView(pixels_.data(), kWidth, 20, kWidth * 2); }

    std::vector<uint16_t> pixels_ = std::vector<uint16_t>(kWidth * 20, 0);
};

TEST_F(UnicodeDrawTest, PlainItalicBoldAndEdgeShadedGlyphs)
{
    struct Case {
        uint32_t style;
        bool edge;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        { 0, false, { ".C.C........", "..C.........", ".C.C........", "............" } },
        // Italic: the top row moves right by (rows left - 1) / 2.
        { 0x08, false, { "..C.C.......", "..C.........", ".C.C........", "............" } },
        // Bold: a second pixel to the right of each.
        { 0x10, false, { ".CCCC.......", "..CC........", ".CCCC.......", "............" } },
        // Edge shading: each row's first lit pixel at half brightness.
        { 0, true, { ".s.C........", "..s.........", ".s.C........", "............" } },
    };
    for (const Case& c : cases) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        PushUnicodeTextStyle(c.style);
        SetUnicodeEdgeShading(c.edge);
        DrawUnicodeText(View(), u"x", 1, 0, kColour, View().Clip());
        EXPECT_EQ(Rows(0, 4), c.rows) << std::hex << c.style;
        PopUnicodeTextStyle();
    }
}

TEST_F(UnicodeDrawTest, UnderlineClipHighlightAndEllipsis)
{
    // Underline: row 14 under each character's advance, spaces included.
    PushUnicodeTextStyle(0x10000);
    SetUnicodeSpaceWidth(2);
    DrawUnicodeText(View(), u"l x", 0, 0, kColour, View().Clip());
    PopUnicodeTextStyle();
    EXPECT_EQ(Rows(14, 1), std::vector<std::string> { "CCCCCCCC...." });

    // The clip keeps every pixel inside it.
    std::fill(pixels_.begin(), pixels_.end(), 0);
    DrawUnicodeText(View(), u"xx", 0, 0, kColour, { 2, 1, 5, 3 });
    EXPECT_EQ(Rows(0, 3), (std::vector<std::string> { "............", "............", "..C.C......." }));

    // Characters 1..1 in the highlight colour.
    std::fill(pixels_.begin(), pixels_.end(), 0);
    DrawUnicodeTextHighlighted(View(), u"lll", 0, 0, kColour, View().Clip(), kHighlight, 1, 1);
    EXPECT_EQ(Rows(0, 1), std::vector<std::string> { "C.H.C......." });

    // Too wide for the clip: characters while they and "..." fit, then dots.
    std::fill(pixels_.begin(), pixels_.end(), 0);
    DrawUnicodeTextEllipsis(View(), u"llllllll", 0, 0, kColour, { 0, 0, 11, 20 });
    // ('l' and '.' advance 2, so the third 'l' and "..." would end at 12.)
    EXPECT_EQ(Rows(0, 1), std::vector<std::string> { "C.C.C.C.C..." });
    EXPECT_EQ(Rows(3, 1), std::vector<std::string> { "C.C........." });
}

} // namespace
