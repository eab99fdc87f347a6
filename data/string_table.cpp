/*
 * Keeps the loaded language string tables in one list that owns them and hands out plain pointers
 * into it. A request is first matched against that list by file name, language code and INFO name.
 * Only when nothing matches is a file read, its IFF chunks parsed and the new table put at the
 * front. The chunks fill vectors that run parallel to the strings by position, and lookups by key
 * or by time end in an index into those strings. Returned pointers hold until the table is
 * reloaded or the list is cleared.
 */
#include "data/string_table.h"

#include <algorithm>
#include <list>
#include <memory>

#include <strings.h>

#include "app/report.h"
#include "data/iff_reader.h"
#include "data/language.h"
#include "data/localisation_io.h"

namespace {

constexpr size_t kMaxInfoText = 511;
constexpr int32_t kMaxKeysPerEntry = 1000;

// New tables go to the front and searches start there, so of two matching tables the one loaded
// last is found.
std::list<std::unique_ptr<CStringTable>> g_tables;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Codes become part of file names, so only short plain-letter codes are used.
bool IsUsableCode(std::string_view code)
{
    if (code.empty() || code.size() > 3)
        return false;
    for (char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

// The code compared is the one stored in the file's INFO chunk, not the file extension it was
// loaded by. Only the first three characters count and case is ignored, so "ENUX" matches "enu",
// while "en" does not because the lengths differ.
bool TableMatches(const CStringTable& t, std::string_view name, std::string_view code, std::string_view infoName)
{
    return EqualNoCase(t.GetFileName(), name) && EqualNoCase(t.GetInfoCode().substr(0, 3), code.substr(0, 3))
        && EqualNoCase(t.GetInfoName(), infoName);
}

CStringTable* FindWithCode(std::string_view name, std::string_view code, std::string_view infoName)
{
    for (auto& t : g_tables)
        if (TableMatches(*t, name, code, infoName))
            return t.get();
    return nullptr;
}

std::string CutInfoText(std::string text)
{
    if (text.size() > kMaxInfoText)
        text.resize(kMaxInfoText);
    return text;
}

}

bool CStringTable::Load(std::string_view tableName, std::string_view code, std::string_view infoName, bool exact)
{
    (void)infoName; // The INFO name is compared when tables are found, not when one is read.
    // Codes are tried in this order: asked, current, default. With exact set and an unusable code
    // the list stays empty and the load fails without touching a file.
    std::vector<std::string_view> codes;
    if (IsUsableCode(code))
        codes.push_back(code);
    if (!exact) {
        codes.push_back(GetLanguageCode());
        codes.push_back(GetDefaultLanguageCode());
    }
    // The asked, the current and the default code are often one and the same: a file that is
    // missing is looked for in every search folder once, not three times.
    for (size_t i = 1; i < codes.size();) {
        // Only the entries before i are searched, so the first of equal codes keeps its place:
        // enu, fra, enu becomes enu, fra. After an erase i stays, because the next code has moved
        // into its position.
        if (std::find(codes.begin(), codes.begin() + long(i), codes[i]) != codes.begin() + long(i))
            codes.erase(codes.begin() + long(i));
        else
            ++i;
    }
    std::vector<uint8_t> bytes;
    bool read = false;
    // The first file that can be read ends the search. If its content then fails to parse, the
    // load fails; the remaining codes are not tried.
    for (std::string_view c : codes) {
        std::string plain = std::string(tableName) + "." + std::string(c);
        if (ReadLocalisationFile(plain, bytes) || ReadLocalisationFile("language\\" + plain, bytes)) {
            read = true;
            break;
        }
    }
    if (!read)
        return false;
    // Stored without the language extension, since TableMatches compares it with the bare table
    // name.
    m_fileName = std::string(tableName);
    return LoadFromBytes(bytes.data(), bytes.size());
}

bool CStringTable::LoadFromBytes(const uint8_t* data, size_t size)
{
    CIffReader iff(data, size);
    // This is the only way to fail, and it comes before any member is changed. Damage further on
    // merely leaves strings or entries out.
    if (!iff.EnterForm(IffTag("DATA")) || !iff.EnterForm(IffTag("LANG")) || !iff.EnterChunk(IffTag("INFO")))
        return false;
    iff.ReadString(m_infoCode);
    m_infoCode = CutInfoText(m_infoCode);
    m_charSize = iff.ReadInt32();
    // This field is not kept, but it must be read to bring the cursor to the INFO name; the same
    // goes for the one before the count.
    iff.ReadInt32();
    iff.ReadString(m_infoName);
    m_infoName = CutInfoText(m_infoName);
    iff.ReadInt32();
    m_count = iff.ReadInt32();
    iff.ExitChunk();
    // No table holds more strings than its file has bytes; a larger count is hostile and gives no strings.
    if (m_count < 0 || size_t(m_count) > size)
        m_count = 0;
    // Clearing first drops the strings of an earlier parse. From here on there is one slot per
    // counted string, null until TEXT fills it, so an index below m_count is always a valid slot.
    m_strings.clear();
    m_strings.resize(size_t(m_count));

    while (uint32_t tag = iff.EnterNextChunk()) {
        // With any other character size the texts are passed over and every slot stays null.
        if (tag == IffTag("TEXT") && (m_charSize == 1 || m_charSize == 2)) {
            const uint8_t* p = iff.GetCursor();
            size_t left = iff.GetRemaining();
            size_t pos = 0;
            // When the chunk runs out before the count is reached, the remaining slots stay null.
            for (int32_t i = 0; i < m_count && pos < left; ++i) {
                std::u16string text;
                if (m_charSize == 1) {
                    while (pos < left && p[pos] != 0)
                        text.push_back(char16_t(p[pos++]));
                    // Steps over the terminator. If the text ran to the end of the chunk without
                    // one, pos lands one past left, which ends the loop.
                    pos += 1;
                } else {
                    while (pos + 2 <= left) {
                        // Units are little-endian: the bytes 41 00 give 0x0041.
                        char16_t unit = char16_t(p[pos] | (p[pos + 1] << 8));
                        pos += 2;
                        if (unit == 0)
                            break;
                        text.push_back(unit);
                    }
                    if (pos + 2 > left && pos < left)
                        pos = left; // a lone last byte cannot start a unit
                }
                // An empty text still gets an object, so null means a missing string and not an
                // empty one.
                m_strings[size_t(i)] = std::make_unique<CWideString>(text.c_str());
            }
        } else if (tag == IffTag("TIME")) {
            m_hasTime = true;
            m_times.clear();
            // Each range takes 8 bytes, and a trailing partial one is dropped. The position of a
            // range is also the index of its string.
            for (int32_t i = 0; i < m_count && iff.GetRemaining() >= 8; ++i) {
                int32_t start = iff.ReadInt32();
                m_times.push_back({ start, iff.ReadInt32() });
            }
        } else if (tag == IffTag("TKEY")) {
            m_hasKeys = true;
            m_keys.clear();
            for (int32_t i = 0; i < m_count && iff.GetRemaining() >= 8; ++i) {
                KeyEntry entry;
                entry.index = iff.ReadInt32();
                int32_t n = iff.ReadInt32();
                // The count is checked against the bytes left before memory is reserved: 5 keys
                // need 20 bytes. A bad count ends the chunk, because the start of the next entry
                // is then unknown; the entries already read are kept.
                if (n < 0 || n > kMaxKeysPerEntry || size_t(n) * 4 > iff.GetRemaining())
                    break;
                entry.keys.reserve(size_t(n));
                for (int32_t k = 0; k < n; ++k)
                    entry.keys.push_back(iff.ReadInt32());
                // The index of an entry is stored unchecked; GetString tests its range when it is
                // used.
                m_keys.push_back(std::move(entry));
            }
        } else if (tag == IffTag("COLR")) {
            m_colours.clear();
            for (int32_t i = 0; i < m_count && iff.GetRemaining() >= 12; ++i) {
                int32_t r = iff.ReadInt32();
                int32_t g = iff.ReadInt32();
                int32_t b = iff.ReadInt32();
                // Packs the parts as 0xRRGGBB: 255, 128, 0 gives 0xFF8000. The sum is unsigned so
                // that odd values wrap instead of overflowing a signed integer.
                m_colours.push_back(int32_t((uint32_t(r) << 16) + (uint32_t(g) << 8) + uint32_t(b)));
            }
        } else if (tag == IffTag("FONT")) {
            m_fonts.clear();
            for (int32_t i = 0; i < m_count && iff.GetRemaining() >= 4; ++i)
                m_fonts.push_back(iff.ReadInt32());
        } else if (tag == IffTag("POSN")) {
            m_positions.clear();
            for (int32_t i = 0; i < m_count && iff.GetRemaining() >= 8; ++i) {
                int32_t x = iff.ReadInt32();
                m_positions.push_back({ x, iff.ReadInt32() });
            }
        }
        iff.ExitChunk();
    }
    m_loaded = true;
    return true;
}

// Once a table has keys, id is only ever a key. With an entry of index 2 and keys 100 and 101, id
// 101 gives string 2, while id 2 gives null unless it is itself listed as a key.
const CWideString* CStringTable::GetString(int32_t id) const
{
    int32_t index = id;
    if (m_hasKeys) {
        index = -1;
        for (const KeyEntry& e : m_keys) {
            for (int32_t key : e.keys) {
                if (key == id) {
                    index = e.index;
                    break;
                }
            }
            // The break above leaves only the keys of one entry; this one ends the walk, so the
            // first entry holding the key wins.
            if (index != -1)
                break;
        }
    }
    if (index < 0 || index >= m_count || !m_strings[size_t(index)])
        return nullptr;
    return m_strings[size_t(index)].get();
}

// Both ends of a range belong to it, and where ranges overlap the earlier one wins. The index is
// set even if the matching slot holds no string, so -1, not null, tells that no range matched.
const CWideString* CStringTable::FindByTime(int32_t value, int32_t& index) const
{
    index = -1;
    if (!m_hasTime)
        return nullptr;
    for (size_t i = 0; i < m_times.size(); ++i) {
        if (m_times[i].start <= value && value <= m_times[i].end) {
            index = int32_t(i);
            return i < m_strings.size() ? m_strings[i].get() : nullptr;
        }
    }
    return nullptr;
}

CStringTable* FindStringTable(std::string_view tableName, std::string_view code, std::string_view infoName, bool exact)
{
    if (CStringTable* t = FindWithCode(tableName, code, infoName))
        return t;
    // An exact request never falls back to another language.
    if (exact)
        return nullptr;
    if (CStringTable* t = FindWithCode(tableName, GetLanguageCode(), infoName))
        return t;
    return FindWithCode(tableName, GetDefaultLanguageCode(), infoName);
}

CStringTable* LoadStringTable(std::string_view tableName, std::string_view code, std::string_view infoName, bool reload,
    bool fatalOnFailure, bool exact)
{
    if (reload) {
        // The search is not exact even when the request is, so the table dropped may be one in the
        // current or default language. Removing it frees it, and pointers to it or its strings
        // must no longer be used.
        if (CStringTable* old = FindStringTable(tableName, code, infoName, false))
            g_tables.remove_if([old](const std::unique_ptr<CStringTable>& t) { return t.get() == old; });
    }
    if (CStringTable* t = FindStringTable(tableName, code, infoName, exact))
        return t;
    auto table = std::make_unique<CStringTable>();
    if (table->Load(tableName, code, infoName, exact)) {
        // Ownership moves to the list, which is why the result is taken from there. A table that
        // failed to load is freed on return.
        g_tables.push_front(std::move(table));
        return g_tables.front().get();
    }
    if (fatalOnFailure)
        ReportFatal("%s", "");
    return nullptr;
}

// Ends the life of every table and string pointer handed out so far.
void DestroyStringTables() { g_tables.clear(); }
