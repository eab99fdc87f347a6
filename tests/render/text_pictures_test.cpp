// Text as the player sees it: the demo fonts of both kinds drawn with hues, shading, styles and
// wrapping, compared with golden pictures.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "render/ascii_fonts.h"
#include "render/pixel_format.h"
#include "render/unicode_fonts.h"
#include "render_fixture.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/imagekit/golden.h"

namespace {

// Not 0, so pixels drawn as black stand out from untouched ones.
constexpr uint16_t kBackground = Rgb555(3, 4, 7);

// Loads the demo fonts on top of the known hues and fixes each text setting the golden pictures
// depend on. Fonts, options and style are global state, so TearDown puts back what a later test
// could otherwise inherit.
class TextPicturesTest : public render_test::HuedTest {
protected:
    void SetUp() override
    {
        HuedTest::SetUp();
        LoadAsciiFontsFromBytes(ascii_);
        UnloadUnicodeFonts();
        for (int slot = 0; slot < kUnicodeFontCount; ++slot) {
            unicode_.push_back(datakit::DemoUnicodeFontFile(slot));
            UseUnicodeFontBytes(slot, unicode_.back());
        }
        LoadUnicodeFonts();
        ResetUnicodeTextStyle();
        // The pictures use spaces 4 wide instead of the default, so changing this value moves the
        // text in the Unicode picture.
        SetUnicodeSpaceWidth(4);
        SetUnicodeEdgeShading(false);
        GetOptions().shadedFonts = false;
    }
    void TearDown() override
    {
        GetOptions().shadedFonts = false;
        SetUnicodeSpaceWidth(kDefaultUnicodeSpaceWidth);
        FreeAsciiFonts();
        UnloadUnicodeFonts();
        HuedTest::TearDown();
    }

    // The font bytes are members, so they outlive TearDown, which unloads the fonts.
    datakit::Bytes ascii_ = datakit::DemoAsciiFontsFile();
    std::vector<datakit::Bytes> unicode_;
};

TEST_F(TextPicturesTest, AsciiFontsWithHuesShadingWrappingAndTheEllipsis)
{
    imagekit::Image16 image(300, 190, kBackground);
    const platform::SurfaceView view = image.View();
    auto line = [&](int top, int font, int hue, const char* text) {
        int w, h, baseline;
        MeasureAsciiText(font, text, w, h, baseline);
        DrawAsciiText(6, top + baseline, font, hue, text, view, view.Clip());
        return top + h + 2;
    };
    int top = 4;
    top = line(top, 0, 0, "Varnhold 0");
    top = line(top, 1, 0, "Font 1: the quick brown fox, 12 + 30 = 42.");
    // 38 is passed for table entry 37, since 0 is what the unhued lines pass.
    top = line(top, 1, kHue + 1, "Font 1 hued: grey pixels take the hue.");
    top = line(top, 3, 0, "Font 3 speaks with an outline!");
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the b
    // and e of "ber" would become part of \xFC.
    top = line(top, 4, kHue + 1,
        "Font 4 hued whole: \xC4rger \xFC"
        "ber Stra\xDF"
        "e");
    GetOptions().shadedFonts = true;
    top = line(top, 5, 0, "Shaded 5");
    GetOptions().shadedFonts = false;
    // The clip, not the 300 pixel wide image, forces the ellipsis: text starting at 6 has 144
    // pixels left.
    const platform::SurfaceRect clip { 0, 0, 150, 190 };
    int w, h, baseline;
    MeasureAsciiText(2, "x", w, h, baseline);
    DrawAsciiTextEllipsis(6, top + baseline, 2, 0, "A line far too long for its box", view, clip);
    top += h + 2;
    DrawAsciiTextWrapped(6, top, 6, 0, "Wrapped in 140 pixels, with an indent of two on every later line.", 140, view,
        view.Clip(), 2, 0, false);
    // One picture covers all the lines, so a change in one font's height also shifts every line
    // below it.
    EXPECT_TRUE(imagekit::MatchesGolden("render/ascii_text", image));
}

TEST_F(TextPicturesTest, UnicodeFontsWithStylesScriptsAndWrapping)
{
    imagekit::Image16 image(300, 200, kBackground);
    const platform::SurfaceView view = image.View();
    const uint16_t white = Rgb555(31, 31, 31), gold = Rgb555(31, 26, 8), sky = Rgb555(12, 24, 31);
    int top = 0;
    auto line = [&](int font, uint32_t style, uint16_t colour, std::u16string_view text) {
        SelectUnicodeFont(font);
        // A push picks the font from the style, and even style 0 picks font 1. Pushing it for
        // plain lines would draw the font 0 and font 4 lines in font 1.
        if (style)
            PushUnicodeTextStyle(style);
        int w, h, third;
        MeasureUnicodeText(text, w, h, third);
        DrawUnicodeText(view, text, 6, top, colour, view.Clip());
        if (style)
            PopUnicodeTextStyle();
        // Unlike the ASCII helper, this one moves the captured top itself and adds no gap between
        // lines.
        top += h;
    };
    line(1, 0, white, u"Font 1: The quick brown fox jumps.");
    line(0, 0, gold, u"Font 0 is bold: Welcome, traveller!");
    line(1, 0x10000 | 0x8, sky, u"Italic and underlined");
    line(1, 0, white, u"\u00c4rger, \u00e7a va? \u00bfQu\u00e9? 3\u00b0 \u00a3");
    line(1, 0, white,
        u"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440!  \u65e5\u672c\u4eba\u3002\u5927\u5c71");
    line(4, 0, gold, u"Double 4");
    // The last line left font 4 selected, and the calls below draw with whichever font is current.
    SelectUnicodeFont(1);
    SetUnicodeEdgeShading(true);
    DrawUnicodeTextHighlighted(view, u"Edge shaded, one word highlighted", 6, top, white, view.Clip(), sky, 12, 14);
    SetUnicodeEdgeShading(false);
    // Font 1's lines are 18 high, so the fixed step equals what line() would add.
    top += 18;
    DrawUnicodeTextEllipsis(view, u"This sentence is cut with three dots", 6, top, white, { 0, 0, 150, 200 });
    top += 18;
    SelectUnicodeFont(3);
    DrawWrappedUnicodeText(view, 140,
        u"Font 3 wraps at spaces\nand line ends; \u65e5\u672c\u4eba\u4e2d\u5927\u5c71\u53e3\u6728\u6708\u3002 breaks "
        u"between CJK.",
        6, top, white, view.Clip(), true);
    EXPECT_TRUE(imagekit::MatchesGolden("render/unicode_text", image));
}

} // namespace
