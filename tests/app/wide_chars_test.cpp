/*
 * Checks the wide-text helpers against tables of cases, guarded buffers and two references,
 * glibc's iconv and a naive search. Functions that write get buffers filled with a non-zero guard,
 * so a missing terminator or a write past the limit shows in the result. The UTF-8 tests cover two
 * sets of rules: one treats each 16-bit unit alone, the other joins surrogate pairs. Random inputs
 * come from fixed seeds, so a failing round can be repeated. The search tests rely on the folding
 * rules that the folding test pins down.
 */
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <iconv.h>

#include "app/text_utf.h"
#include "app/wide_chars.h"
#include "testkit/textkit/naive_find.h"

namespace {

// Units 0xAAAA mark the part of a buffer a function must not touch.
constexpr char16_t kGuard = 0xAAAA;

// No unit starts as zero, so reading the buffer as a string ends properly only if the tested
// function wrote a terminator.
std::vector<char16_t> Guarded(size_t n) { return std::vector<char16_t>(n, kGuard); }

TEST(WideCharsTest, Compares)
{
    // Results are normalised to -1, 0 or 1, not a difference of units: U+FFFF against U+0001 gives
    // just 1. The folding form leaves U+00C4 and U+00E4 apart.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int exact;
        int noCase;
    };
    // '[' is 0x5B, above 'A' (0x41) but below 'a' (0x61), so these rows hold only if folding goes
    // to lower case.
    const Case cases[] = {
        { u"abc", u"abc", 0, 0 },
        { u"\u00E9", u"z", 1, 1 },
        { u"A", u"a", -1, 0 },
        { u"\u00C4", u"\u00E4", -1, -1 },
        { u"ab", u"abc", -1, -1 },
        { u"abc", u"ab", 1, 1 },
        { u"[", u"a", -1, -1 }, // '[' sits between 'Z' and 'a': folding changes the order of "[" and "A"
        { u"[", u"A", 1, -1 },
        { u"", u"", 0, 0 },
        { u"\uFFFF", u"\u0001", 1, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideCompare(c.a, c.b), c.exact);
        EXPECT_EQ(WideCompareNoCase(c.a, c.b), c.noCase);
    }
    EXPECT_EQ(WideCompareNoCaseN(u"abc", u"xyz", 0), 0);
    EXPECT_EQ(WideCompareNoCaseN(u"ABCx", u"abcy", 3), 0);
    EXPECT_EQ(WideCompareNoCaseN(u"ABCx", u"abcy", 4), -1);
    EXPECT_EQ(WideCompareNoCaseN(u"ab", u"AB", 10), 0);
}

TEST(WideCharsTest, CopiesAndAppends)
{
    // Here the count leaves out the terminator: 3 units are copied, the zero goes to index 3 and
    // index 4 keeps its guard.
    auto buf = Guarded(8);
    WideCopyN(buf.data(), u"abcde", 3);
    EXPECT_EQ(std::u16string(buf.data()), u"abc");
    EXPECT_EQ(buf[4], kGuard);

    // For the append the count is the size of the whole buffer, terminator included. With 4 and
    // "ab" already there, only one more unit and the zero fit.
    buf = Guarded(8);
    WideCopy(buf.data(), u"ab");
    WideAppendN(buf.data(), u"cdefg", 4);
    EXPECT_EQ(std::u16string(buf.data()), u"abc");
    EXPECT_EQ(buf[4], kGuard);

    WideCopy(buf.data(), u"abcdef");
    WideAppendN(buf.data(), u"xyz", 4);
    EXPECT_EQ(std::u16string(buf.data()), u"abc") << "an existing text too long is cut to n - 1 units";

    WideCopy(buf.data(), u"ab");
    WideAppend(buf.data(), u"cd");
    // The byte 0xE9 must widen to U+00E9; where char is signed, a plain conversion would give
    // 0xFFE9.
    WideAppendNarrow(buf.data(), "\xE9");
    EXPECT_EQ(std::u16string(buf.data()), u"abcd\u00E9");

    auto dup = WideDuplicate(u"dup");
    EXPECT_EQ(std::u16string(dup.get()), u"dup");
    EXPECT_EQ(WideDuplicate(nullptr), nullptr);

    buf = Guarded(8);
    WidenCopyN(buf.data(), "\xFF\x80xyz", 2);
    EXPECT_EQ(std::u16string(buf.data()), u"\u00FF\u0080");
    WidenCopyTo(buf.data(), "hi");
    EXPECT_EQ(std::u16string(buf.data()), u"hi");

    char narrow[8];
    // The low byte of each unit is kept, so U+01E9 becomes 0xE9. The expected text is split
    // because "\xE9b" would be read as one longer hex escape.
    NarrowCopy(narrow, u"a\u01E9b");
    EXPECT_STREQ(narrow,
        "a\xE9"
        "b");
    NarrowCopyAscii(narrow, u"a\u00E9b");
    EXPECT_STREQ(narrow, "ab");
    EXPECT_EQ(LowByte(0x1234), 0x34);
}

