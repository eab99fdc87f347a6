/*
 * Checks an owning wide string and its narrow counterpart, down to the exact capacities they reach
 * as they grow. A wide string has two empty states, one with a buffer holding just the terminator
 * and one with no buffer, and the tests take both through copying, growing and comparing. Several
 * operations get the string's own text as argument, because growing or writing can then destroy
 * the source. Concatenation returns one shared string, so its result lasts only until the next
 * such call.
 */
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "app/narrow_string.h"
#include "app/wide_string.h"

namespace {

// A string without a buffer becomes "<null>", which keeps it apart from an empty text and avoids
// building a std::u16string from a null pointer.
std::u16string Text(const CWideString& s) { return s.GetBuffer() ? std::u16string(s.GetBuffer()) : u"<null>"; }

TEST(WideStringTest, ConstructionStates)
{
    CWideString empty;
    ASSERT_NE(empty.GetBuffer(), nullptr);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Capacity(), 1);
    EXPECT_EQ(empty.GrowStep(), 1);

    CWideString fromNull = CWideString::FromWide(nullptr);
    EXPECT_EQ(fromNull.GetBuffer(), nullptr);
    EXPECT_TRUE(fromNull.IsEmpty());
    EXPECT_EQ(fromNull.Capacity(), 0);

    CWideString copyOfNull(fromNull);
    EXPECT_EQ(copyOfNull.GetBuffer(), nullptr);

    CWideString narrow = CWideString::FromNarrow("caf\xE9");
    EXPECT_EQ(Text(narrow), u"caf\u00E9");
    EXPECT_EQ(narrow.Capacity(), 5);

    CWideString copy(narrow);
    EXPECT_NE(copy.GetBuffer(), narrow.GetBuffer());
    EXPECT_EQ(Text(copy), Text(narrow));
    EXPECT_EQ(copy.Capacity(), 5);
}

// The capacity after each step of a sequence: the growth rules are exact and callers size texts by them.
TEST(WideStringTest, CapacitiesFollowTheGrowthRules)
{
    CWideString s = CWideString::FromWide(nullptr);
    s.Append(u"a");
    EXPECT_EQ(Text(s), u"a");
    EXPECT_EQ(s.Capacity(), 2);

    // From capacity 1 the grow step of 1 adds one unit per character: "x" needs 2 and "xy" needs
    // 3, each with its terminator.
    CWideString d;
    d.AppendChar(u'x');
    EXPECT_EQ(d.Capacity(), 2);
    d.AppendChar(u'y');
    EXPECT_EQ(d.Capacity(), 3);
    EXPECT_EQ(Text(d), u"xy");
    d.AppendChar(0);
    EXPECT_EQ(Text(d), u"xy");
    EXPECT_EQ(d.Length(), 2);

    d.Append(u"abc");
    EXPECT_EQ(d.Capacity(), 2 + 3 + 1);
    EXPECT_EQ(Text(d), u"xyabc");

    d.Assign(u"ab");
    EXPECT_EQ(d.Capacity(), 6) << "a text that fits is written in place; the buffer never shrinks";
    // The 2 + 2 units and the terminator take 5 of the 6, so the capacity stays.
    d.Append(u"cd");
    EXPECT_EQ(d.Capacity(), 6);
    EXPECT_EQ(Text(d), u"abcd");

    char16_t* before = d.GetBuffer();
    d.Assign(nullptr);
    EXPECT_EQ(d.GetBuffer(), before);
    EXPECT_EQ(d.Capacity(), 6);
    EXPECT_TRUE(d.IsEmpty());

    d.Assign(u"0123456789");
    EXPECT_EQ(d.Capacity(), 11);

    CWideString n = CWideString::FromWide(u"abc");
    const char16_t* buffer = n.GetBuffer();
    EXPECT_EQ(n.Append(u""), buffer);
    EXPECT_EQ(n.Append(nullptr), buffer);
    EXPECT_EQ(Text(n), u"abc");
    EXPECT_EQ(CWideString::FromWide(nullptr).Append(u""), nullptr);
}

