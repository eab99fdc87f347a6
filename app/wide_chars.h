#pragma once
// Helpers on zero-terminated 16-bit and 8-bit texts: copies, compares, UTF-8, numbers, folding, searches, line breaks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Conventions: a wide text is zero-terminated char16_t, a narrow text zero-terminated char. Units are handled one at
// a time (a surrogate pair is two units). Widening gives a byte the unit of the same value; narrowing keeps the low
// byte unless a function says otherwise. A null text reads as the empty text wherever one is accepted.
//
// The functions without a size argument trust the caller's buffer. Text that comes from outside (server messages,
// data and settings files, the player) goes through the *Bounded forms, which take the destination as a span, never
// write past it, always terminate (when the span is not empty) and return false when they had to cut the text.

size_t WideLength(const char16_t* text);

void WideCopy(char16_t* dst, const char16_t* src);
// Copies at most n units and always terminates: dst holds n + 1 units.
void WideCopyN(char16_t* dst, const char16_t* src, size_t n);
// A new buffer holding a copy of the text; null for a null text.
std::unique_ptr<char16_t[]> WideDuplicate(const char16_t* text);
void WideAppend(char16_t* dst, const char16_t* src);
// dst is a buffer of n units: the result is at most n - 1 units long and terminated; a longer existing text is cut.
void WideAppendN(char16_t* dst, const char16_t* src, size_t n);

// -1, 0 or 1 by the first differing unit (unsigned 16-bit order).
int WideCompare(const char16_t* a, const char16_t* b);
// As WideCompare with only 'A' to 'Z' folded to 'a' to 'z'.
int WideCompareNoCase(const char16_t* a, const char16_t* b);
// As WideCompareNoCase over at most n units; 0 when n is 0.
int WideCompareNoCaseN(const char16_t* a, const char16_t* b, size_t n);

void WidenCopy(char16_t* dst, const char* src);
void WidenCopyTo(char16_t* dst, const char* src);
// Widens at most n bytes and always terminates: dst holds n + 1 units.
void WidenCopyN(char16_t* dst, const char* src, size_t n);
void WideAppendNarrow(char16_t* dst, const char* src);
// Each byte of the text as the unit of the same value (NULs included).
std::u16string WidenBytes(std::string_view text);
// The low byte of every unit.
void NarrowCopy(char* dst, const char16_t* src);
// Units below U+0080 as one byte each; every other unit is left out.
void NarrowCopyAscii(char* dst, const char16_t* src);

bool WideCopyBounded(std::span<char16_t> dst, const char16_t* src);
bool WideAppendBounded(std::span<char16_t> dst, const char16_t* src);
bool WidenCopyBounded(std::span<char16_t> dst, const char* src);
bool WideAppendNarrowBounded(std::span<char16_t> dst, const char* src);
bool NarrowCopyBounded(std::span<char> dst, const char16_t* src);
bool NarrowCopyAsciiBounded(std::span<char> dst, const char16_t* src);

// Decodes UTF-8 into dst, a buffer of n units. Sequences are at most three bytes long and every sequence gives one
// unit: a lead byte below 0x80 is itself, 0x80 to 0xDF takes one more byte, 0xE0 to 0xFF two more. A zero byte (also
// one met where a continuation byte was expected) is stored and ends the text. At most n units are stored and
// dst[n - 1] is zero afterwards. Returns the pointer just past the last unit stored; with n = 0 or a null argument
// only dst[0] is cleared (when there is room) and dst is returned.
// Malformed sequences (stray or missing continuation bytes, overlong forms, four-byte leads) give U+FFFD, so an
// overlong form can never smuggle a '/' or a control character past a check.
char16_t* Utf8ToWide(char16_t* dst, const char* src, size_t n);
// The same decoder over text that need not be terminated: the end of the view (or a zero byte) ends it.
// Returns the number of units stored in dst, terminator included.
size_t Utf8ToWideBounded(std::span<char16_t> dst, std::string_view src);

// Encodes into dst, a buffer of n bytes, one to three bytes per unit (a surrogate gets its own three-byte form). A unit
// is written only while two bytes stay free after it; then a zero byte ends the text. n = 0 only counts. Returns the
// bytes written (or needed) including the terminator; 0 for a null src, or a null dst with n > 0.
size_t WideToUtf8(char* dst, const char16_t* src, size_t n);

// Whole-string forms for the platform boundary (window titles, message boxes, clipboard, typed text), which needs
// standard UTF-8: surrogate pairs are joined into four-byte forms and four-byte forms are split into pairs, lone
// surrogates and malformed input become U+FFFD, and a malformed sequence consumes only its valid bytes.
std::string WideToUtf8Standard(std::u16string_view text);
std::u16string Utf8ToWideStandard(std::string_view text);

// Decimal digits with '-' flipping the sign wherever it stands and '+' skipped; stops at any other unit. The result is
// taken modulo 2^32. Null gives 0.
int32_t WideToInt(const char16_t* text);
// As WideToInt with base 16 ('0' to '9', 'a' to 'f', 'A' to 'F').
int32_t WideHexToInt(const char16_t* text);
// The most units IntToWide writes: '-', ten digits and the terminator.
constexpr size_t kIntToWideUnits = 12;
// Writes value's digits in base (10 to 36; anything else is taken as 10) with '-' for negatives, terminated.
void IntToWide(int32_t value, char16_t* dst, int base);
constexpr uint8_t LowByte(uint32_t value) { return static_cast<uint8_t>(value & 0xFF); }

// The folding used by the wide search: the DOS accent pairs, then Latin-1 and Latin Extended-A capitals.
char16_t WideToLower(char16_t unit);
constexpr char16_t WideToUpperAscii(char16_t unit) { return unit >= u'a' && unit <= u'z' ? unit - 0x20 : unit; }
constexpr char16_t WideToLowerAscii(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit + 0x20 : unit; }
constexpr bool IsWideSpace(char16_t unit) { return unit == u' '; }
constexpr bool IsWideDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
// True when text layout may break a line between before and after (spaces, and the CJK rule).
bool IsLineBreakAllowed(char16_t before, char16_t after);

// The longest pattern the searches take; a longer one is refused with -1.
constexpr size_t kMaxSearchPattern = 100;
// Index of the first occurrence of pattern in text after WideToLower folding of both, -1 when there is none.
// An empty pattern is found at 0.
int WideFindNoCase(const char16_t* pattern, const char16_t* text);
// The same over bytes with 'A' to 'Z' folded.
int NarrowFindNoCase(const char* pattern, const char* text);