// The bounded forms never write past the span and always terminate.
TEST(WideCharsTest, BoundedFormsStayInside)
{
    std::vector<char16_t> storage = Guarded(6);
    std::span<char16_t> four(storage.data(), 4);

    EXPECT_TRUE(WideCopyBounded(four, u"abc"));
    EXPECT_EQ(std::u16string(storage.data()), u"abc");
    EXPECT_FALSE(WideCopyBounded(four, u"abcdefgh"));
    EXPECT_EQ(std::u16string(storage.data()), u"abc");
    EXPECT_EQ(storage[4], kGuard);

    WideCopyBounded(four, u"a");
    EXPECT_FALSE(WideAppendBounded(four, u"bcdef"));
    EXPECT_EQ(std::u16string(storage.data()), u"abc");
    EXPECT_FALSE(WideAppendNarrowBounded(four, "x"));
    EXPECT_EQ(std::u16string(storage.data()), u"abc");

    // An unterminated destination is cut to its last unit, not scanned past.
    std::fill_n(storage.begin(), 4, u'z');
    EXPECT_FALSE(WideAppendBounded(four, u"q"));
    EXPECT_EQ(std::u16string(storage.data()), u"zzz");

    EXPECT_FALSE(WidenCopyBounded(four, "\xE9\xE9\xE9\xE9"));
    EXPECT_EQ(std::u16string(storage.data()), u"\u00E9\u00E9\u00E9");
    EXPECT_EQ(storage[4], kGuard);
    EXPECT_FALSE(WideCopyBounded({}, u"a"));

    char bytes[5] = { 'G', 'G', 'G', 'G', 'G' };
    // Three bytes leave room for two characters and a zero. U+0141 is reduced to its low byte
    // 0x41, which is 'A'.
    EXPECT_FALSE(NarrowCopyBounded(std::span<char>(bytes, 3), u"\u0141abc"));
    EXPECT_STREQ(bytes, "Aa");
    EXPECT_EQ(bytes[3], 'G');
    // Dropped units do not count as cut text: only 'a' and 'b' need room, so the answer is true
    // although the source has five units.
    EXPECT_TRUE(NarrowCopyAsciiBounded(std::span<char>(bytes, 3), u"\u00E9a\u00E9b\u00E9"));
    EXPECT_STREQ(bytes, "ab");
}

// Decodes with a limit of n units into a longer buffer, then checks that the end pointer and the
// guard at index n respect the limit. It uses EXPECT because ASSERT needs a function returning
// void.
std::u16string Decode(const char* src, size_t n)
{
    std::vector<char16_t> buf = Guarded(n + 2);
    char16_t* end = Utf8ToWide(buf.data(), src, n);
    EXPECT_LE(end, buf.data() + n);
    EXPECT_EQ(buf[n], kGuard) << "wrote past n units";
    return std::u16string(buf.data());
}

