#pragma once
// Line splitting and field scanning for the installed text tables (.def files, bodyconv, Equipconv, mobtypes).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace data {

// Blank space as the text tables know it; CR counts as blank so that CR LF files read like LF files.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Calls `onLine` for every line of `text`. CR, LF, CR LF and LF CR all end a line (empty lines are passed
// on as empty). A line longer than `maxLength` is handed over in pieces of at most `maxLength` characters,
// each read as a line of its own, as a fixed line buffer would read it.
template <typename OnLine>
void ForEachTextLine(std::string_view text, size_t maxLength, OnLine&& onLine)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::string_view line = text.substr(at, end - at);
        do {
            onLine(line.substr(0, maxLength));
            line.remove_prefix(line.size() < maxLength ? line.size() : maxLength);
        } while (!line.empty());
        if (end < text.size()) {
            char first = text[end];
            ++end;
            if (end < text.size() && (text[end] == '\n' || text[end] == '\r') && text[end] != first)
                ++end;
        }
        at = end;
    }
}

// The part of a line before its first '#'.
inline std::string_view CutComment(std::string_view line)
{
    size_t hash = line.find('#');
    return hash == std::string_view::npos ? line : line.substr(0, hash);
}

inline void SkipBlanks(std::string_view& rest)
{
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
}

// As the "%d" field of a formatted scan: blanks, an optional sign, then digits. A value beyond the 32-bit
// range is held at its limit. False (and `rest` untouched) when no digit follows.
bool ScanDecimal(std::string_view& rest, int32_t& out);
// As "%x": blanks, an optional sign, an optional "0x", then hexadecimal digits, kept modulo 2^32.
bool ScanHex(std::string_view& rest, uint32_t& out);
// As "%s": blanks, then the run of non-blank characters.
bool ScanWord(std::string_view& rest, std::string_view& out);

} // namespace data

#include <string>

namespace data {

// The whole content of a file at `path`; false when it cannot be opened or read.
bool ReadTextFile(const std::string& path, std::string& out);

} // namespace data
