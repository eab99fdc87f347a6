/*
 * Stores growable zero-terminated 16-bit text in a single heap buffer, with the length and
 * capacity kept beside it. Operations that lengthen the text build the new buffer first, hand it
 * to ReplaceBuffer, and then call Rescan, which recounts the length up to the first zero unit. A
 * null buffer goes with length 0 and capacity 0, so loops bounded by the length skip it and the
 * first assignment allocates. Integers and 8-bit text are widened into a temporary before they
 * reach the common Assign or Append path. Concat works on one static string shared by all callers.
 */
#include "app/wide_string.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "app/wide_chars.h"

namespace {

// Read-only, so an out-of-range At can never be used to write into another caller's text.
const char16_t kSharedZeroUnit = 0;

char16_t* AllocateUnits(size_t units) { return new char16_t[units]; }

// The std function objects order pointers from unrelated arrays consistently, which the built-in
// operators do not promise. The range runs to the capacity, so the unused tail counts as inside.
bool PointsInto(const char16_t* p, const char16_t* buffer, int32_t capacity)
{
    return buffer && p && std::greater_equal<const char16_t*>()(p, buffer)
        && std::less<const char16_t*>()(p, buffer + capacity);
}

} // namespace

CWideString::CWideString() { Assign(u""); }

CWideString::CWideString(const CWideString& other)
{
    if (other.buffer_)
        Assign(other.buffer_);
}

// Clearing the source matters because both destructors would otherwise delete the same buffer.
CWideString::CWideString(CWideString&& other) noexcept
    : buffer_(other.buffer_)
    , length_(other.length_)
    , capacity_(other.capacity_)
{
    other.buffer_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
}

CWideString::CWideString(const char16_t* text)
{
    if (text)
        Assign(text);
}

CWideString::CWideString(const char* text)
{
    if (!text)
        return;
    size_t n = std::strlen(text);
    // The extra unit takes the terminator that WidenCopy writes: "abc" needs 4 units.
    buffer_ = AllocateUnits(n + 1);
    capacity_ = static_cast<int32_t>(n + 1);
    WidenCopy(buffer_, text);
    Rescan();
}

CWideString::~CWideString()
{
    delete[] buffer_;
    buffer_ = nullptr;
}

CWideString& CWideString::operator=(CWideString&& other) noexcept
{
    // Without this test a self-move would free the text and leave the string empty.
    if (this != &other) {
        delete[] buffer_;
        buffer_ = other.buffer_;
        length_ = other.length_;
        capacity_ = other.capacity_;
        other.buffer_ = nullptr;
        other.length_ = 0;
        other.capacity_ = 0;
    }
    return *this;
}

void CWideString::Rescan() { length_ = static_cast<int32_t>(WideLength(buffer_)); }

// Takes ownership of buffer and frees the old one, so anything still needed must be copied out
// beforehand. The length is left stale until the caller runs Rescan.
void CWideString::ReplaceBuffer(char16_t* buffer, int32_t capacity)
{
    delete[] buffer_;
    buffer_ = buffer;
    capacity_ = capacity;
}

CWideString& CWideString::Assign(const char16_t* text)
{
    if (!text) {
        if (buffer_)
            buffer_[0] = 0;
        length_ = 0;
        return *this;
    }
    size_t n = WideLength(text);
    // With no buffer the capacity is 0, so even an empty text allocates its one terminator unit
    // here.
    if (static_cast<size_t>(capacity_) < n + 1) {
        // A text that does not fit cannot lie inside this buffer, so the old one can go first.
        ReplaceBuffer(AllocateUnits(n + growStep_), static_cast<int32_t>(n + growStep_));
    }
    // The source may be a tail of this same buffer, so the ranges can overlap: assigning buffer_ +
    // 2 of "abcd" slides "cd" to the front.
    std::memmove(buffer_, text, n * sizeof(char16_t));
    buffer_[n] = 0;
    Rescan();
    return *this;
}

CWideString& CWideString::AssignString(const CWideString& other) { return Assign(other.buffer_); }

