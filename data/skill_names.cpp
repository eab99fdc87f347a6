/*
 * Keeps one shared table of skill names with their usable bytes, plus an order array that lists
 * the slots by name. Loading from the indexed data files and setting a single name both end by
 * sorting again, so order matches the names whenever either returns. Names stay in their slots;
 * only order is rearranged.
 */
#include "data/skill_names.h"

#include <algorithm>
#include <cstring>

#include "data/data_files.h"

namespace {

SkillNameTable& Table()
{
    static SkillNameTable table {};
    return table;
}

bool NameGreater(const char* a, const char* b)
{
    return std::strcmp(a, b) > 0; // strcmp compares as unsigned bytes
}

void SortSkillNames(SkillNameTable& table)
{
    for (int i = 0; i < table.count; ++i)
        table.order[i] = static_cast<uint8_t>(i);
    // A bubble sort keeps equal names in slot order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // Swapping only on strictly greater lets the loop end when names are equal. With fewer
        // than two names nothing is compared.
        for (int i = 0; i + 1 < table.count; ++i) {
            if (NameGreater(table.names[table.order[i]], table.names[table.order[i + 1]])) {
                std::swap(table.order[i], table.order[i + 1]);
                swapped = true;
            }
        }
    }
}

} // namespace

void LoadSkillNames()
{
    SkillNameTable& table = Table();
    table.count = 0;
    for (int skill = 0; skill < kMaxSkills; ++skill) {
        int32_t length = 0;
        const uint8_t* record = LookupIdxRecord(kFileSkillsIdx, kFileSkills, skill, &length, nullptr);
        // A record needs its usable byte; an empty one counts as absent.
        if (!record || length < 1)
            continue;
        // Slots are packed: if skill 2 has no record, skill 3 lands in slot 2.
        int slot = table.count;
        table.usable[slot] = record[0];
        // The length counts the usable byte, so a record of 10 holds up to 9 name bytes. The cap
        // of 79 puts the terminator at index 79 at most.
        size_t nameLength = std::min<size_t>(static_cast<size_t>(length) - 1, 79);
        const uint8_t* name = record + 1;
        size_t n = 0;
        while (n < nameLength && name[n] != 0) {
            table.names[slot][n] = static_cast<char>(name[n]);
            ++n;
        }
        table.names[slot][n] = '\0';
        ++table.count;
    }

    SortSkillNames(table);
}

const SkillNameTable& GetSkillNames() { return Table(); }

bool SetSkillName(int index, uint8_t flag, std::string_view name)
{
    if (index < 0 || index >= kMaxSkills)
        return false;
    SkillNameTable& table = Table();
    table.usable[index] = flag;
    // Cuts at the first null character; when there is none, find returns npos and min keeps the
    // full size.
    name = name.substr(0, std::min(name.find('\0'), name.size()));
    const size_t n = std::min<size_t>(name.size(), 79);
    std::memcpy(table.names[index], name.data(), n);
    table.names[index][n] = '\0';
    // The count only grows here: index 5 on an empty table makes it 6, and slots 0 to 4 are sorted
    // too.
    table.count = std::max(table.count, index + 1);
    SortSkillNames(table);
    return true;
}