TEST(WideCharsTest, Utf8Decoding)
{
    struct Case {
        const char* bytes;
        size_t n;
        std::u16string expect;
    };
    // n is the room in units, terminator included, so "abcde" with 3 keeps two letters. E2 82 AC
    // gives 0x2000 + 0x80 + 0x2C = U+20AC. A sequence broken off by the terminator is dropped
    // without a replacement. In F0 9F 98 80 z z, the first three bytes become one U+FFFD, 80 takes
    // the first z into a second, and the last z survives.
    const Case cases[] = {
        { "\xC3\xA9", 8, u"\u00E9" },
        { "\xE2\x82\xAC", 8, u"\u20AC" },
        { "\xEF\xBF\xBF", 8, u"\uFFFF" },
        { "\xDF\xBF", 8, u"\u07FF" },
        { "\xE0\xA0\x80", 8, u"\u0800" },
        { "abcde", 3, u"ab" },
        { "abcdefghijklmnopq", 12, u"abcdefghijk" },
        { "a\xE2", 8, u"a" },
        { "a\xE2\x82", 8, u"a" },
        { "a\xC3", 8, u"a" },
        // Malformed forms give U+FFFD and consume as many bytes as their lead byte says.
        { "\xC0\xAFx", 8, u"\uFFFDx" }, // overlong '/'
        { "\xE0\x80\xAFx", 8, u"\uFFFDx" }, // overlong '/' in three bytes
        { "\x80"
          "ab",
            8,
            u"\uFFFD"
            "b" }, // stray continuation takes one more byte
        { "\xC3"
          "ab",
            8,
            u"\uFFFD"
            "b" }, // lead without continuation still takes the next byte
        { "\xF0\x9F\x98\x80zz", 8, u"\uFFFD\uFFFDz" }, // four-byte form read as three bytes, then a stray byte
        { "\xFF\xFF\xFFz", 8, u"\uFFFDz" },
        // Three-byte surrogates are what WideToUtf8 writes for a pair, so they come back as units.
        { "\xED\xA0\xBD", 8, u"\xD83D" },
        { "", 8, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Decode(c.bytes, c.n), c.expect);
    }
}

TEST(WideCharsTest, Utf8DecodingReturnsAndLimits)
{
    char16_t buf[8];
    const char* text = "ab";
    EXPECT_EQ(Utf8ToWide(buf, text, 8), buf + 3) << "just past the stored terminator";
    EXPECT_EQ(Utf8ToWide(buf, "abcde", 3), buf + 3);
    EXPECT_EQ(buf[2], 0);

    buf[0] = u'x';
    EXPECT_EQ(Utf8ToWide(buf, nullptr, 8), buf);
    EXPECT_EQ(buf[0], 0);
    buf[0] = u'x';
    // With no room, not even a terminator may be written, so the 'x' has to survive.
    EXPECT_EQ(Utf8ToWide(buf, "abc", 0), buf);
    EXPECT_EQ(buf[0], u'x');
    EXPECT_EQ(Utf8ToWide(nullptr, "abc", 8), nullptr);

    // The view form stops at the end of the view as at a terminator.
    std::vector<char16_t> out = Guarded(8);
    std::string_view cut("\xE2\x82\xAC\xE2\x82", 5);
    EXPECT_EQ(Utf8ToWideBounded(std::span(out.data(), 6), cut), 2u);
    EXPECT_EQ(std::u16string(out.data()), u"\u20AC");
    EXPECT_EQ(Utf8ToWideBounded(std::span(out.data(), 6), std::string_view("a\0b", 3)), 2u);
    EXPECT_EQ(std::u16string(out.data()), u"a");
    EXPECT_EQ(out[6], kGuard);
}

