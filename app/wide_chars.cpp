/*
 * Copies, compares, converts, searches and parses zero-terminated 16-bit and byte texts, and
 * decides where lines may break. The unbounded copies rely on the caller for room, while the span
 * forms cut the text to fit, terminate it and report the cut. UTF-8 comes in two families: the
 * buffer forms treat each 16-bit unit alone, so a surrogate takes three bytes, while the Standard
 * forms join surrogate pairs into four-byte sequences. Both searches share one template and fold
 * case through the function they pass in; their only lasting state is a per-thread table that has
 * to be all zero between calls.
 */
#include "app/wide_chars.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char16_t kReplacementUnit = 0xFFFD;

template <typename Unit> size_t TextLength(const Unit* text)
{
    if (!text)
        return 0;
    const Unit* p = text;
    while (*p)
        ++p;
    return static_cast<size_t>(p - text);
}

// Copies units of src (converted by conv) into dst[at..] while keeping room for the terminator; returns false when
// src did not fit. dst must not be empty.
template <typename Out, typename In, typename Conv>
bool BoundedCopyAt(std::span<Out> dst, size_t at, const In* src, Conv conv)
{
    size_t w = at;
    bool whole = true;
    if (src) {
        for (; *src; ++src) {
            auto unit = conv(*src);
            // A unit the converter refuses is skipped before the room check, so dropped units at
            // the end of src never count as a cut.
            if (!unit.first)
                continue;
            // One place is held back for the terminator: three units of room and "abc" store "ab"
            // and return false.
            if (w + 1 >= dst.size()) {
                whole = false;
                break;
            }
            dst[w++] = unit.second;
        }
    }
    dst[w] = 0;
    return whole;
}

// Position of the terminator inside dst, or dst.size() - 1 (cutting the text there) when it has none.
template <typename Out> size_t BoundedEnd(std::span<Out> dst)
{
    // Looking one unit ahead keeps i inside dst even without a terminator: four filled units give
    // 3, and the append then writes its zero over the last one.
    size_t i = 0;
    while (i + 1 < dst.size() && dst[i])
        ++i;
    return i;
}

// Each converter returns whether to keep the unit, and the unit in the target width.
auto WideToWide = [](char16_t u) { return std::pair<bool, char16_t>(true, u); };
// Going through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
auto WidenByte = [](char b) { return std::pair<bool, char16_t>(true, static_cast<unsigned char>(b)); };
// The high byte is lost, so 0x0141 becomes 0x41.
auto LowByteOf = [](char16_t u) { return std::pair<bool, char>(true, static_cast<char>(u & 0xFF)); };
auto AsciiOnly = [](char16_t u) { return std::pair<bool, char>(u < 0x80, static_cast<char>(u)); };

// Orders by unit value, not by any language's rules, and returns -1, 0 or 1. Null compares as an
// empty text, and n of 0 makes any two texts equal.
int CompareFolded(const char16_t* a, const char16_t* b, size_t n, bool fold)
{
    static const char16_t empty = 0;
    if (!a)
        a = &empty;
    if (!b)
        b = &empty;
    for (size_t i = 0; i < n; ++i) {
        char16_t x = fold ? WideToLowerAscii(a[i]) : a[i];
        char16_t y = fold ? WideToLowerAscii(b[i]) : b[i];
        if (x != y)
            return x < y ? -1 : 1;
        // The units are equal here, so a zero means both texts ended. This stop is what lets
        // callers pass SIZE_MAX as the limit.
        if (x == 0)
            return 0;
    }
    return 0;
}

// Size of a unit's own UTF-8 form (a surrogate is encoded alone, as three bytes).
inline size_t Utf8Size(uint32_t u) { return u < 0x80 ? 1 : u < 0x800 ? 2 : 3; }

// The caller provides the room, up to four bytes, and gets back the end of what was written; no
// terminator is added. Example: 0x20AC gives 0xE2 0x82 0xAC. Only WideToUtf8Standard reaches the
// four-byte branch, because WideToUtf8 passes single 16-bit units.
inline char* PutUtf8(char* out, uint32_t u)
{
    if (u < 0x80) {
        *out++ = static_cast<char>(u);
    } else if (u < 0x800) {
        *out++ = static_cast<char>(0xC0 | (u >> 6));
        *out++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (u >> 12));
        *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (u >> 18));
        *out++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

