/*
 * Parses the mobile type text into a fixed table indexed by body and answers questions about a
 * body's type and flags. Load gathers the whole file into a string and hands it to LoadText, which
 * fills one row per accepted line. Every query goes through Row, which clamps the body, so no
 * query indexes outside the table.
 */
#include "data/mob_types.h"

#include <cstdio>
#include <string>

#include "app/file_manager.h"
#include "data/text_lines.h"

namespace {

// Bodies such as -1 or 2048 become 0. LoadText accepts bodies from 1 up, so row 0 stays unlisted
// and its type reads as kMobEquipment.
int ClampBody(int body) { return body < 0 || body >= CMobTypeTable::kBodyCount ? 0 : body; }

// The type whose name starts with the word's first letter, or -1.
int32_t TypeFromWord(std::string_view word)
{
    // The order must match the MobType values, since the index found is the type: "animal" gives
    // 'A', index 2, kMobAnimal.
    static constexpr char kInitials[] = { 'M', 'S', 'A', 'H', 'E' };
    char first = word.empty() ? '\0' : word.front();
    if (first >= 'a' && first <= 'z')
        first = static_cast<char>(first - 'a' + 'A');
    for (int32_t type = 0; type < 5; ++type)
        if (kInitials[type] == first)
            return type;
    return -1;
}

} // namespace

void CMobTypeTable::Load()
{
    FILE* file = FileManager::Open("mobtypes.txt", "rb");
    if (!file)
        return;
    std::string text;
    char buffer[8192];
    size_t got = 0;
    while ((got = FileManager::Read(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    FileManager::Close(file);
    LoadText(text);
}

void CMobTypeTable::LoadText(std::string_view text)
{
    data::ForEachTextLine(text, kMaxLineLength, [this](std::string_view line) {
        std::string_view rest = data::CutComment(line);
        int32_t body = 0;
        std::string_view word;
        uint32_t flags = 0;
        // All three fields are scanned before a row is touched, so a line that fails partway
        // changes nothing.
        if (!data::ScanDecimal(rest, body) || !data::ScanWord(rest, word) || !data::ScanHex(rest, flags))
            return;
        if (body < 1 || body >= kBodyCount)
            return;
        int32_t type = TypeFromWord(word);
        if (type < 0)
            return;
        // A later line for the same body replaces the earlier one. Rows are not cleared first, so
        // a second load merges over what is there.
        MobTypeEntry& row = rows_[static_cast<size_t>(body)];
        row.listed = 1;
        row.type = type;
        row.flags = flags;
    });
}

const MobTypeEntry& CMobTypeTable::Row(int body) const { return rows_[static_cast<size_t>(ClampBody(body))]; }

int32_t CMobTypeTable::GetType(int body) const
{
    const MobTypeEntry& row = Row(body);
    // An unlisted row holds type 0, which is kMobMonster, so listed has to be tested before the
    // type is used.
    return row.listed ? row.type : kMobEquipment;
}

bool CMobTypeTable::HasFlag(int body, uint32_t bit) const
{
    const MobTypeEntry& row = Row(body);
    return row.listed && (row.flags & bit) != 0;
}

bool CMobTypeTable::IsListedAs(int body, int32_t type) const
{
    const MobTypeEntry& row = Row(body);
    return row.listed && row.type == type;
}

bool CMobTypeTable::IsHuman(int body) const { return IsListedAs(body, kMobHuman); }
bool CMobTypeTable::IsAnimal(int body) const { return IsListedAs(body, kMobAnimal); }

bool CMobTypeTable::IsHumanLike(int body) const
{
    return IsListedAs(body, kMobHuman) || GetType(body) == kMobEquipment || HasFlag(body, 0x1000);
}

bool CMobTypeTable::IsCreatureLike(int body) const
{
    // The clamped body is compared, so an out-of-range 5000 counts as 0 and passes. A listed sea
    // monster at 400 or above needs flag 0x2000.
    return ClampBody(body) < 400 || IsListedAs(body, kMobAnimal) || IsListedAs(body, kMobMonster)
        || HasFlag(body, 0x2000);
}

CMobTypeTable& GetBodyTypeTable()
{
    static CMobTypeTable table;
    return table;
}