TEST(WideStringTest, AppendingItsOwnTextIsSafe)
{
    // The capacity is 3 and the result needs 5, so the buffer must be replaced while the source
    // still points into it. The later append fits in place; there the first copied unit overwrites
    // the source's terminator, so the length must be known before copying.
    CWideString s = CWideString::FromWide(u"ab");
    s.Append(s.GetBuffer());
    EXPECT_EQ(Text(s), u"abab");
    s.Assign(u"x");
    s.Append(s.GetBuffer() + 0);
    EXPECT_EQ(Text(s), u"xx") << "in-place append of its own text";
    s.Assign(s.GetBuffer() + 1);
    EXPECT_EQ(Text(s), u"x");
}

TEST(WideStringTest, AssignAndAppendNumbers)
{
    struct Case {
        int32_t value;
        const char16_t* text;
    };
    for (const Case& c :
        { Case { 0, u"0" }, Case { -7, u"-7" }, Case { INT_MIN, u"-2147483648" }, Case { INT_MAX, u"2147483647" } }) {
        CWideString s;
        EXPECT_EQ(Text(s.AssignInt(c.value)), c.text);
        CWideString t = CWideString::FromWide(u"n=");
        EXPECT_EQ(Text(t.AppendInt(c.value)), std::u16string(u"n=") + c.text);
    }
}

TEST(WideStringTest, PrependMakesRoomForBoth)
{
    CWideString s = CWideString::FromNarrow("world");
    ASSERT_EQ(s.Capacity(), 6);
    // The texts take 5 + 6 units and a terminator, exactly the 12 that the growth rule yields.
    s.Prepend(CWideString::FromWide(u"hello "));
    EXPECT_EQ(Text(s), u"hello world");
    EXPECT_GE(s.Capacity(), 12);
    EXPECT_EQ(s.Capacity(), 6 + 6) << "capacity + the larger of the grow step and the other's length";

    CWideString roomy = CWideString::FromWide(u"ab");
    roomy.Append(u"cdefgh"); // capacity 9
    roomy.Assign(u"z"); // length 1, capacity 9
    roomy.Prepend(CWideString::FromWide(u"xy"));
    EXPECT_EQ(Text(roomy), u"xyz");
    EXPECT_EQ(roomy.Capacity(), 9) << "1 + 2 < 9 keeps the capacity";

    // With no buffer to grow, the new size is the text and its terminator, 3 + 1.
    CWideString none = CWideString::FromWide(nullptr);
    none.Prepend(CWideString::FromWide(u"abc"));
    EXPECT_EQ(Text(none), u"abc");
    EXPECT_EQ(none.Capacity(), 4);

    CWideString self = CWideString::FromWide(u"ab");
    self.Prepend(self);
    EXPECT_EQ(Text(self), u"abab");
}

TEST(WideStringTest, ConcatResultIsSharedAndOverwritten)
{
    CWideString a = CWideString::FromWide(u"foo");
    CWideString b = CWideString::FromWide(nullptr);
    const CWideString* first = a.Concat(u"bar");
    EXPECT_EQ(Text(*first), u"foobar");
    // b is a different object, yet its result lands in the same string and replaces "foobar". A
    // caller who needs a result past the next Concat must copy it first.
    const CWideString* second = b.Concat(u"baz");
    EXPECT_EQ(first, second);
    EXPECT_EQ(Text(*first), u"baz");
    EXPECT_EQ(Text(a), u"foo");

    // Feeding a result back in: its text is kept before the shared string is overwritten.
    const CWideString* again = a.Concat(a.Concat(u"!")->GetBuffer());
    EXPECT_EQ(Text(*again), u"foofoo!");
    const CWideString* onItself = again->Concat(u"?");
    EXPECT_EQ(Text(*onItself), u"foofoo!?");
}

