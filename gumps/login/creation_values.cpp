/*
 * Gathers the values of a new character into one shared record and starts the create request.
 * CollectCharacterCreationChoices reads the open creation windows, the session and the login
 * tables, picks a slot, and writes the result to the record, the session, the slot table and the
 * settings before it calls CreateCharacter.
 */
#include "gumps/login/creation_values.h"

#include <algorithm>

#include "app/character_data.h"
#include "app/login_steps.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/start_map_gump.h"
#include "net/server_list_messages.h"

namespace {
CharacterCreationChoices g_choices;
} // namespace

CharacterCreationChoices& GetCharacterCreationChoices() { return g_choices; }

uint8_t StartLocationForChoice(int chosen, const std::vector<int32_t>& table)
{
    // 255 stands for "no entry", both for an empty table and for an index past its end.
    if (table.empty())
        return 255;
    const size_t index = static_cast<size_t>(std::max(chosen, 0));
    if (index >= table.size())
        return 255;
    return static_cast<uint8_t>(table[index]);
}

uint32_t LowestFreeSlot(std::span<const int32_t> usedSlots)
{
    // At most six values are examined, so the result lies between 0 and 6. Used slots 0, 1 and 3
    // give 2; 0 to 5 give 6.
    const std::span<const int32_t> listed = usedSlots.first(std::min<size_t>(usedSlots.size(), 6));
    uint32_t slot = 0;
    while (std::find(listed.begin(), listed.end(), static_cast<int32_t>(slot)) != listed.end())
        ++slot;
    return slot;
}

void CollectCharacterCreationChoices()
{
    CharacterCreationChoices& choices = GetCharacterCreationChoices();
    SessionState& session = GetSession();
    const LoginTables& tables = GetLoginTables();

    // Without an open creation window the appearance values already in the record are kept.
    if (const CCharCreationGump* creation = CharCreationGumpGlobal())
        CopyAppearanceChoices(*creation, choices);
    const CStartMapGump* map = StartMapGumpGlobal();
    choices.startLocation = StartLocationForChoice(map ? map->chosenLocation : 0, tables.startIndexes);

    std::vector<int32_t> used;
    for (const CharacterSlot& row : tables.slots)
        if (row.index >= 0 && !row.name.empty())
            used.push_back(row.index);
    choices.slot = LowestFreeSlot(used);
    choices.name = session.characterName;
    session.currentSlot = static_cast<int>(choices.slot);
    // The character table's row of that slot (a free row takes it) holds the new name.
    std::array<CharacterSlot, kCharacterSlots>& rows = GetLoginTables().slots;
    auto row = std::find_if(rows.begin(), rows.end(),
        [&](const CharacterSlot& r) { return r.index == static_cast<int32_t>(choices.slot); });
    // Only when no row has this index is the first unnamed row taken. If there is none either, the
    // table stays unchanged.
    if (row == rows.end())
        row = std::find_if(rows.begin(), rows.end(), [](const CharacterSlot& r) { return r.name.empty(); });
    if (row != rows.end()) {
        row->index = static_cast<int32_t>(choices.slot);
        row->name = session.characterName;
    }
    session.speechHue = 52;
    session.emoteHue = 549;

    const std::string slotText = std::to_string(choices.slot);
    WriteConfigKey(kCfgPlayerName, session.characterName, 0);
    WriteConfigKey(kCfgDefaultChar, slotText, 0);
    // Comes last, after the record, session and settings are filled in.
    CreateCharacter();
}