TEST(WideCharsTest, Utf8Encoding)
{
    struct Case {
        std::u16string text;
        size_t n;
        std::string bytes;
        size_t result;
    };
    // One byte beyond the terminator stays free, so a text needs its length plus 2: "abc" is cut
    // with 4 bytes and whole with 5. A character is written whole or not at all, so U+20AC after
    // "a" is left out with 5 bytes and written with 6. The result counts the terminator.
    const Case cases[] = {
        { u"\u007F", 8, "\x7F", 2 },
        { u"\u0080", 8, "\xC2\x80", 3 },
        { u"\u00E9", 8, "\xC3\xA9", 3 },
        { u"\u07FF", 8, "\xDF\xBF", 3 },
        { u"\u0800", 8, "\xE0\xA0\x80", 4 },
        { u"\uFFFF", 8, "\xEF\xBF\xBF", 4 },
        { u"\xD83D\xDE00", 16, "\xED\xA0\xBD\xED\xB8\x80", 7 }, // each surrogate alone
        { u"abc", 4, "ab", 3 },
        { u"abc", 5, "abc", 4 },
        { u"abcdefghij", 8, "abcdef", 7 },
        { u"a\u20AC", 5, "a", 2 },
        { u"a\u20AC", 6, "a\xE2\x82\xAC", 5 },
        { u"abc", 1, "", 1 },
    };
    for (const Case& c : cases) {
        std::string buf(c.n + 4, 'G');
        EXPECT_EQ(WideToUtf8(buf.data(), c.text.c_str(), c.n), c.result);
        EXPECT_EQ(std::string(buf.c_str()), c.bytes);
        EXPECT_EQ(buf[c.n], 'G');
    }
    // A null buffer with size 0 only measures: 1 + 2 + 3 bytes and the terminator give 7. A buffer
    // needs one byte more than that to take the text uncut. A null buffer with another size gives
    // 0.
    EXPECT_EQ(WideToUtf8(nullptr, u"ab", 0), 3u);
    EXPECT_EQ(WideToUtf8(nullptr, u"a\u00E9\u20AC", 0), 7u);
    EXPECT_EQ(WideToUtf8(nullptr, u"ab", 4), 0u);
    char one = 'G';
    EXPECT_EQ(WideToUtf8(&one, nullptr, 1), 0u);
    EXPECT_EQ(one, 0);
}

// The platform forms join and split surrogate pairs and reject what standard UTF-8 rejects.
TEST(WideCharsTest, StandardUtf8AtThePlatformBoundary)
{
    // The pair D83D DE00 is U+1F600 and takes four bytes here, where WideToUtf8 writes six, so the
    // two encoders are not interchangeable.
    EXPECT_EQ(Utf16ToUtf8(u"a\xD83D\xDE00"), "a\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(u"\xD83D"), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("a\xF0\x9F\x98\x80"), u"a\xD83D\xDE00");
    // Only the broken lead byte is replaced and 'a' is kept, whereas Utf8ToWide takes the 'a'
    // along with the lead.
    EXPECT_EQ(Utf8ToUtf16("\xC3"
                          "ab"),
        u"\uFFFD"
        "ab");
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\xBD"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD");
}

// Both directions agree with glibc's iconv on valid text of the Basic Multilingual Plane without surrogates.
TEST(WideCharsTest, Utf8MatchesIconv)
{
    std::mt19937 rng(7);
    std::u16string text;
    // Drawing the encoded length first makes one-, two- and three-byte forms about equally common;
    // a uniform draw over the units would give mostly three-byte ones.
    for (int i = 0; i < 4000; ++i) {
        char16_t u;
        switch (rng() % 3) {
        case 0:
            // Zero is left out because it would end the text early when passed through c_str().
            u = static_cast<char16_t>(1 + rng() % 0x7F);
            break;
        case 1:
            u = static_cast<char16_t>(0x80 + rng() % (0x800 - 0x80));
            break;
        default:
            do
                u = static_cast<char16_t>(0x800 + rng() % (0x10000 - 0x800));
            while (u >= 0xD800 && u <= 0xDFFF);
        }
        text.push_back(u);
    }
    std::string le;
    for (char16_t u : text) {
        le.push_back(static_cast<char>(u & 0xFF));
        le.push_back(static_cast<char>(u >> 8));
    }
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string reference(text.size() * 3, '\0');
    char* in = le.data();
    size_t inLeft = le.size();
    char* out = reference.data();
    size_t outLeft = reference.size();
    ASSERT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    reference.resize(reference.size() - outLeft);

    // The 2 extra bytes are the terminator and the byte WideToUtf8 leaves free; with only 1 the
    // last character would be lost.
    std::string mine(reference.size() + 2, '\0');
    EXPECT_EQ(WideToUtf8(mine.data(), text.c_str(), mine.size()), reference.size() + 1);
    EXPECT_EQ(std::string(mine.c_str()), reference);

    std::u16string back(text.size() + 1, u'\0');
    char16_t* end = Utf8ToWide(back.data(), reference.c_str(), back.size());
    EXPECT_EQ(end, back.data() + text.size() + 1);
    EXPECT_EQ(std::u16string(back.c_str()), text);
}

