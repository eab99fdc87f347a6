// The obscenity filter: masking by each character's own code, case, word boundaries left alone,
// words that mask to themselves, and the two passes of the UTF-16 speech form.

#include <gtest/gtest.h>

#include "app/word_lists.h"
#include "comms/obscene_filter.h"

namespace {

class ObsceneFilterTest : public ::testing::Test {
protected:
    void SetUp() override { ParseObsceneWordList({}); }
    void TearDown() override { ParseObsceneWordList({}); }
};

TEST_F(ObsceneFilterTest, MasksListedWordsWhateverTheirCase)
{
    AddObsceneWord(u"ab");
    AddObsceneWord(u"@");
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    // A is 65 (65 mod 7 = 2: '#'), B 66 ('$'), a 97 ('*'), b 98 ('!'); '@' (64) masks to itself.
    const Case cases[] = {
        { u"xABy", u"x#$y" },
        { u"aB ab", u"*$ *!" },
        { u"a b", u"a b" },
        { u"abab", u"*!*!" },
        { u"@a@", u"@a@" },
        { u"", u"" },
    };
    for (const Case& c : cases) {
        std::u16string text = c.in;
        FilterObsceneWords(text.data());
        EXPECT_EQ(text, c.out);
        std::string narrow(c.in.begin(), c.in.end());
        FilterObsceneWordsA(narrow.data());
        EXPECT_EQ(narrow, std::string(c.out.begin(), c.out.end()));
    }
    FilterObsceneWords(nullptr);
    FilterObsceneWordsA(nullptr);
    FilterObscenityInWideText(nullptr);
}

TEST_F(ObsceneFilterTest, AnEmptyListLeavesTextAlone)
{
    std::u16string text = u"anything at all";
    FilterObscenityInWideText(text.data());
    EXPECT_EQ(text, u"anything at all");
}

TEST_F(ObsceneFilterTest, WideSpeechIsFilteredInTwoPasses)
{
    AddObsceneWord(u"ab");
    AddObsceneWord(u"c\u00E9d");
    // Between characters of 128 and above the word is found in the 8-bit copy; a word holding such
    // a character only by the pass over the text itself. High characters outside stay.
    std::u16string text = u"\u4E00ab\u4E00 xc\u00E9d";
    FilterObscenityInWideText(text.data());
    // c 99 -> '@', \u00E9 233 -> '#', d 100 -> '#'.
    EXPECT_EQ(text, u"\u4E00*!\u4E00 x@##");
}

TEST_F(ObsceneFilterTest, LongEightBitTextIsFilteredWhole)
{
    AddObsceneWord(u"ab");
    std::string text(9000, 'x');
    text += "ab";
    FilterObsceneWordsA(text.data());
    EXPECT_EQ(text.size(), 9002u);
    EXPECT_EQ(text.substr(9000), "*!");
}

} // namespace