CWideString& CWideString::AssignNarrow(const char* text)
{
    if (!text)
        return Assign(nullptr);
    std::u16string wide(std::strlen(text), u'\0');
    WidenCopy(wide.data(), text);
    return Assign(wide.c_str());
}

CWideString& CWideString::AssignInt(int32_t value)
{
    char text[256];
    std::snprintf(text, sizeof text, "%d", value);
    return AssignNarrow(text);
}

char16_t* CWideString::Append(const char16_t* text)
{
    if (!text || !text[0])
        return buffer_;
    size_t n = WideLength(text);
    size_t need = static_cast<size_t>(length_) + n + 1;
    // "ab" in 3 units plus "cd" needs 5, so a buffer of 2 + 2 + 1 units is allocated. Both parts
    // are copied before the old buffer goes, which lets text point into this string.
    if (static_cast<size_t>(capacity_) < need) {
        size_t units = length_ + n + growStep_;
        char16_t* grown = AllocateUnits(units);
        // A null buffer has length 0, and memcpy must not be given a null pointer even for zero
        // bytes.
        if (length_)
            std::memcpy(grown, buffer_, length_ * sizeof(char16_t));
        std::memcpy(grown + length_, text, n * sizeof(char16_t));
        grown[length_ + n] = 0;
        ReplaceBuffer(grown, static_cast<int32_t>(units));
    } else {
        std::memmove(buffer_ + length_, text, n * sizeof(char16_t));
        // The terminator is written separately because, when a string is appended to itself, the
        // move has already overwritten the source's own zero.
        buffer_[length_ + n] = 0;
    }
    Rescan();
    return buffer_;
}

CWideString& CWideString::AppendString(const CWideString& other)
{
    Append(other.buffer_);
    return *this;
}

CWideString& CWideString::AppendWide(const char16_t* text)
{
    Append(text);
    return *this;
}

CWideString& CWideString::AppendInt(int32_t value)
{
    char text[256];
    std::snprintf(text, sizeof text, "%d", value);
    char16_t wide[256];
    WidenCopy(wide, text);
    Append(wide);
    return *this;
}

CWideString& CWideString::AppendChar(char16_t unit)
{
    // Room is needed for the new unit and the terminator. Growth leaves no spare, so a run of
    // single appends to a full buffer reallocates each time.
    if (capacity_ < length_ + 2) {
        char16_t* grown = AllocateUnits(length_ + 2);
        if (length_)
            std::memcpy(grown, buffer_, length_ * sizeof(char16_t));
        ReplaceBuffer(grown, length_ + 2);
    }
    buffer_[length_] = unit;
    buffer_[length_ + 1] = 0;
    Rescan();
    return *this;
}

// A fresh buffer is built every time and the old one is freed last, so other may be this very
// string.
CWideString& CWideString::Prepend(const CWideString& other)
{
    int32_t otherLength = other.buffer_ ? other.length_ : 0;
    int32_t extra = std::max(growStep_, otherLength);
    int32_t units = length_ + extra < capacity_ ? capacity_ : capacity_ + extra;
    // This matters for a null buffer: prepending "abc" computes 0 + 3 units, raised here to 4 for
    // the terminator.
    units = std::max(units, length_ + otherLength + 1);
    char16_t* joined = AllocateUnits(units);
    if (otherLength)
        std::memcpy(joined, other.buffer_, otherLength * sizeof(char16_t));
    if (length_)
        std::memcpy(joined + otherLength, buffer_, length_ * sizeof(char16_t));
    joined[otherLength + length_] = 0;
    ReplaceBuffer(joined, units);
    Rescan();
    return *this;
}

const CWideString* CWideString::Concat(const char16_t* text) const
{
    static CWideString result;
    // Calling Concat on its own result extends it in place, so chained calls accumulate text
    // instead of starting over.
    if (this == &result) {
        result.Append(text);
        return &result;
    }
    // The argument may be an earlier result: keep a copy before the result is overwritten.
    std::u16string saved;
    if (PointsInto(text, result.buffer_, result.capacity_)) {
        saved = text;
        text = saved.c_str();
    }
    // A null buffer empties the shared result here, so nothing from an earlier call remains in
    // front of text.
    result.Assign(buffer_);
    result.Append(text);
    return &result;
}

