/*
 * Reads two conversion tables from text files in the install folder and answers which body, item
 * animation or paperdoll gump to draw instead. Each loader empties its shared table before
 * reading, so a reload keeps nothing of the old file. A line is parsed in full before anything is
 * stored, so an incomplete one changes nothing. The equipment lookups fall back to the item's own
 * animation id when the table has no entry.
 */
#include "data/body_conversion.h"

#include <cstdint>
#include <string>

#include "app/file_manager.h"
#include "data/data_files.h"
#include "data/text_lines.h"
#include "platform/path_resolve.h"

namespace {

// Both files are read through a 254-character line buffer.
constexpr size_t kConversionLineLength = 254;
constexpr int kPaperdollGumpBase = 50000;

// id + 50000, held inside the int range (a hostile file may give an id near the limit).
int PaperdollGump(int32_t id)
{
    // Added in 64 bits because 2147483647 + 50000 does not fit an int. Only the upper limit needs
    // a check, since adding a positive base cannot pass the lower one.
    int64_t gump = static_cast<int64_t>(id) + kPaperdollGumpBase;
    return gump > INT32_MAX ? INT32_MAX : static_cast<int>(gump);
}

// The file in the install folder, its name matched without regard to case.
std::string InstallFilePath(const char* name)
{
    // Nothing is put between folder and name, so the folder string has to end in its own
    // separator.
    const char* dir = FileManager::GetInstallDir();
    return platform::ResolvePathNoCase(std::string(dir ? dir : "") + name);
}

} // namespace

void BodyConvTable::Clear()
{
    for (auto& row : rows_)
        row.fill(-1);
}

void BodyConvTable::LoadText(std::string_view text)
{
    data::ForEachTextLine(text, kConversionLineLength, [this](std::string_view line) {
        std::string_view rest = data::CutComment(line);
        int32_t fields[5];
        // The return leaves only the lambda: this line is dropped and the walk goes on with the
        // next.
        for (int32_t& field : fields)
            if (!data::ScanDecimal(rest, field))
                return;
        if (fields[0] < 0 || fields[0] >= kBodyConvBodies)
            return;
        // Column 0 holds set 1. The line "400 -1 200 -1 -1" stores 200 in column 1 of row 400, so
        // Get(400, 2) answers 200 and the other sets answer -1.
        for (int set = 0; set < kBodyConvSets; ++set)
            rows_[static_cast<size_t>(fields[0])][static_cast<size_t>(set)] = fields[set + 1];
    });
}

int32_t BodyConvTable::Get(int body, int set) const
{
    // Both limits are tested before the casts, as set 0 would otherwise become a huge column
    // index.
    if (body < 0 || body >= kBodyConvBodies || set < 1 || set > kBodyConvSets)
        return -1;
    return rows_[static_cast<size_t>(body)][static_cast<size_t>(set - 1)];
}

bool BodyConvTable::HasUsableConversion(int body) const
{
    for (int set = 1; set <= kBodyConvSets; ++set) {
        // A conversion into a set that cannot be drawn from does not count, and the search goes on
        // to the next set.
        if (Get(body, set) != -1 && IsSetUsable(set))
            return true;
    }
    return false;
}

bool BodyConvTable::IsSetUsable(int set)
{
    if (set == 1)
        return IsDataFilePresent(kFileAnim2Idx) && IsDataFilePresent(kFileAnim2);
    if (set == 2)
        return IsDataFilePresent(kFileAnim3Idx) && IsDataFilePresent(kFileAnim3);
    // A number outside 1 to 4 ends here as false.
    return set == 3 || set == 4;
}

BodyConvTable& GetBodyConvTable()
{
    static BodyConvTable table;
    return table;
}

void LoadBodyConversion()
{
    BodyConvTable& table = GetBodyConvTable();
    table.Clear();
    std::string text;
    if (data::ReadTextFile(InstallFilePath("bodyconv.def"), text))
        table.LoadText(text);
}

void EquipConvTable::LoadText(std::string_view text)
{
    data::ForEachTextLine(text, kConversionLineLength, [this](std::string_view line) {
        std::string_view rest = data::CutComment(line);
        int32_t body = 0, item = 0;
        EquipConvEntry entry;
        // The fields are scanned in file order and the first failure stops the rest, so the
        // half-filled entry is discarded.
        if (!data::ScanDecimal(rest, body) || !data::ScanDecimal(rest, item)
            || !data::ScanDecimal(rest, entry.animation) || !data::ScanDecimal(rest, entry.gump)
            || !data::ScanHex(rest, entry.hue))
            return;
        // A body's inner map is created by its first complete line, so BodyCount counts only
        // bodies with a conversion.
        entries_[body][item] = entry;
    });
}

// The result points into the map itself: it stays valid while other entries are added and ends
// with Clear.
const EquipConvEntry* EquipConvTable::Find(int body, int itemAnimation) const
{
    auto byBody = entries_.find(body);
    if (byBody == entries_.end())
        return nullptr;
    auto byItem = byBody->second.find(itemAnimation);
    return byItem == byBody->second.end() ? nullptr : &byItem->second;
}

EquipConvTable& GetEquipConvTable()
{
    static EquipConvTable table;
    return table;
}

void LoadEquipConversion()
{
    EquipConvTable& table = GetEquipConvTable();
    table.Clear();
    std::string text;
    if (data::ReadTextFile(InstallFilePath("Equipconv.def"), text))
        table.LoadText(text);
}

int GetEquipConvAnim(int body, int itemAnimation)
{
    const EquipConvEntry* entry = GetEquipConvTable().Find(body, itemAnimation);
    return entry ? entry->animation : itemAnimation;
}

int GetEquipConvGump(int body, int itemAnimation)
{
    const EquipConvEntry* entry = GetEquipConvTable().Find(body, itemAnimation);
    // With -1 the gump follows the converted animation: animation 500 gives gump 50500.
    if (entry && entry->gump == -1)
        return PaperdollGump(entry->animation);
    if (entry && entry->gump > 0)
        return entry->gump;
    // Reached without an entry, or with a gump of 0 or below -1. The item's own id then counts:
    // 400 gives 50400.
    return PaperdollGump(itemAnimation);
}
