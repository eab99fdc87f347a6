#include <gtest/gtest.h>

#include "app/word_lists.h"
#include "data/cliloc.h"
#include "localisation_fixture.h"
#include "testkit/datakit/cliloc_writer.h"

namespace {

class ClilocTest : public LocalisationTest {
protected:
    void SetUp() override
    {
        LocalisationTest::SetUp();
        auto bytes = datakit::BuildClilocFile({
            { 1000001, "Hello ~1_NAME~, you have ~2_AMOUNT~ gold." },
            { 1000002, "~1_VAL~" },
            { 1041473, "~1_VAL~" },
            { 1044060, "Alchemy" },
            { 1000003, "Cost: \\~ and ~1_A~ \\~1\\~" },
            { 1072305, "~1_WORD~!" },
            { 1000004, "Name: ~#1044060~." },
        });
        GetClilocTable().LoadFromBytes(bytes.data(), bytes.size());
    }
    void TearDown() override
    {
        ParseObsceneWordList({});
        LocalisationTest::TearDown();
    }

    static std::u16string Format(uint32_t number, const std::u16string& args)
    {
        CWideString text;
        GetClilocString(text, number);
        FormatClilocWithArgs(text, args.c_str(), number, false, false);
        return Text(text);
    }
};

TEST_F(ClilocTest, MissingNumbersGiveTheErrorTextOrEmptyWhenAsked)
{
    CWideString s(u"old");
    GetClilocString(s, 1999998, 0, 1);
    EXPECT_EQ(Text(s), u"");
    GetClilocString(s, 1999998, 0, 0);
    EXPECT_EQ(Text(s), u"Error (MegaCliloc) : StringId Not Found : 1999998");
    GetClilocString(s, 1044060);
    EXPECT_EQ(Text(s), u"Alchemy");
}

TEST_F(ClilocTest, SubstitutesTokens)
{
    struct Case {
        uint32_t number;
        std::u16string args;
        std::u16string expected;
    };
    const Case cases[] = {
        // Two tokens, two TAB-separated arguments, every other character unchanged.
        { 1000001, u"Tom\t25", u"Hello Tom, you have 25 gold." },
        // A '#number' argument is that cliloc's text ...
        { 1000002, u"#1044060", u"Alchemy" },
        // ... except for the clilocs whose arguments are always literal.
        { 1041473, u"#1044060", u"#1044060" },
        // A '#number' token in the text itself.
        { 1000004, u"x", u"Name: Alchemy." },
        // A '~' after a backslash stays, backslash included.
        { 1000003, u"9", u"Cost: \\~ and 9 \\~1\\~" },
        // A trailing TAB adds no empty argument, so ~2~ is out of range ...
        { 1000001, u"Tom\t", u"Error (TID): Token Out of Range : 2 : 1000001" },
        // ... while two TABs in a row give an empty one.
        { 1000001, u"\t\t", u"Hello , you have  gold." },
        // Too few arguments make the whole result the error text.
        { 1000001, u"Tom", u"Error (TID): Token Out of Range : 2 : 1000001" },
        // A '#' argument outside 500000..1999999.
        { 1000002, u"#42", u"Error (TID): Provided Token Out of Range : 42 : 1000002" },
        // A '#' argument of a missing cliloc gives its error text.
        { 1000002, u"#1999997", u"Error (MegaCliloc) : StringId Not Found : 1999997" },
        // No arguments: the tokens stay.
        { 1000001, u"", u"Hello ~1_NAME~, you have ~2_AMOUNT~ gold." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.number, c.args), c.expected) << c.number << " " << std::string(c.args.begin(), c.args.end());
}

TEST_F(ClilocTest, BadTokensInTheTextReplaceTheWholeResult)
{
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    const Case cases[] = {
        { u"a ~3_X~ b", u"Error (TID): Token Out of Range : 3 : 1000001" },
        { u"a ~0~ b", u"Error (TID): Token Out of Range : 0 : 1000001" },
        { u"a ~NAME~ b", u"Error (TID): Token Out of Range : 0 : 1000001" },
        { u"a ~#499999~", u"Error (TID): Token Out of Range : 499999 : 1000001" },
        { u"a ~#2000000~", u"Error (TID): Token Out of Range : 2000000 : 1000001" },
        // A token open at the end of the text ends the walk after its argument.
        { u"a ~2_B", u"a y" },
        { u"~1~~2~", u"xy" },
    };
    for (const Case& c : cases) {
        CWideString text(c.text.c_str());
        FormatCliloc(text, { u"x", u"y" }, 1000001, false, false);
        EXPECT_EQ(Text(text), c.expected);
    }
}

TEST_F(ClilocTest, AtMostThirtyTwoArgumentsAreUsed)
{
    std::u16string args;
    for (int i = 1; i <= 40; ++i)
        args += (i > 1 ? u"\t" : u"") + std::u16string(1, char16_t(u'A' + (i % 26)));
    CWideString text(u"~32~~33~");
    FormatClilocWithArgs(text, args.c_str(), 1000001, false, false);
    EXPECT_EQ(Text(text), u"Error (TID): Token Out of Range : 33 : 1000001");
}

TEST_F(ClilocTest, FilteredClilocReplacesObsceneWordsInArguments)
{
    ParseObsceneWordList({});
    AddObsceneWord(u"darn");
    // Each letter becomes "!@#$%&*"[code % 7]: D 68 -> &, A 65 -> #, R 82 -> &, N 78 -> @.
    // 1072305 is literal and filtered whatever the caller asks for.
    EXPECT_EQ(Format(1072305, u"DARN it"), u"&#&@ it!");
    EXPECT_EQ(Format(1072305, u"#1044060"), u"#1044060!");
    // Other clilocs filter only when asked.
    EXPECT_EQ(Format(1000002, u"darn"), u"darn");
}

TEST_F(ClilocTest, LoaderBoundsEveryRecordByTheFile)
{
    CClilocTable table;
    std::string longText(5000, 'z');
    auto bytes = datakit::BuildClilocFile({
        { 1, "one" },
        { 2, longText },
        { 3, "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" }, // 1- to 4-byte forms
        { 4, "" },
        { 1, "uno" }, // a number read again replaces the text
        { 5, "lost in the cut" },
    });
    bytes.resize(bytes.size() - 3);
    EXPECT_EQ(table.LoadFromBytes(bytes.data(), bytes.size()), 5u);
    std::u16string s;
    table.Lookup(s, 1, false);
    EXPECT_EQ(s, u"uno");
    table.Lookup(s, 2, false);
    EXPECT_EQ(s.size(), kMaxClilocTextBytes);
    table.Lookup(s, 3, false);
    // Texts are decoded in forms of one to three bytes; a four-byte form becomes a replacement character.
    EXPECT_EQ(s, u"A\u00e9\u20ac\uFFFD");
    table.Lookup(s, 4, false);
    EXPECT_EQ(s, u"");
    EXPECT_FALSE(table.Contains(5));

    // Cut anywhere, the loader never reads beyond what it was given.
    for (size_t cut = 0; cut < 40; ++cut) {
        CClilocTable partial;
        partial.LoadFromBytes(bytes.data(), cut);
        EXPECT_LE(partial.GetSize(), 1u) << cut;
    }
}

TEST_F(ClilocTest, LaterFileOverridesAndMissingFileIsReported)
{
    CClilocTable table;
    AddFile("cliloc.enu", datakit::BuildClilocFile({ { 7, "seven" }, { 8, "eight" } }));
    AddFile("cliloc.deu", datakit::BuildClilocFile({ { 7, "sieben" } }));
    EXPECT_TRUE(table.LoadFile("cliloc.enu"));
    EXPECT_TRUE(table.LoadFile("cliloc.deu"));
    std::u16string s;
    table.Lookup(s, 7, false);
    EXPECT_EQ(s, u"sieben");
    table.Lookup(s, 8, false);
    EXPECT_EQ(s, u"eight");

    EXPECT_FALSE(table.LoadFile("cliloc.fra"));
    EXPECT_EQ(GetLastReportText(), "Couldn't open file (cliloc.fra)!");
}

}
