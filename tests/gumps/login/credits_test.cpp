// The credits file: command lines and their pairs, malformed commands and text, the defaults that
// last for the rest of the run, and the scroll from the first line's arrival to the end.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "gumps/login/credits.h"

namespace {

using namespace gump_test;

class CreditsTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        ResetCreditsDefaultsForTest();
    }
    void TearDown() override
    {
        ResetCreditsDefaultsForTest();
        ControlFixture::TearDown();
    }
};

TEST_F(CreditsTest, EachLineOfTheFileBecomesOneCreditsLine)
{
    struct Case {
        const char* text;
        const char16_t* lineText; // null: only read within its bounds
        uint16_t colour;
        int font;
        std::vector<int> songs;
    };
    const Case cases[] = {
        { "Hello", u"Hello", 0x7777, 0, {} },
        { "! color #ff0000", u"", 0x7C00, 0, {} },
        { "!=color #00ff00", u"", 0x03E0, 0, {} }, // "=" also ends the first token
        { "! font 3 song 12", u"", 0x7777, 3, { 12 } },
        { "! song 4 song 9", u"", 0x7777, 0, { 4, 9 } },
        { "! other 5 font 2", u"", 0x7777, 2, {} }, // unknown pairs are skipped
        { "! font", u"", 0x7777, 0, {} }, // a keyword without a value ends the line
        { "! font x", u"", 0x7777, 0, {} }, // not a number: the font stays
        { "! font 99", u"", 0x7777, 6, {} }, // no font past the last one
        { "! font -4", u"", 0x7777, 0, {} },
        { "! color 16711680", u"", 0x7C00, 0, {} }, // a decimal 0xRRGGBB: red
        { "! color 99999", u"", 0x0213, 0, {} }, // 0x01869F
        { "! color nosuchcolour", u"", 0, 0, {} }, // not a number: 0, as the settings read it
        { "! color -5", u"", 0x7777, 0, {} }, // a negative value is no colour
        { "!color #ff0000", u"!color #ff0000", 0x7777, 0, {} }, // "!" must stand alone
        { "!", u"", 0x7777, 0, {} },
        { "caf\xC3\xA9", u"caf\u00E9", 0x7777, 0, {} },
        { "bad \xFF\xFE bytes", nullptr, 0x7777, 0, {} },
    };
    for (const Case& c : cases) {
        ResetCreditsDefaultsForTest();
        CCredits credits;
        credits.LoadFromText(c.text);
        ASSERT_EQ(credits.Lines().size(), 1u) << c.text;
        const CCreditsLine& line = credits.Lines()[0];
        if (c.lineText) {
            EXPECT_EQ(line.text, c.lineText) << c.text;
        }
        EXPECT_EQ(line.colour, c.colour) << c.text;
        EXPECT_EQ(line.font, c.font) << c.text;
        EXPECT_EQ(credits.Songs(), c.songs) << c.text;
        EXPECT_GE(line.height, 1) << c.text;
        EXPECT_EQ(line.width == 0, line.text.empty()) << c.text;
    }
}

TEST_F(CreditsTest, LineEndsAndDefaultsThatLastForTheRestOfTheRun)
{
    CCredits credits;
    credits.LoadFromText("a\r\n\r\n! defaultcolor #0000ff defaultfont 2\nb\n! font 1\nc\n");
    ASSERT_EQ(credits.Lines().size(), 6u); // the last line end starts no further line
    const std::vector<std::pair<uint16_t, int>> looks
        = { { 0x7777, 0 }, { 0x7777, 0 }, { 0x001F, 2 }, { 0x001F, 2 }, { 0x001F, 1 }, { 0x001F, 2 } };
    for (size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(credits.Lines()[i].colour, looks[i].first) << i;
        EXPECT_EQ(credits.Lines()[i].font, looks[i].second) << i;
    }
    EXPECT_EQ(credits.Lines()[0].text, u"a");
    EXPECT_TRUE(credits.Lines()[1].text.empty());

    // A later showing starts with the changed defaults.
    CCredits again;
    again.LoadFromText("d");
    EXPECT_EQ(again.Lines()[0].colour, 0x001F);
    EXPECT_EQ(again.Lines()[0].font, 2);

    CCredits none;
    none.LoadFromText("");
    EXPECT_TRUE(none.Lines().empty());
    none.Scroll();
    EXPECT_FALSE(none.Finished());
}

TEST_F(CreditsTest, TheFirstLineArrivesAfterAboutASecondAndTheLastOneEndsTheCredits)
{
    CCredits credits;
    credits.LoadFromText("one\ntwo\nthree");
    int steps = 0;
    // A line is drawn from y = 480 - offset while that is on the screen.
    while (480 - credits.Offset() > 479) {
        credits.Scroll();
        ++steps;
    }
    EXPECT_EQ(steps, 31);
    int total = 0;
    for (const CCreditsLine& line : credits.Lines())
        total += line.height;
    while (!credits.Finished() && steps < 100000) {
        credits.Scroll();
        ++steps;
    }
    EXPECT_TRUE(credits.Finished());
    EXPECT_EQ(credits.TopLine(), 2);
    // Every line has crossed the whole screen.
    EXPECT_GE(steps, 480 + total);
    credits.Draw();
}

} // namespace
