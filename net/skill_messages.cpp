/*
 * Decodes the skill message, whose first byte selects a single change, a set of skill names or a
 * whole list. The player's own values go into one table and are copied line by line to the own
 * skill window; another's list goes only to the other window. Rows are zero-based in the table and
 * the windows, whichever numbering the message uses, and the windows are refreshed after the
 * values are written.
 */
#include "net/skill_messages.h"

#include <string_view>

#include "app/report.h"
#include "data/skill_names.h"
#include "gumps/character/skill_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/target_lists.h"

namespace {

std::array<SkillEntry, kSkillCount> g_skills;

void ReadSkillNames(CMessageReader& reader)
{
    const uint16_t count = reader.UInt16();
    // A name's position is its skill index. Names are set as they are read, so those before a
    // cut-off or surplus record stay changed.
    for (int i = 0; i < count; ++i) {
        const uint8_t flag = reader.Byte();
        const uint8_t length = reader.Byte();
        const std::span<const uint8_t> name = reader.ReadBytes(length);
        if (reader.HasOverrun()) {
            ReportError("Skill names (0x3A): %u announced, %d in the message\n", count, i);
            return;
        }
        if (i >= kSkillCount) {
            ReportError("Skill names (0x3A): %u names for %d skills; the rest are ignored\n", count, kSkillCount);
            return;
        }
        SetSkillName(i, flag, std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
    }
}

void ReadOneSkill(CMessageReader& reader, bool withCap)
{
    const uint16_t index = reader.UInt16();
    SkillEntry entry;
    entry.value = reader.UInt16();
    entry.baseValue = reader.UInt16();
    entry.lock = reader.Byte();
    entry.cap = withCap ? reader.UInt16() : kDefaultSkillCap;
    // The index is zero-based here, unlike in a whole list: 5 here and 6 there both mean row 5.
    if (index >= kSkillCount) {
        ReportError("Skill update (0x3A): skill %u is not one of the %d skills; dropped\n", index, kSkillCount);
        return;
    }
    // The notice compares against the value still in the table.
    ReportSkillChange(index, entry.value, g_skills[index].value);
    g_skills[index] = entry;
    SetSkillGumpLine(SkillWindowKind::kOwn, index, entry);
    RefreshSkillGump(SkillWindowKind::kOwn);
}

void ReadSkillList(CMessageReader& reader, uint8_t type)
{
    // A pending window is shown before the lines are set; clearing the flag keeps the next list
    // from showing it again.
    if (IsSkillGumpPending()) {
        ShowSkillGump();
        SetSkillGumpPending(false);
    }
    // Types 0 and 2 are the player's own list, 1 and 3 another's; only type 0 comes without caps.
    const bool own = type == 0 || type == 2;
    const bool withCap = type != 0;
    // Skills that an own list leaves out read as zero in the table afterwards.
    if (own)
        ClearSkillTable();
    else
        CreateOtherSkillGump();
    int dropped = 0;
    uint16_t firstDropped = 0;
    // A number of 0 ends the list early; otherwise it stops after kSkillCount entries, dropped
    // ones included.
    for (int read = 0; read < kSkillCount; ++read) {
        const uint16_t number = reader.UInt16();
        if (number == 0)
            break;
        SkillEntry entry;
        entry.value = reader.UInt16();
        entry.baseValue = reader.UInt16();
        entry.lock = reader.Byte();
        entry.cap = withCap ? reader.UInt16() : kDefaultSkillCap;
        // Tested after the entry's fields are read, so that the next number is taken from the
        // right place.
        if (number > kSkillCount) {
            if (dropped++ == 0)
                firstDropped = number;
            continue;
        }
        const int line = number - 1;
        if (own) {
            g_skills[size_t(line)] = entry;
            SetSkillGumpLine(SkillWindowKind::kOwn, line, entry);
        } else {
            SetSkillGumpLine(SkillWindowKind::kOther, line, entry);
        }
    }
    // One line for the message, however many of its entries were dropped.
    if (dropped > 0)
        ReportError("Skill list (0x3A): %d entries name no skill (the first %u; there are %d); dropped\n", dropped,
            firstDropped, kSkillCount);
    RefreshSkillGump(SkillWindowKind::kOwn);
    if (!own)
        RefreshSkillGump(SkillWindowKind::kOther);
}

} // namespace

std::array<SkillEntry, kSkillCount>& GetSkillTable() { return g_skills; }

// The cap becomes 0 too, not kDefaultSkillCap.
void ClearSkillTable() { g_skills.fill(SkillEntry { 0, 0, 0, 0 }); }

void HandleSkillListMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint8_t type = reader.Byte();
    switch (type) {
    case 0xFF:
    case 0xDF:
        ReadOneSkill(reader, type == 0xDF);
        return;
    case 0xFE:
        ReadSkillNames(reader);
        return;
    case 0:
    case 1:
    case 2:
    case 3:
        ReadSkillList(reader, type);
        return;
    default:
        ReportError("Skill list (0x3A): unknown list type 0x%02X; dropped\n", type);
        return;
    }
}

void RegisterSkillHandlers() { RegisterMessageHandler(0x3A, HandleSkillListMessage); }
