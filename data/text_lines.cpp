/*
 * Scans numbers and words off the front of a text view and reads whole files into memory. Each
 * scanner works on a copy of the caller's view and stores it back only on success, so a failed
 * scan leaves both the view and the output untouched and another kind of field can be tried at the
 * same place.
 */
#include "data/text_lines.h"

#include "platform/ascii.h"

namespace data {

using platform::HexDigit;

namespace {
    // Skips leading blanks and one optional sign; true when that sign was '-'.
    bool ScanSign(std::string_view& s)
    {
        SkipBlanks(s);
        bool negative = false;
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
            negative = s.front() == '-';
            s.remove_prefix(1);
        }
        return negative;
    }
}

bool ScanDecimal(std::string_view& rest, int32_t& out)
{
    std::string_view s = rest;
    bool negative = ScanSign(s);
    if (s.empty() || !IsDigit(s.front()))
        return false;
    int64_t value = 0;
    while (!s.empty() && IsDigit(s.front())) {
        // Growth stops once the value passes 2^31, so 64 bits cannot overflow, yet the remaining
        // digits are still consumed. "99999999999" ends as 2147483647.
        if (value <= INT64_C(0x80000000))
            value = value * 10 + (s.front() - '0');
        s.remove_prefix(1);
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    out = static_cast<int32_t>(value);
    rest = s;
    return true;
}

bool ScanHex(std::string_view& rest, uint32_t& out)
{
    std::string_view s = rest;
    bool negative = ScanSign(s);
    // The prefix is dropped only when a hexadecimal digit follows; "0xZ" reads as 0 and leaves
    // "xZ".
    if (s.size() >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && HexDigit(s[2]) >= 0)
        s.remove_prefix(2);
    if (s.empty() || HexDigit(s.front()) < 0)
        return false;
    uint32_t value = 0;
    while (!s.empty() && HexDigit(s.front()) >= 0) {
        value = (value << 4) | static_cast<uint32_t>(HexDigit(s.front()));
        s.remove_prefix(1);
    }
    // Negation wraps: "-1" gives 0xFFFFFFFF.
    out = negative ? 0u - value : value;
    rest = s;
    return true;
}

bool ScanWord(std::string_view& rest, std::string_view& out)
{
    std::string_view s = rest;
    SkipBlanks(s);
    size_t n = 0;
    while (n < s.size() && !IsBlank(s[n]))
        ++n;
    if (n == 0)
        return false;
    out = s.substr(0, n);
    rest = s.substr(n);
    return true;
}

} // namespace data

#include <cstdio>

namespace data {

// Binary mode keeps line ends as stored. After a read error out holds the part read so far.
bool ReadTextFile(const std::string& path, std::string& out)
{
    out.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[8192];
    size_t got = 0;
    bool ok = true;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out.append(buffer, got);
    if (std::ferror(file))
        ok = false;
    std::fclose(file);
    return ok;
}

} // namespace data