bool CWideString::Equals(const CWideString& other) const { return WideCompareNoCase(buffer_, other.buffer_) == 0; }

bool CWideString::IsPrefixOfNarrow(const char* text) const
{
    if (!buffer_)
        return false;
    if (!text)
        text = "";
    for (int32_t i = 0; i < length_; ++i) {
        // A mismatch also stops at the end of text, whose zero byte never equals a unit of this text.
        if (buffer_[i] != static_cast<unsigned char>(text[i]))
            return false;
    }
    return true;
}

int CWideString::StartsWithNarrow(const char* text) const
{
    if (!buffer_)
        return 0;
    if (!text)
        return 1;
    // No length test is needed: at this text's terminator the byte is already known to be
    // non-zero, so the comparison fails and the loop ends.
    for (int32_t i = 0;; ++i) {
        if (text[i] == 0)
            return 1;
        if (buffer_[i] != static_cast<unsigned char>(text[i]))
            return 0;
    }
}

const char16_t* CWideString::At(uint32_t index) const
{
    if (buffer_ && index < static_cast<uint32_t>(length_))
        return buffer_ + index;
    return &kSharedZeroUnit;
}

// Each unit is replaced by exactly one unit, so the length holds and no Rescan is needed.
CWideString& CWideString::ToUpper()
{
    for (int32_t i = 0; i < length_; ++i)
        buffer_[i] = WideToUpperAscii(buffer_[i]);
    return *this;
}

CWideString& CWideString::ToLower()
{
    for (int32_t i = 0; i < length_; ++i)
        buffer_[i] = WideToLowerAscii(buffer_[i]);
    return *this;
}

CWideString& CWideString::CapitalizeWords()
{
    for (int32_t i = 0; i < length_; ++i) {
        // The start of the text is treated as if a space preceded it. "red-hot [item" becomes
        // "Red-Hot [Item".
        char16_t before = i ? buffer_[i - 1] : u' ';
        if (before == u'\n' || before == u' ' || before == u'-' || before == u'[')
            buffer_[i] = WideToUpperAscii(buffer_[i]);
    }
    return *this;
}

void CWideString::GetTextAfterChar(CWideString& out, char16_t c) const
{
    for (int32_t i = 0; buffer_ && i < length_; ++i) {
        if (buffer_[i] == c) {
            // out may be this string, since Assign copes with a source inside its own buffer.
            // Later occurrences of c are kept: "a=b=c" split at '=' gives "b=c".
            out.Assign(buffer_ + i + 1);
            return;
        }
    }
    out.Assign(u"");
}

void CWideString::ParseBracketRange(int32_t& low, int32_t& high) const
{
    low = 0;
    high = 0;
    if (!buffer_)
        return;
    int32_t i = 0;
    while (i < length_ && buffer_[i] != u'[')
        ++i;
    if (i == length_)
        return;
    ++i;
    // Unsigned arithmetic: stray units or long digit runs wrap instead of overflowing.
    uint32_t value = 0;
    // For "[12-34]" value goes 1, 12 and stops at '-'; the second loop goes 3, 34 and stops at
    // ']'. A text ending early, such as "[12", gives 12 and 0.
    for (; i < length_ && buffer_[i] != u'-'; ++i)
        value = value * 10 + (static_cast<uint32_t>(buffer_[i]) - u'0');
    low = static_cast<int32_t>(value);
    // Step over the '-' only when there is one: a text cut short must not be read past its end.
    if (i < length_)
        ++i;
    value = 0;
    for (; i < length_ && buffer_[i] != u']'; ++i)
        value = value * 10 + (static_cast<uint32_t>(buffer_[i]) - u'0');
    high = static_cast<int32_t>(value);
}

// Removes one unit per call, even when several equal ones stand at the end.
int CWideString::RemoveTrailingChar(char16_t c)
{
    if (!buffer_ || length_ == 0 || buffer_[length_ - 1] != c)
        return 0;
    buffer_[length_ - 1] = 0;
    Rescan();
    return 1;
}
