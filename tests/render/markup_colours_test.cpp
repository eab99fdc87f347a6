// Markup colour names and values.

#include <string>

#include <gtest/gtest.h>

#include "render/markup_colours.h"

namespace {

// A name matches when the text begins with it, so longer text still counts while "re", shorter
// than "red", does not. No match, empty text included, gives -1, which no 15-bit colour can equal.
TEST(MarkupColours, NamesMatchByPrefixWithoutRegardToCase)
{
    struct Case {
        std::u16string text;
        int32_t colour;
    };
    const Case cases[] = {
        { u"darkred", 0x3C00 }, { u"REDDISH", 0x7C00 }, // begins with RED
        { u"Black", 0x0001 }, { u"fuchsia", 0x7C1F }, { u"aqua", 0x03FF }, { u"White", 0x7BDE }, { u"maroon", 0x3C00 },
        { u"green", 0x01E0 }, { u"DarkGreen", 0x0168 }, { u"navy", 0x000F }, { u"olive", 0x3DE0 },
        { u"purple", 0x3C0F }, { u"teal", 0x01EF }, { u"grey", 0x3DEF }, { u"gray", 0x3DEF }, { u"orange", -1 },
        { u"re", -1 }, { u"", -1 }, { u"\u0130ime", -1 }, // only ASCII letters fold
    };
    // Narrowing each char16_t to char only serves the failure message; the comparison uses the
    // full text.
    for (const Case& c : cases)
        EXPECT_EQ(ParseColorName(c.text), c.colour) << std::string(c.text.begin(), c.text.end());
}

TEST(MarkupColours, ValuesAreHashColoursOrSignedNumbers)
{
    struct Case {
        std::u16string text;
        int32_t value;
    };
    // Each two-digit channel keeps its top five bits: in #080808, 8 >> 3 is 1, giving 0x0400 +
    // 0x0020 + 1 = 0x0421. Names are not looked up here, so "red" gives -1.
    const Case cases[] = {
        { u"#FF0000", 0x7C00 },
        { u"#00ff00", 0x03E0 },
        { u"#0000FF", 0x001F },
        { u"#080808", 0x0421 },
        { u"#FF0000FF", 0x7C00 }, // the first six digits
        { u"#FF00", -1 },
        { u"#GG0000", -1 },
        { u"#\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10", -1 }, // full-width digits are no hex digits
        { u"-12", -12 },
        { u"+34", 34 },
        { u"56px", 56 },
        { u"1-2", -12 }, // '-' flips the sign wherever it stands
        { u"red", -1 },
        { u"", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseColorValue(c.text), c.value) << std::string(c.text.begin(), c.text.end());
}

} // namespace
