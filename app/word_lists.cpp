/*
 * Keeps a table of words and a table of name and serial pairs in one global object, and converts
 * both to and from their file bytes. Loading clears the tables, reads each file whole and parses
 * it through the Add functions, which enforce the entry limits and cut long text. Saving formats a
 * table into the layout its parser reads. Entries occupy indexes 1 to count and slot 0 stays
 * unused, so every loop over a table starts at 1.
 */
#include "app/word_lists.h"

#include <algorithm>
#include <cstring>

#include "app/file_manager.h"
#include "app/utilities.h"

namespace {

constexpr const char* kObsceneFileName = "vhobscene.lst";
constexpr const char* kIgnoreFileName = "ignore.lst";

WordLists g_lists {};

void ClearObscene()
{
    std::memset(g_lists.obsceneWords, 0, sizeof g_lists.obsceneWords);
    g_lists.obsceneCount = 0;
}

void ClearIgnore()
{
    std::memset(g_lists.ignore, 0, sizeof g_lists.ignore);
    g_lists.ignoreCount = 0;
}

bool IsLineEnd(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

// The image is copied into out before MemFree releases it. A size of 0 counts as failure and
// leaves out empty.
bool ReadNamedFile(const char* name, std::string& out)
{
    out.clear();
    void* image = nullptr;
    const uint32_t size = FileManager::ReadWholeFile(name, &image);
    if (size > 0 && image)
        out.assign(static_cast<const char*>(image), size);
    MemFree(image);
    return size > 0;
}

} // namespace

WordLists& GetWordLists() { return g_lists; }

bool AddObsceneWord(std::u16string_view word)
{
    if (g_lists.obsceneCount >= kMaxObsceneWords)
        return false;
    // The count is raised first, so the first word lands at index 1 and the last possible one at
    // kMaxObsceneWords.
    char16_t* slot = g_lists.obsceneWords[++g_lists.obsceneCount];
    const size_t n = std::min(word.size(), static_cast<size_t>(kObsceneWordUnits - 1));
    std::copy_n(word.data(), n, slot);
    // Filling the rest of the slot with zeros guarantees a terminator even for a word cut to the
    // limit.
    std::fill(slot + n, slot + kObsceneWordUnits, u'\0');
    return true;
}

bool AddIgnoreEntry(std::string_view name, uint32_t serial)
{
    if (g_lists.ignoreCount >= kMaxIgnoreEntries)
        return false;
    IgnoreEntry& entry = g_lists.ignore[++g_lists.ignoreCount];
    // The name ends at its first NUL or at 29 bytes, whichever comes first.
    name = name.substr(0, std::min(name.find('\0'), static_cast<size_t>(kIgnoreNameBytes - 1)));
    // The padding has to be zero because FormatIgnoreList writes the whole name field, not just
    // the name.
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, name.data(), name.size());
    entry.serial = serial;
    return true;
}

void ParseObsceneWordList(std::string_view bytes)
{
    ClearObscene();
    std::u16string line;
    bool lineEnded = false; // a zero unit ends the word; the rest of its line is not kept
    const size_t units = bytes.size() / 2; // an odd last byte is no unit
    auto unitAt = [&](size_t i) {
        const uint16_t raw = static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
        // Undoes the shift added when saving; the cast wraps modulo 2^16, so units below the shift
        // also come back unchanged.
        return static_cast<char16_t>(raw - kObsceneWordShift);
    };
    for (size_t i = 0; i < units && g_lists.obsceneCount < kMaxObsceneWords; ++i) {
        const char16_t unit = unitAt(i);
        if (!IsLineEnd(unit)) {
            // For "ab", a zero unit, then "cd" and a line feed, only "ab" is stored.
            lineEnded = lineEnded || unit == 0;
            // Over-long words are cut to their slot; the rest of the line is not kept.
            if (!lineEnded && line.size() < kObsceneWordUnits - 1)
                line.push_back(unit);
            continue;
        }
        lineEnded = false;
        // CR LF and LF CR are one line end.
        if (i + 1 < units && IsLineEnd(unitAt(i + 1)) && unitAt(i + 1) != unit)
            ++i;
        // Blank lines, and lines that begin with a zero unit, add no entry.
        if (!line.empty())
            AddObsceneWord(line);
        line.clear();
    }
    // A last word without its line end still counts.
    if (!line.empty() && g_lists.obsceneCount < kMaxObsceneWords)
        AddObsceneWord(line);
}

void ParseIgnoreList(std::string_view bytes)
{
    ClearIgnore();
    // pos advances only past a complete entry, so the unsigned subtraction cannot wrap. A partial
    // entry at the end is ignored.
    for (size_t pos = 0; bytes.size() - pos >= kIgnoreEntryBytes && g_lists.ignoreCount < kMaxIgnoreEntries;
         pos += kIgnoreEntryBytes) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(bytes.data() + pos + kIgnoreNameBytes);
        // The serial is stored low byte first: 78 56 34 12 in hex reads as 0x12345678. The top
        // byte is widened to unsigned before shifting so that it cannot run into the sign bit of
        // an int.
        const uint32_t serial = s[0] | (s[1] << 8) | (s[2] << 16) | (static_cast<uint32_t>(s[3]) << 24);
        AddIgnoreEntry(bytes.substr(pos, kIgnoreNameBytes), serial);
    }
}

// Line ends are shifted like the letters and written as a lone line feed, so a list read with CR
// LF is saved with LF.
std::string FormatObsceneWordList()
{
    std::string out;
    auto put = [&out](char16_t unit) {
        const uint16_t shifted = static_cast<uint16_t>(unit + kObsceneWordShift);
        out += static_cast<char>(shifted & 0xFF);
        out += static_cast<char>(shifted >> 8);
    };
    for (int i = 1; i <= g_lists.obsceneCount; ++i) {
        const char16_t* word = g_lists.obsceneWords[i];
        for (int k = 0; k < kObsceneWordUnits && word[k]; ++k)
            put(word[k]);
        put(u'\n');
    }
    return out;
}

std::string FormatIgnoreList()
{
    std::string out;
    for (int i = 1; i <= g_lists.ignoreCount; ++i) {
        const IgnoreEntry& entry = g_lists.ignore[i];
        // The fixed width keeps each serial at the offset where ParseIgnoreList looks for it.
        out.append(entry.name, kIgnoreNameBytes);
        for (int b = 0; b < 4; ++b)
            out += static_cast<char>((entry.serial >> (8 * b)) & 0xFF);
    }
    return out;
}

void LoadWordLists()
{
    std::string bytes;
    // Clearing up front means a list whose file cannot be read ends up empty instead of keeping
    // its earlier entries.
    ClearObscene();
    ClearIgnore();
    if (ReadNamedFile(kObsceneFileName, bytes))
        ParseObsceneWordList(bytes);
    if (ReadNamedFile(kIgnoreFileName, bytes))
        ParseIgnoreList(bytes);
}

// 0 selects the word list and 1 the ignore list; other values write nothing and return false.
bool SaveWordList(int which)
{
    if (which == 0)
        return FileManager::ReplaceFileContent(kObsceneFileName, FormatObsceneWordList());
    if (which == 1)
        return FileManager::ReplaceFileContent(kIgnoreFileName, FormatIgnoreList());
    return false;
}

bool IsSerialIgnored(uint32_t serial)
{
    // Starting at 1 also keeps the zeroed slot 0 from matching a serial of 0.
    for (int i = 1; i <= g_lists.ignoreCount; ++i) {
        if (g_lists.ignore[i].serial == serial)
            return true;
    }
    return false;
}