// Encodes count units into out, which has room for three bytes a unit; returns the end of what was written.
char* EncodeUnchecked(char* out, const char16_t* src, size_t count)
{
    size_t i = 0;
    while (i < count) {
        // ASCII runs (most speech and string files) go four units at a time.
        while (count - i >= 4) {
            uint64_t word;
            std::memcpy(&word, src + i, 8);
            // The mask has 0xFF80 for each of the four units, so a single unit of 0x80 or above
            // sends the group to the one-unit path below.
            if (word & 0xFF80FF80FF80FF80ull)
                break;
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<char>(src[i + k]);
            out += 4;
            i += 4;
        }
        // The fast run may have used up the last units; without this test the next read would go
        // past count.
        if (i == count)
            break;
        uint32_t u = src[i++];
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (u < 0x800) {
            out[0] = static_cast<char>(0xC0 | (u >> 6));
            out[1] = static_cast<char>(0x80 | (u & 0x3F));
            out += 2;
        } else {
            out[0] = static_cast<char>(0xE0 | (u >> 12));
            out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (u & 0x3F));
            out += 3;
        }
    }
    return out;
}

// The decoder behind both Utf8ToWide forms. [p, end) holds no zero byte; reaching end is reaching the terminator.
size_t DecodeUtf8(char16_t* dst, size_t n, const uint8_t* p, const uint8_t* end)
{
    // Returns the number of units stored, counting the terminator. With n of 8, "ab" returns 3;
    // with n of 4, "abcd" fills the buffer, has its last unit replaced by zero and returns 4.
    size_t out = 0;
    while (out < n) {
        // Most text (string files, speech) is ASCII: take it eight bytes at a time.
        while (n - out >= 8 && end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // A set top bit in any of the eight bytes means a multi-byte sequence, which the code
            // below takes one at a time.
            if (word & 0x8080808080808080ull)
                break;
            for (int k = 0; k < 8; ++k)
                dst[out + k] = p[k];
            out += 8;
            p += 8;
        }
        if (out >= n)
            break;
        if (p == end) {
            dst[out++] = 0;
            break;
        }
        uint32_t lead = *p++;
        if (lead < 0x80) {
            dst[out++] = static_cast<char16_t>(lead);
        } else if (lead < 0xE0) {
            // A sequence cut off by the end of the text ends the output there, with no replacement
            // unit.
            if (p == end) {
                dst[out++] = 0;
                break;
            }
            // The second byte is consumed whether or not it fits. 0xC3 0xA9 gives 0xE9, while 0xC3
            // 0x41 gives one U+FFFD for both bytes.
            uint32_t c1 = *p++;
            // 0xC0 and 0xC1 only make overlong forms; 0x80 to 0xBF are stray continuation bytes.
            bool valid = lead >= 0xC2 && (c1 & 0xC0) == 0x80;
            dst[out++] = valid ? static_cast<char16_t>(((lead & 0x1F) << 6) | (c1 & 0x3F)) : kReplacementUnit;
        } else {
            if (end - p < 2) {
                dst[out++] = 0;
                break;
            }
            uint32_t c1 = p[0];
            uint32_t c2 = p[1];
            p += 2;
            uint32_t unit = ((lead & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
            // Leads from 0xF0 up are refused, since their characters do not fit one unit, and the
            // 0x800 floor refuses overlong forms. Surrogate values pass, which lets text written
            // by WideToUtf8 come back unchanged.
            bool valid = lead < 0xF0 && (c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80 && unit >= 0x800;
            dst[out++] = valid ? static_cast<char16_t>(unit) : kReplacementUnit;
        }
    }
    // Cuts the text when the loop filled the buffer. The last unit is written for short texts too,
    // so dst must really have n units.
    if (n > 0)
        dst[n - 1] = 0;
    return out;
}

// Boyer-Moore with the bad-character and the strong good-suffix rule over folded units.
// lastPos is a per-thread table of (last position in the pattern + 1) per folded unit, 0 for units not in the
// pattern. It is all zero between calls: a call clears only the entries it set, instead of resetting the whole
// table, which keeps a call's cost in proportion to its texts.
template <typename Unit, typename Fold>
int FindNoCase(const Unit* pattern, const Unit* text, uint8_t* lastPos, Fold fold)
{
    static const Unit empty = 0;
    if (!pattern)
        pattern = &empty;
    if (!text)
        text = &empty;
    size_t m = 0;
    // Counting stops one past the limit, so an overlong pattern is noticed without scanning all of
    // it.
    while (m <= kMaxSearchPattern && pattern[m])
        ++m;
    // An empty or null pattern matches at index 0, even in an empty text. This and the other early
    // returns come before lastPos is touched, so the table stays zero.
    if (m == 0)
        return 0;
    if (m > kMaxSearchPattern)
        return -1;
    size_t n = TextLength(text);
    if (n < m)
        return -1;

    std::array<uint32_t, kMaxSearchPattern> folded;
    for (size_t i = 0; i < m; ++i) {
        folded[i] = fold(pattern[i]);
        // Later positions overwrite earlier ones: "abab" leaves 3 for a and 4 for b. An entry is
        // one byte, so kMaxSearchPattern must not exceed 255.
        lastPos[folded[i]] = static_cast<uint8_t>(i + 1);
    }

    // suffix[s]: units that match between the pattern's end and the pattern shifted by s.
    std::array<size_t, kMaxSearchPattern> suffix {};
    // Example with "abab": shift 1 matches 0 units, shift 2 matches 2 and shift 3 matches 0.
    for (size_t s = 1; s < m; ++s) {
        size_t t = 0;
        while (t + s <= m - 1 && folded[m - 1 - t] == folded[m - 1 - t - s])
            ++t;
        suffix[s] = t;
    }
    // good[l]: the smallest safe shift after l matched units. Going from the largest shift down lets the smaller
    // shift win for every l.
    std::array<size_t, kMaxSearchPattern> good;
    // A shift by the whole pattern is the fallback. For "abab" the loop below ends with good = 1,
    // 4, 2, 2 for 0 to 3 matched units.
    std::fill_n(good.begin(), m, m);
    for (size_t s = m - 1; s >= 1; --s) {
        size_t l = suffix[s];
        // The whole overlap of pattern and shifted pattern agrees, so this shift suits every match
        // length from m - s up. Otherwise it suits only a match of exactly l units, where it
        // brings a different unit to the place that failed.
        if (l == m - s) {
            for (size_t k = m - s; k < m; ++k)
                good[k] = s;
        } else {
            good[l] = s;
        }
    }

    int result = -1;
    size_t index = m - 1;
    // index is the text position under the pattern's last unit; units are compared from there
    // backwards.
    while (index < n) {
        size_t l = 0;
        while (l < m && folded[m - 1 - l] == fold(text[index - l]))
            ++l;
        if (l == m) {
            result = static_cast<int>(index - m + 1);
            break;
        }
        uint32_t u = fold(text[index - l]);
        // Lines the text's unit up with its last place in the pattern, and is negative when that
        // place lies right of the mismatch, hence the signed type. In "abab", after one match and
        // then a b in the text, it is 4 - 4 - 1 = -1 and good[1] = 4 wins. Entries of good are at
        // least 1, so the search always advances.
        ptrdiff_t bad = static_cast<ptrdiff_t>(lastPos[u] ? m - lastPos[u] : m) - static_cast<ptrdiff_t>(l);
        index += std::max<ptrdiff_t>(static_cast<ptrdiff_t>(good[l]), bad);
    }

    // A match breaks out of the loop instead of returning, so this clearing still runs.
    for (size_t i = 0; i < m; ++i)
        lastPos[folded[i]] = 0;
    return result;
}

bool IsCjkUnit(char16_t u)
{
    // The full-width forms from 0xFF00 up lie outside these ranges, so beside a Latin letter they
    // do not open a break.
    return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF);
}

// Units that must not end a line, such as opening brackets and currency signs. IsLineBreakAllowed
// uses a binary search, so a new entry has to go in by value.
constexpr std::array<char16_t, 22> kNoLineEnd = { 0x0022, 0x0024, 0x0027, 0x0028, 0x005B, 0x005C, 0x007B, 0x00A3,
    0x00A5, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFF62, 0xFFE1, 0xFFE5 };

// Units that must not begin a line, such as closing brackets, full stops and iteration marks; also
// kept in ascending order.
constexpr std::array<char16_t, 51> kNoLineStart
    = { 0x0021, 0x0022, 0x0025, 0x0027, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00A2, 0x00B0,
          0x2030, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015,
          0x309B, 0x309C, 0x309D, 0x309E, 0x30FB, 0x30FD, 0x30FE, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A,
          0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF9E, 0xFF9F, 0xFFE0 };

// Entries out of order would make the binary search miss units, so the build stops instead.
static_assert(std::is_sorted(kNoLineEnd.begin(), kNoLineEnd.end()));
static_assert(std::is_sorted(kNoLineStart.begin(), kNoLineStart.end()));

// The accent pairs of the DOS code page characters that arrive as units 0x80 to 0x9F.
constexpr std::array<std::pair<char16_t, char16_t>, 20> kAccentPairs = { {
    { 0x0080, 0x00C7 },
    { 0x0081, 0x00FC },
    { 0x0082, 0x00E9 },
    { 0x0083, 0x00E3 },
    { 0x0084, 0x00E4 },
    { 0x0085, 0x00E0 },
    { 0x0087, 0x00E7 },
    { 0x0088, 0x00EA },
    { 0x0089, 0x00EB },
    { 0x008A, 0x00E8 },
    { 0x008B, 0x00EF },
    { 0x008C, 0x00EE },
    { 0x008E, 0x00C4 },
    { 0x0090, 0x00EB },
    { 0x0093, 0x00F4 },
    { 0x0094, 0x00F6 },
    { 0x0096, 0x00FB },
    { 0x0097, 0x00F9 },
    { 0x0099, 0x00D6 },
    { 0x009A, 0x00DC },
} };

// Units without a pair map to themselves, such as 0x86. The table is built at compile time, so a
// pair starting outside 0x80 to 0x9F fails the build.
constexpr std::array<char16_t, 32> MakeAccentMap()
{
    std::array<char16_t, 32> map {};
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<char16_t>(0x80 + i);
    for (auto [from, to] : kAccentPairs)
        map[from - 0x80] = to;
    return map;
}
constexpr std::array<char16_t, 32> kAccentMap = MakeAccentMap();

} // namespace

size_t WideLength(const char16_t* text) { return TextLength(text); }

void WideCopy(char16_t* dst, const char16_t* src)
{
    // The length is taken before anything is written, and memmove allows the two texts to overlap.
    // A null src leaves dst empty; dst needs room for n + 1 units.
    size_t n = TextLength(src);
    if (n)
        std::memmove(dst, src, n * sizeof(char16_t));
    dst[n] = 0;
}

// n counts units without the terminator, so dst needs n + 1: with n of 3, "abcd" writes a, b, c
// and a zero. If either pointer is null, dst is left as it was.
void WideCopyN(char16_t* dst, const char16_t* src, size_t n)
{
    if (!dst || !src)
        return;
    size_t i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

// The caller owns the copy. Null gives null, not an empty text.
std::unique_ptr<char16_t[]> WideDuplicate(const char16_t* text)
{
    if (!text)
        return nullptr;
    size_t n = TextLength(text);
    auto copy = std::make_unique_for_overwrite<char16_t[]>(n + 1);
    std::memcpy(copy.get(), text, (n + 1) * sizeof(char16_t));
    return copy;
}

void WideAppend(char16_t* dst, const char16_t* src) { WideCopy(dst + TextLength(dst), src); }

// Here n is the whole size of dst, terminator included, unlike in WideCopyN. With n of 5, "ab"
// plus "cdef" gives "abcd". A dst with no zero in its first n - 1 units is cut there.
void WideAppendN(char16_t* dst, const char16_t* src, size_t n)
{
    if (!dst || n == 0)
        return;
    size_t at = 0;
    while (at < n - 1 && dst[at])
        ++at;
    if (src) {
        for (; at < n - 1 && *src; ++src)
            dst[at++] = *src;
    }
    dst[at] = 0;
}

int WideCompare(const char16_t* a, const char16_t* b) { return CompareFolded(a, b, SIZE_MAX, false); }
int WideCompareNoCase(const char16_t* a, const char16_t* b) { return CompareFolded(a, b, SIZE_MAX, true); }
int WideCompareNoCaseN(const char16_t* a, const char16_t* b, size_t n) { return CompareFolded(a, b, n, true); }

void WidenCopy(char16_t* dst, const char* src)
{
    size_t i = 0;
    if (src) {
        for (; src[i]; ++i)
            dst[i] = static_cast<unsigned char>(src[i]);
    }
    dst[i] = 0;
}

void WidenCopyTo(char16_t* dst, const char* src) { WidenCopy(dst, src); }

// Like WideCopyN, this may write n + 1 units and does nothing when either pointer is null.
void WidenCopyN(char16_t* dst, const char* src, size_t n)
{
    if (!dst || !src)
        return;
    size_t i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = static_cast<unsigned char>(src[i]);
    dst[i] = 0;
}

void WideAppendNarrow(char16_t* dst, const char* src) { WidenCopy(dst + TextLength(dst), src); }

void NarrowCopy(char* dst, const char16_t* src)
{
    size_t i = 0;
    if (src) {
        for (; src[i]; ++i)
            dst[i] = static_cast<char>(src[i] & 0xFF);
    }
    dst[i] = 0;
}

// Units from 0x80 up are left out, not replaced, so the result can be shorter than src.
void NarrowCopyAscii(char* dst, const char16_t* src)
{
    size_t w = 0;
    if (src) {
        for (; *src; ++src) {
            if (*src < 0x80)
                dst[w++] = static_cast<char>(*src);
        }
    }
    dst[w] = 0;
}

bool WideCopyBounded(std::span<char16_t> dst, const char16_t* src)
{
    // An empty dst returns false without a write, because BoundedCopyAt needs a place for its
    // terminator.
    return !dst.empty() && BoundedCopyAt(dst, 0, src, WideToWide);
}

bool WideAppendBounded(std::span<char16_t> dst, const char16_t* src)
{
    return !dst.empty() && BoundedCopyAt(dst, BoundedEnd(dst), src, WideToWide);
}

std::u16string WidenBytes(std::string_view text)
{
    // The length comes from the view, so zero bytes inside the text are kept.
    std::u16string out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    return out;
}

bool WidenCopyBounded(std::span<char16_t> dst, const char* src)
{
    return !dst.empty() && BoundedCopyAt(dst, 0, src, WidenByte);
}

bool WideAppendNarrowBounded(std::span<char16_t> dst, const char* src)
{
    return !dst.empty() && BoundedCopyAt(dst, BoundedEnd(dst), src, WidenByte);
}

bool NarrowCopyBounded(std::span<char> dst, const char16_t* src)
{
    return !dst.empty() && BoundedCopyAt(dst, 0, src, LowByteOf);
}

bool NarrowCopyAsciiBounded(std::span<char> dst, const char16_t* src)
{
    return !dst.empty() && BoundedCopyAt(dst, 0, src, AsciiOnly);
}

// Returns the position just past the terminator, not dst: "ab" with n of 8 returns dst + 3. With a
// null argument or n of 0 it returns dst itself, after emptying the buffer if there is one.
char16_t* Utf8ToWide(char16_t* dst, const char* src, size_t n)
{
    if (!dst || !src || n == 0) {
        if (dst && n > 0)
            dst[0] = 0;
        return dst;
    }
    // Every stored unit consumes at most three bytes, so n units never look further than 3n bytes: the decoder
    // never reads past the terminator, nor scans a long text it will not store.
    const auto* p = reinterpret_cast<const uint8_t*>(src);
    // The division guards 3 * n against overflow.
    size_t available = strnlen(src, n > SIZE_MAX / 3 ? SIZE_MAX : 3 * n);
    return dst + DecodeUtf8(dst, n, p, p + available);
}

size_t Utf8ToWideBounded(std::span<char16_t> dst, std::string_view src)
{
    if (dst.empty())
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(src.data());
    // A zero byte inside the view ends the text, since DecodeUtf8 expects none in its range.
    const void* zero = src.empty() ? nullptr : std::memchr(src.data(), 0, src.size());
    const auto* end = zero ? static_cast<const uint8_t*>(zero) : p + src.size();
    return DecodeUtf8(dst.data(), dst.size(), p, end);
}

// With n of 0 nothing is written and the result is the bytes needed, terminator included: a single
// 0x00E9 gives 3. Otherwise the result is the bytes written, again with the terminator. A null src
// returns 0 in both cases.
size_t WideToUtf8(char* dst, const char16_t* src, size_t n)
{
    if (n != 0) {
        if (!dst)
            return 0;
        dst[0] = 0;
    }
    if (!src)
        return 0;
    size_t length = TextLength(src);
    if (n == 0) {
        size_t total = 1;
        for (size_t i = 0; i < length; ++i)
            total += Utf8Size(src[i]);
        return total;
    }
    size_t w = 0;
    size_t i = 0;
    while (i < length) {
        // Once the rest fits even at three bytes a unit (plus the spare bytes), no unit needs its own room check.
        if (n - w >= 3 * (length - i) + 2) {
            w = static_cast<size_t>(EncodeUnchecked(dst + w, src + i, length - i) - dst);
            break;
        }
        uint32_t u = src[i];
        // Asks for the unit, the terminator and one spare byte, and cuts only between whole
        // sequences. With n of 4, "abc" stores a and b, refuses c with 2 bytes left, and returns
        // 3. A caller sizing a buffer has to count the spare byte.
        if (n - w < Utf8Size(u) + 2) {
            dst[w] = 0;
            return w + 1;
        }
        w = static_cast<size_t>(PutUtf8(dst + w, u) - dst);
        ++i;
    }
    dst[w] = 0;
    return w + 1;
}

std::string WideToUtf8Standard(std::u16string_view text)
{
    // Three bytes a unit is enough, as a surrogate pair turns two units into four bytes. The
    // surplus is trimmed at the end.
    std::string out(text.size() * 3, '\0');
    char* w = out.data();
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = kReplacementUnit;
        }
        w = PutUtf8(w, u);
    }
    out.resize(static_cast<size_t>(w - out.data()));
    return out;
}