TEST(WideStringTest, AtGivesSharedZeroOutOfRange)
{
    CWideString s = CWideString::FromWide(u"abc");
    EXPECT_EQ(*s.At(2), u'c');
    // Index 3 equals the length, and At gives the shared zero there instead of the string's own
    // terminator, as the same pointer from a null string shows.
    const char16_t* zero = s.At(3);
    EXPECT_EQ(*zero, 0);
    EXPECT_EQ(s.At(1000), zero);
    EXPECT_EQ(s.At(UINT32_MAX), zero);
    EXPECT_EQ(CWideString::FromWide(nullptr).At(0), zero);
}

TEST(WideStringTest, Comparisons)
{
    auto W = [](const char16_t* t) { return CWideString::FromWide(t); };
    EXPECT_TRUE(W(u"Hello World").Equals(W(u"hELLO wORLD")));
    EXPECT_FALSE(W(u"\u00C4").Equals(W(u"\u00E4")));
    EXPECT_TRUE(W(nullptr).Equals(W(u"")));
    EXPECT_TRUE(W(u"a").NotEquals(W(u"ab")));

    // The two calls ask opposite questions: prefix is whether self begins arg, starts whether arg
    // begins self. Case counts, and whole units are compared, so U+01E9 does not match the byte
    // 0xE9 although the low bytes agree.
    struct Case {
        const char16_t* self;
        const char* arg;
        bool prefix;
        int starts;
    };
    const Case cases[] = {
        { u"", "anything", true, 0 },
        { u"", "", true, 1 },
        { u"Speed", "SpeedHack", true, 0 },
        { u"Speed", "Spe", false, 1 },
        { u"Speed", "speed", false, 0 },
        { u"Speed", "Speed", true, 1 },
        { u"\u00E9t\u00E9", "\xE9t\xE9", true, 1 },
        { u"\u01E9", "\xE9", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(W(c.self).IsPrefixOfNarrow(c.arg), c.prefix);
        EXPECT_EQ(W(c.self).StartsWithNarrow(c.arg), c.starts);
    }
    // Unlike an empty text, a string without a buffer begins nothing, not even an empty argument.
    EXPECT_FALSE(W(nullptr).IsPrefixOfNarrow(""));
    EXPECT_EQ(W(nullptr).StartsWithNarrow(""), 0);
}

TEST(WideStringTest, CaseAndWords)
{
    CWideString s = CWideString::FromWide(u"abc \u00E9t\u00E9 XyZ");
    EXPECT_EQ(Text(s.ToUpper()), u"ABC \u00E9T\u00E9 XYZ");
    EXPECT_EQ(Text(s.ToLower()), u"abc \u00E9t\u00E9 xyz");
    // A letter is raised at the start and after a space, hyphen, bracket or line feed.
    CWideString w = CWideString::FromWide(u"old man-at-arms [of the]\nnorth");
    EXPECT_EQ(Text(w.CapitalizeWords()), u"Old Man-At-Arms [Of The]\nNorth");
}

TEST(WideStringTest, TextAfterChar)
{
    CWideString out = CWideString::FromWide(u"stale");
    CWideString::FromWide(u"kind:value:more").GetTextAfterChar(out, u':');
    EXPECT_EQ(Text(out), u"value:more");
    CWideString::FromWide(u"novalue").GetTextAfterChar(out, u':');
    EXPECT_EQ(Text(out), u"");
    CWideString::FromWide(nullptr).GetTextAfterChar(out, u':');
    EXPECT_EQ(Text(out), u"");
    CWideString::FromWide(u"abc").GetTextAfterChar(out, 0);
    EXPECT_EQ(Text(out), u"");
    // The output is the source itself, so the tail has to be taken before the text is replaced.
    CWideString self = CWideString::FromWide(u"a=b");
    self.GetTextAfterChar(self, u'=');
    EXPECT_EQ(Text(self), u"b");
}

TEST(WideStringTest, BracketRanges)
{
    struct Case {
        const char16_t* text;
        int32_t low;
        int32_t high;
    };
    // Units are not checked to be digits; each adds its distance from '0' to ten times the value
    // so far. For "[1a-2]" that is 10 + 49 = 59, and for "[ 1-2]" it is -160 + 1 = -159. Large
    // values wrap to 32 bits, and a missing number gives 0.
    const Case cases[] = {
        { u"Volume [10-250]", 10, 250 },
        { u"no range", 0, 0 },
        { u"[0-0]", 0, 0 },
        { u"[5-]", 5, 0 },
        { u"[7", 7, 0 },
        { u"[12-34", 12, 34 },
        { u"[", 0, 0 },
        { u"[1a-2]", 1 * 10 + ('a' - '0'), 2 },
        { u"[ 1-2]", static_cast<int32_t>(static_cast<uint32_t>(' ' - '0') * 10 + 1), 2 },
        { u"[99999999999-1]", static_cast<int32_t>(99999999999ull & 0xFFFFFFFFu), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        int32_t low = -1, high = -1;
        CWideString::FromWide(c.text).ParseBracketRange(low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
    int32_t low = -1, high = -1;
    CWideString::FromWide(nullptr).ParseBracketRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
}

TEST(WideStringTest, RemoveTrailingChar)
{
    CWideString empty;
    EXPECT_EQ(empty.RemoveTrailingChar(u'\\'), 0);
    EXPECT_EQ(CWideString::FromWide(nullptr).RemoveTrailingChar(u'\\'), 0);
    CWideString path = CWideString::FromWide(u"abc\\");
    EXPECT_EQ(path.RemoveTrailingChar(u'\\'), 1);
    EXPECT_EQ(Text(path), u"abc");
    EXPECT_EQ(path.Length(), 3);
    EXPECT_EQ(path.RemoveTrailingChar(u'\\'), 0);
}

TEST(WideStringTest, MovesLeaveTheEmptyText)
{
    CWideString a = CWideString::FromWide(u"abc");
    CWideString b(std::move(a));
    EXPECT_EQ(Text(b), u"abc");
    EXPECT_TRUE(a.IsEmpty()); // NOLINT(bugprone-use-after-move): a moved-from string is the empty text
    // The moved-from string takes the text back, so it must stay fit for assignment.
    a = std::move(b);
    EXPECT_EQ(Text(a), u"abc");
    CWideString c;
    c = a;
    EXPECT_EQ(Text(c), u"abc");
    EXPECT_NE(c.GetBuffer(), a.GetBuffer());
}

TEST(NarrowStringTest, GrowsBy64)
{
    // Unlike the wide string, a default narrow one has no buffer, and appending an empty text does
    // not create one.
    CNarrowString s;
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Append(""), nullptr);

    // Growing gives the new length plus 64, here 3 + 64 = 67, so the short appends that follow
    // leave the capacity alone.
    s.Append("abc");
    EXPECT_STREQ(s.GetBuffer(), "abc");
    EXPECT_EQ(s.Capacity(), 3 + 64);
    s.AppendInt(-42).AppendText("!");
    EXPECT_STREQ(s.GetBuffer(), "abc-42!");
    EXPECT_EQ(s.Capacity(), 67);
    s.AppendInt(INT_MIN);
    EXPECT_STREQ(s.GetBuffer(), "abc-42!-2147483648");

    CNarrowString t = CNarrowString::FromText("hi");
    EXPECT_EQ(t.Capacity(), 66);
    t.Assign(nullptr);
    EXPECT_EQ(t.Length(), 0);
    EXPECT_EQ(t.Capacity(), 66);
    std::string big(100, 'x');
    t.Assign(big.c_str());
    EXPECT_EQ(t.Capacity(), 164);
    EXPECT_EQ(t.Length(), 100);
    // The 200 characters exceed the capacity of 164, so the buffer grows to 200 + 64 while the
    // argument still points into the old one.
    t.Append(t.GetBuffer());
    EXPECT_EQ(t.Length(), 200);
    EXPECT_EQ(t.Capacity(), 264);

    EXPECT_EQ(CNarrowString::FromText(nullptr).GetBuffer(), nullptr);
    CNarrowString copy(t);
    EXPECT_NE(copy.GetBuffer(), t.GetBuffer());
    EXPECT_EQ(copy.Length(), 200);
}

} // namespace
