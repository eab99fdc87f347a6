#pragma once
// The profession list of character creation, read once per run from prof.txt: records of
// professions (fixed stats and skills) and categories (names of the records shown inside them),
// with the skill keyword table and the skills a new character may choose.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ProfessionSkill {
    int16_t skill = -1;
    int16_t value = 0;
};

struct ProfessionRecord {
    std::string name; // the key "Children" lists name
    std::string displayName;
    int32_t profession = 0; // sent in the create request
    int32_t nameCliloc = 0;
    int32_t descCliloc = 0;
    int32_t gumpArt = 0;
    bool category = false;
    int16_t strength = 0;
    int16_t dexterity = 0;
    int16_t intelligence = 0;
    std::vector<ProfessionSkill> skills;
    std::vector<std::string> children;
    bool topLevel = false;
    const ProfessionRecord* parent = nullptr;
};

// A record's name holds this many characters; a list holds at most this many skills or children
// (a line is at most 254 characters, so a longer list cannot come from one line of the file).
constexpr size_t kMaxProfessionName = 127;
constexpr size_t kMaxProfessionListEntries = 128;

// The records of a prof.txt text, in file order, with their parent links set. Lines longer than
// 254 characters are read in pieces; unknown keys and a record without "End" are ignored.
std::vector<ProfessionRecord> ParseProfessions(std::string_view text);
// For every record and every child name, the record with that name (case ignored) gets the first
// as its parent, unless that would make a record its own ancestor.
void LinkProfessionParents(std::vector<ProfessionRecord>& records);

// The loaded list (empty until LoadProfessions found records).
const std::vector<ProfessionRecord>& GetProfessions();
// Reads prof.txt through the file manager when the list is still empty.
void LoadProfessions();
// Empties the list so the next load reads the file again.
void ResetProfessions();
// The record with that name (case ignored), or null.
const ProfessionRecord* FindProfession(std::string_view name);
// The record with that profession number, or null.
const ProfessionRecord* FindProfessionByNumber(int32_t profession);

// The skill number of a keyword (a skill name without blanks, case ignored), or -1.
int32_t SkillKeywordToNumber(std::string_view keyword);
// False for the skills a new character may not choose (stealth, remove trap, spellweaving).
bool IsSkillOfferedAtCreation(int skill);