std::u16string Utf8ToWideStandard(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t b = static_cast<uint8_t>(text[i++]);
        if (b < 0x80) {
            out.push_back(b);
            continue;
        }
        // Stays in place when the byte is no valid lead, such as a stray continuation byte, so
        // that byte alone becomes U+FFFD.
        uint32_t c = kReplacementUnit;
        size_t need = 0;
        uint32_t min = 0;
        if ((b & 0xE0) == 0xC0)
            c = b & 0x1F, need = 1, min = 0x80;
        else if ((b & 0xF0) == 0xE0)
            c = b & 0x0F, need = 2, min = 0x800;
        else if ((b & 0xF8) == 0xF0)
            c = b & 0x07, need = 3, min = 0x10000;
        if (need) {
            size_t k = 0;
            for (; k < need && i + k < text.size(); ++k) {
                uint8_t next = static_cast<uint8_t>(text[i + k]);
                // The byte that breaks the sequence is not consumed: 0xE2 0x82 0x41 gives one
                // U+FFFD and then A.
                if ((next & 0xC0) != 0x80)
                    break;
                c = (c << 6) | (next & 0x3F);
            }
            i += k;
            // The minimum for each length refuses overlong forms: 0xC0 0x80 decodes to 0, below
            // 0x80.
            if (k != need || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                c = kReplacementUnit;
        }
        if (c >= 0x10000) {
            // Splits the character into two ten-bit halves: 0x1F600 leaves 0xF600, giving 0xD83D
            // and 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

namespace {

// The value of one digit in base 10 or 16; -1 for anything else.
int WideDigitValue(char16_t u, uint32_t base)
{
    if (IsWideDigit(u))
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Signs are accepted among the digits as well as before them, and each minus flips the result, so
// "--5" is 5. The first other unit ends the number: a leading space gives 0, and so does "0x1F" in
// base 16, which stops at the x. Values wrap modulo 2^32, so "4294967295" gives -1.
int32_t ParseWideInt(const char16_t* text, uint32_t base)
{
    if (!text)
        return 0;
    uint32_t value = 0;
    bool negative = false;
    for (; *text; ++text) {
        char16_t u = *text;
        if (u == u'-')
            negative = !negative;
        else if (u == u'+')
            continue;
        else if (int digit = WideDigitValue(u, base); digit >= 0)
            value = value * base + static_cast<uint32_t>(digit);
        else
            break;
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

} // namespace

int32_t WideToInt(const char16_t* text) { return ParseWideInt(text, 10); }

int32_t WideHexToInt(const char16_t* text) { return ParseWideInt(text, 16); }

// dst needs up to 12 units: a sign, ten digits and the terminator.
void IntToWide(int32_t value, char16_t* dst, int base)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Ten digits cover every 32-bit magnitude only from base 10 up; a smaller base would index past the alphabet.
    if (base < 10 || base > 36)
        base = 10;
    // Negated in 64 bits because the magnitude of -2147483648 does not fit an int32_t.
    uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
    if (value < 0)
        *dst++ = u'-';
    uint64_t place = 1;
    int count = 1;
    // Finds the place value of the first digit: 305 in base 10 stops at place 100 with count 3.
    while (count < 10 && place * base <= magnitude) {
        place *= base;
        ++count;
    }
    // place never exceeds the magnitude, itself at most 2^31, so the digits need only 32-bit division.
    uint32_t rest = static_cast<uint32_t>(magnitude);
    uint32_t divisor = static_cast<uint32_t>(place);
    for (int i = 0; i < count; ++i) {
        *dst++ = static_cast<char16_t>(kDigits[rest / divisor]);
        rest %= divisor;
        // Falls to 0 after the last digit, when the loop no longer divides by it.
        divisor /= static_cast<uint32_t>(base);
    }
    *dst = 0;
}

char16_t WideToLower(char16_t unit)
{
    uint32_t u = unit;
    // The accent map runs first so that its result is folded as well: 0x80 becomes 0xC7 and then
    // 0xE7.
    if (u >= 0x80 && u <= 0x9F)
        u = kAccentMap[u - 0x80];
    // The ranges pair their cases differently: 0x41 moves up by 0x20, 0x100 goes to the odd 0x101,
    // and 0x179 goes to the even 0x17A, which itself stays put.
    if ((u >= 0x41 && u <= 0x5A) || (u >= 0xC0 && u <= 0xDD))
        u += 0x20;
    else if (u >= 0x100 && u <= 0x176)
        u |= 1;
    else if (u >= 0x179 && u <= 0x17D)
        u = (u + 1) & ~1u;
    return static_cast<char16_t>(u);
}

bool IsLineBreakAllowed(char16_t before, char16_t after)
{
    if (before == u' ')
        return true;
    // Between two units outside the CJK ranges only a space allows a break, which keeps words
    // whole.
    if (!IsCjkUnit(before) && !IsCjkUnit(after))
        return false;
    // A zero stands for no neighbour. It is tested after the CJK check, so it allows a break only
    // beside a CJK unit.
    if (before == 0 || after == 0)
        return true;
    if (std::binary_search(kNoLineEnd.begin(), kNoLineEnd.end(), before))
        return false;
    // Example: 0x4E00 followed by 0x3002 stays together, so the full stop does not begin a line.
    if (std::binary_search(kNoLineStart.begin(), kNoLineStart.end(), after))
        return false;
    return true;
}

int WideFindNoCase(const char16_t* pattern, const char16_t* text)
{
    // One entry for each 16-bit value, so a folded unit can index it directly. Being per thread,
    // it is zeroed once and not shared between searches running at the same time.
    thread_local std::array<uint8_t, 65536> lastPos {};
    return FindNoCase(pattern, text, lastPos.data(), [](char16_t u) { return static_cast<uint32_t>(WideToLower(u)); });
}

int NarrowFindNoCase(const char* pattern, const char* text)
{
    // The fold returns an unsigned char value, so 256 entries cover it. Only A to Z are folded;
    // bytes from 0x80 up must match exactly.
    thread_local std::array<uint8_t, 256> lastPos {};
    return FindNoCase(pattern, text, lastPos.data(),
        [](char c) { return static_cast<uint32_t>(static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c)); });
}