TEST(WideCharsTest, Integers)
{
    struct Case {
        const char16_t* text;
        int32_t value;
        int32_t hex;
    };
    // Signs count even among the digits: a minus flips the sign and a plus does nothing, so "--5"
    // is 5 and "1-2" is -12. Another unit that is no digit of the base, such as a leading space,
    // ends the number. Overflow wraps to 32 bits: 4294967297 is 2^32 + 1 and gives 1.
    const Case cases[] = {
        { u"12x", 12, 0x12 },
        { u"--5", 5, 5 },
        { u"1-2", -12, -0x12 },
        { u"-7", -7, -7 },
        { u"+8", 8, 8 },
        { u"+-+9", -9, -9 },
        { u"", 0, 0 },
        { u"x12", 0, 0 },
        { u" 12", 0, 0 },
        { u"2147483647", INT_MAX, 0x47483647 },
        { u"-2147483648", INT_MIN, static_cast<int32_t>(0u - 0x47483648u) },
        { u"4294967297", 1, static_cast<int32_t>(0x94967297u) },
        { u"fF", 0, 0xFF },
        { u"7fffffff", 7, INT_MAX },
        { u"80000000", 80000000, INT_MIN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(WideToInt(c.text), c.value);
        EXPECT_EQ(WideHexToInt(c.text), c.hex);
    }
    EXPECT_EQ(WideToInt(nullptr), 0);
    EXPECT_EQ(WideHexToInt(nullptr), 0);

    struct Format {
        int32_t value;
        int base;
        const char16_t* text;
    };
    // Negative values are a minus and the magnitude in base 16 too. The magnitude of INT_MIN does
    // not fit in int32_t, so negating the value in that type would overflow.
    const Format formats[] = {
        { 0, 10, u"0" }, { 9, 10, u"9" }, { 10, 10, u"10" }, { -1, 10, u"-1" }, { 1000000000, 10, u"1000000000" },
        { INT_MIN, 10, u"-2147483648" }, { INT_MAX, 10, u"2147483647" }, { 255, 16, u"ff" },
        { INT_MIN, 16, u"-80000000" }, { 35, 36, u"z" }, { INT_MAX, 36, u"zik0zj" },
        { 42, 2, u"42" }, // a base below 10 is taken as 10
    };
    for (const Format& f : formats) {
        std::vector<char16_t> buf = Guarded(kIntToWideUnits + 1);
        IntToWide(f.value, buf.data(), f.base);
        EXPECT_EQ(std::u16string(buf.data()), f.text);
        EXPECT_EQ(buf[kIntToWideUnits], kGuard);
    }
}

TEST(WideCharsTest, Folding)
{
    // Every accent pair, folded through both steps.
    const std::pair<char16_t, char16_t> accents[] = { { 0x80, 0xE7 }, { 0x81, 0xFC }, { 0x82, 0xE9 }, { 0x83, 0xE3 },
        { 0x84, 0xE4 }, { 0x85, 0xE0 }, { 0x87, 0xE7 }, { 0x88, 0xEA }, { 0x89, 0xEB }, { 0x8A, 0xE8 }, { 0x8B, 0xEF },
        { 0x8C, 0xEE }, { 0x8E, 0xE4 }, { 0x90, 0xEB }, { 0x93, 0xF4 }, { 0x94, 0xF6 }, { 0x96, 0xFB }, { 0x97, 0xF9 },
        { 0x99, 0xF6 }, { 0x9A, 0xFC } };
    for (auto [from, to] : accents)
        EXPECT_EQ(WideToLower(from), to) << std::hex << int(from);
    // These values sit at the edges of the folded ranges. 0xC0 and 0xDD grow by 0x20, as does 0xD7
    // between them, while 0xDE stays. In the rows from 0x100 to 0x177 the even codes move up by
    // one; from 0x179 to 0x17E the odd ones do.
    const std::pair<char16_t, char16_t> others[] = { { u'A', u'a' }, { u'Z', u'z' }, { u'a', u'a' }, { u'@', u'@' },
        { u'[', u'[' }, { 0x86, 0x86 }, { 0x8D, 0x8D }, { 0x9F, 0x9F }, { 0xC0, 0xE0 }, { 0xD7, 0xF7 }, { 0xDD, 0xFD },
        { 0xDE, 0xDE }, { 0xDF, 0xDF }, { 0x100, 0x101 }, { 0x101, 0x101 }, { 0x176, 0x177 }, { 0x177, 0x177 },
        { 0x178, 0x178 }, { 0x179, 0x17A }, { 0x17A, 0x17A }, { 0x17D, 0x17E }, { 0x17E, 0x17E }, { 0x139, 0x139 },
        { 0x13A, 0x13B }, { 0x391, 0x391 } };
    for (auto [from, to] : others)
        EXPECT_EQ(WideToLower(from), to) << std::hex << int(from);

    EXPECT_EQ(WideToUpperAscii(u'a'), u'A');
    EXPECT_EQ(WideToUpperAscii(u'\u00E9'), u'\u00E9');
    EXPECT_TRUE(IsWideSpace(u' '));
    EXPECT_FALSE(IsWideSpace(u'\t'));
    EXPECT_FALSE(IsWideSpace(0x3000));
    EXPECT_TRUE(IsWideDigit(u'0'));
    EXPECT_FALSE(IsWideDigit(0xFF10));
}

using textkit::NaiveFind;

TEST(WideCharsTest, WideSearch)
{
    struct Case {
        std::u16string pattern;
        std::u16string text;
        int expect;
    };
    // U+00C9 and 0x82 both fold to 0xE9 and match; 0x90 folds to 0xEB and does not. The repetitive
    // patterns need a correct shift after a partial match: "abab" in "abacababab" fails at the c
    // and must still be found at 4, not at 6.
    const Case cases[] = {
        { u"SWORD", u"a sword here", 2 },
        { u"\u00C9", u"caf\u00E9", 3 },
        { u"\u00C9", u"caf\u0082", 3 },
        { u"\u00C9", u"caf\u0090", -1 },
        { u"baaa", u"abaaaab", 1 },
        { u"", u"", 0 },
        { u"", u"abc", 0 },
        { u"abcd", u"abc", -1 },
        { u"abc", u"", -1 },
        { u"abc", u"abc", 0 },
        { u"c", u"abc", 2 },
        { u"aab", u"aaaaaaab", 5 },
        { u"abab", u"abacababab", 4 },
        { u"ABCDABD", u"abc abcdab abcdabcdabde", 15 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideFindNoCase(c.pattern.c_str(), c.text.c_str()), c.expect);
    EXPECT_EQ(WideFindNoCase(nullptr, u"abc"), 0);
    EXPECT_EQ(WideFindNoCase(u"a", nullptr), -1);
}

TEST(WideCharsTest, SearchPatternLimits)
{
    // Every unit here folds to the pattern's letter, so the -1 for a pattern one unit too long
    // comes from the length check, as long as kMaxSearchPattern stays below 500. Not found gives
    // -1 as well.
    std::u16string text(500, u'a');
    std::u16string longest(kMaxSearchPattern, u'A');
    EXPECT_EQ(WideFindNoCase(longest.c_str(), text.c_str()), 0);
    std::u16string tooLong(kMaxSearchPattern + 1, u'a');
    EXPECT_EQ(WideFindNoCase(tooLong.c_str(), text.c_str()), -1) << "refused, not overflowed";
    EXPECT_EQ(NarrowFindNoCase(std::string(kMaxSearchPattern + 1, 'a').c_str(), std::string(500, 'a').c_str()), -1);

    // A long, repeated pattern found only at the very end of a repeated text.
    std::u16string pattern = std::u16string(kMaxSearchPattern - 1, u'a') + u"B";
    std::u16string haystack = std::u16string(2000, u'A') + u"b";
    EXPECT_EQ(WideFindNoCase(pattern.c_str(), haystack.c_str()), static_cast<int>(haystack.size() - pattern.size()));
    // The only b in the text is its last unit, so nothing is left for the rest of this pattern to
    // match.
    pattern = u"B" + std::u16string(kMaxSearchPattern - 1, u'a');
    EXPECT_EQ(WideFindNoCase(pattern.c_str(), haystack.c_str()), -1);
}

// Random texts over tiny alphabets make many partial matches and periodic patterns, where the shift rules go wrong
// first; every call also checks that the shared table was left clean by the call before it.
TEST(WideCharsTest, SearchesAgreeWithANaiveSearch)
{
    std::mt19937 rng(99);
    const char16_t wideAlphabet[] = { u'a', u'A', u'b', 0x82, 0xC9, 0x90, 0x17B, 0x17C };
    auto wideFold = [](char16_t u) { return WideToLower(u); };
    auto narrowFold = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    for (int round = 0; round < 3000; ++round) {
        // A round uses the first 2 to 8 letters. With 2, they are 'a' and 'A', which fold to one
        // letter and give the most repetitive texts.
        size_t alphabet = 2 + rng() % 7;
        std::u16string pattern, text;
        size_t m = 1 + rng() % (round % 10 == 0 ? kMaxSearchPattern : 8);
        size_t n = rng() % 200;
        for (size_t i = 0; i < m; ++i)
            pattern.push_back(wideAlphabet[rng() % alphabet]);
        for (size_t i = 0; i < n; ++i)
            text.push_back(wideAlphabet[rng() % alphabet]);
        // Planting the pattern makes matches of long patterns common. The n > m test keeps the
        // modulo from being zero, and a start below n - m means m units are replaced without
        // changing the text's length.
        if (n > m && rng() % 2)
            text.replace(rng() % (n - m), m, pattern);
        // The reference folds with WideToLower itself, so this checks the search and not the
        // folding.
        ASSERT_EQ(WideFindNoCase(pattern.c_str(), text.c_str()), NaiveFind(pattern, text, wideFold))
            << "round " << round;

        std::string np, nt;
        // Equal units map to equal letters, for example 'a' (97) to index 1, so a planted pattern
        // is also present in the narrow text.
        for (char16_t u : pattern)
            np.push_back("aAbBcC"[u % 6]);
        for (char16_t u : text)
            nt.push_back("aAbBcC"[u % 6]);
        ASSERT_EQ(NarrowFindNoCase(np.c_str(), nt.c_str()), NaiveFind(np, nt, narrowFold)) << "round " << round;
    }
}

TEST(WideCharsTest, NarrowSearch)
{
    EXPECT_EQ(NarrowFindNoCase("", "abc"), 0);
    EXPECT_EQ(NarrowFindNoCase("abcd", "abc"), -1);
    EXPECT_EQ(NarrowFindNoCase("LORD", "Overlord"), 4);
    EXPECT_EQ(NarrowFindNoCase("\xC9", "\xE9"), -1) << "only ASCII letters fold";
    EXPECT_EQ(NarrowFindNoCase("\xE9", "caf\xE9"), 3);
}

TEST(WideCharsTest, LineBreaks)
{
    const char16_t ideograph = 0x4E00;
    const char16_t hangul = 0xAC00;
    struct Case {
        char16_t before;
        char16_t after;
        bool allowed;
    };
    // A break needs a space before it, or an ideograph or Hangul syllable on either side. An
    // opening bracket before it or a closing mark after it forbids the break, but a space before
    // wins even over 0x3002. A zero neighbour neither allows nor forbids: the ideograph beside it
    // decides.
    const Case cases[] = {
        { u'a', u'b', false },
        { u'a', ideograph, true },
        { ideograph, u'a', true },
        { ideograph, ideograph, true },
        { hangul, 0xD7A3, true },
        { 0xD7A4, u'a', false },
        { 0xF900, 0xFAFF, true },
        { 0x2FFF, u'a', false },
        { 0x300C, ideograph, false }, // opening bracket may not end a line
        { ideograph, 0x3002, false }, // full stop may not begin a line
        { ideograph, 0x3001, false },
        { u'(', ideograph, false },
        { ideograph, u')', false },
        { ideograph, u'(', true },
        { 0x3002, ideograph, true },
        { u' ', u'a', true },
        { u' ', 0x3002, true },
        { ideograph, 0, true },
        { 0, ideograph, true },
        { u'a', 0, false },
        { 0xFF08, ideograph, false },
        { ideograph, 0xFFE0, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLineBreakAllowed(c.before, c.after), c.allowed) << std::hex << int(c.before) << " " << int(c.after);
}

} // namespace
