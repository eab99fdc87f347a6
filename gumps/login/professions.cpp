/*
 * Reads the profession list from text into records, links them into a tree and answers lookups by
 * name, number and skill keyword. LoadProfessions fetches the file once and hands it to
 * ParseProfessions, which cuts it into lines, fills one record at a time through ReadKeyLine and
 * links the parents at the end. The result stays in one shared vector, and both the lookups and
 * the parent links are plain pointers into it. Those pointers hold only while that vector is
 * neither changed nor cleared.
 */
#include "gumps/login/professions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "app/file_manager.h"
#include "app/utilities.h"
#include "data/skill_names.h"

namespace {

std::vector<ProfessionRecord> g_professions;

// The position is the skill number SkillKeywordToNumber returns, Alchemy being 0 and Magery 25, so
// the order must not change.
constexpr std::array<const char*, 55> kSkillKeywords = { "Alchemy", "Anatomy", "AnimalLore", "ItemIdentification",
    "ArmsLore", "Parrying", "Begging", "Blacksmithy", "Bowcraft", "Peacemaking", "Camping", "Carpentry", "Cartography",
    "Cooking", "DetectingHidden", "Discordance", "EvaluatingIntelligence", "Healing", "Fishing", "ForensicEvaluation",
    "Herding", "Hiding", "Provocation", "Inscription", "Lockpicking", "Magery", "ResistingSpells", "Tactics",
    "Snooping", "Musicianship", "Poisoning", "Archery", "SpiritSpeak", "Stealing", "Tailoring", "AnimalTaming",
    "TasteIdentification", "Tinkering", "Tracking", "Veterinary", "Swordsmanship", "MaceFighting", "Fencing",
    "Wrestling", "Lumberjacking", "Mining", "Meditation", "Stealth", "RemoveTrap", "Necromancy", "Focus", "Chivalry",
    "Bushido", "Ninjitsu", "Spellweaving" };

// Folds only A to Z, so the result does not depend on the locale; other bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Splits off the next token of `rest` (leading separators skipped); empty when none is left.
std::string_view NextToken(std::string_view& rest, std::string_view separators)
{
    const size_t start = rest.find_first_not_of(separators);
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // The separator after the token stays in rest and is skipped by the next call: "Skill Magery
    // 50" gives "Skill" and leaves " Magery 50".
    const size_t end = rest.find_first_of(separators);
    const std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return token;
}

// The leading decimal number of a token (0 when there is none; out-of-range values saturate).
long long DecimalOf(std::string_view token)
{
    // strtoll needs a terminated string, which a view into the line is not, hence the short copy.
    const std::string text(token.substr(0, 32));
    return std::strtoll(text.c_str(), nullptr, 10);
}

int32_t ToInt32(long long v) { return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }
// Clamped before the cast so a large number can't wrap: 70000 becomes 32767.
int16_t ToInt16(long long v) { return static_cast<int16_t>(std::clamp<long long>(v, INT16_MIN, INT16_MAX)); }

constexpr std::string_view kBlanks = " \t\n\r";

// Handles one line by its first word. A blank line gives an empty key, which matches nothing, and
// a missing number reads as 0.
void ReadKeyLine(ProfessionRecord& record, std::string_view line)
{
    std::string_view rest = line;
    const std::string_view key = NextToken(rest, kBlanks);
    if (EqualNoCase(key, "Name")) {
        // The quote counts as a separator here, so quotes are dropped and the name ends at the
        // first blank.
        record.name = std::string(NextToken(rest, " \t\n\r\"").substr(0, kMaxProfessionName));
    } else if (EqualNoCase(key, "TrueName")) {
        // Unlike Name, this keeps inner blanks: the text runs to the closing quote or line end,
        // cut at the maximum length.
        const size_t start = rest.find_first_not_of(" \t\"");
        const std::string_view text = start == std::string_view::npos ? std::string_view() : rest.substr(start);
        record.displayName = std::string(text.substr(0, std::min(text.find_first_of("\"\r\n"), kMaxProfessionName)));
    } else if (EqualNoCase(key, "Desc")) {
        record.profession = ToInt32(DecimalOf(NextToken(rest, kBlanks)));
    } else if (EqualNoCase(key, "NameId")) {
        record.nameCliloc = ToInt32(DecimalOf(NextToken(rest, kBlanks)));
    } else if (EqualNoCase(key, "DescId")) {
        record.descCliloc = ToInt32(DecimalOf(NextToken(rest, kBlanks)));
    } else if (EqualNoCase(key, "TopLevel")) {
        if (EqualNoCase(NextToken(rest, kBlanks), "true"))
            record.topLevel = true;
    } else if (EqualNoCase(key, "Gump")) {
        record.gumpArt = ToInt32(DecimalOf(NextToken(rest, kBlanks)));
    } else if (EqualNoCase(key, "Type")) {
        // Any type other than Category makes the record a profession.
        record.category = EqualNoCase(NextToken(rest, kBlanks), "Category");
    } else if (EqualNoCase(key, "Children")) {
        // Blanks, commas, dots and quotes all separate names, so "Warrior, Mage" adds two
        // children.
        for (std::string_view child = NextToken(rest, " ,.\t\n\r\""); !child.empty();
             child = NextToken(rest, " ,.\t\n\r\"")) {
            if (record.children.size() >= kMaxProfessionListEntries)
                break;
            record.children.emplace_back(child.substr(0, kMaxProfessionName));
        }
    } else if (EqualNoCase(key, "Skill")) {
        const std::string_view keyword = NextToken(rest, kBlanks);
        const std::string_view value = NextToken(rest, kBlanks);
        // Each Skill line adds one entry. An unknown keyword is still stored, with number -1, so
        // later entries keep their position.
        if (!keyword.empty() && record.skills.size() < kMaxProfessionListEntries)
            record.skills.push_back({ static_cast<int16_t>(SkillKeywordToNumber(keyword)), ToInt16(DecimalOf(value)) });
    } else if (EqualNoCase(key, "Stat")) {
        const std::string_view stat = NextToken(rest, kBlanks);
        const int16_t value = ToInt16(DecimalOf(NextToken(rest, kBlanks)));
        if (EqualNoCase(stat, "Str"))
            record.strength = value;
        else if (EqualNoCase(stat, "Dex"))
            record.dexterity = value;
        else if (EqualNoCase(stat, "Int"))
            record.intelligence = value;
    }
}

// Walks up from the second record to the root, looking for the first.
bool IsAncestorOrSelf(const ProfessionRecord* candidate, const ProfessionRecord* of)
{
    // Parent links form no cycle (LinkProfessionParents keeps it so), so the walk ends.
    for (const ProfessionRecord* r = of; r; r = r->parent)
        if (r == candidate)
            return true;
    return false;
}

} // namespace

std::vector<ProfessionRecord> ParseProfessions(std::string_view text)
{
    std::vector<ProfessionRecord> records;
    ProfessionRecord current;
    while (!text.empty()) {
        // A line as a 255-byte line buffer takes it: at most 254 characters, the rest a further line.
        size_t length = std::min<size_t>(text.size(), 254);
        // The newline is kept in the line, so at least one character is removed on each pass and
        // the loop ends.
        const size_t newline = text.substr(0, length).find('\n');
        if (newline != std::string_view::npos)
            length = newline + 1;
        const std::string_view line = text.substr(0, length);
        text.remove_prefix(length);

        // The markers are found anywhere in a line, with case respected. Begin drops whatever was
        // collected, and End stores a copy.
        if (line.find("Begin") != std::string_view::npos)
            current = ProfessionRecord();
        else if (line.find("End") != std::string_view::npos)
            records.push_back(current);
        else
            ReadKeyLine(current, line);
    }
    // Linking waits until the vector is complete, because growing it would move the records and
    // break the parent pointers. Returning it by move keeps their addresses; a copy would still
    // point into the old vector.
    LinkProfessionParents(records);
    return records;
}

void LinkProfessionParents(std::vector<ProfessionRecord>& records)
{
    // Old links are cleared first so the ancestor walk below sees only links made in this run.
    for (ProfessionRecord& r : records)
        r.parent = nullptr;
    // If several records list the same child, the last one becomes its parent. If A lists B and B
    // lists A, B gets parent A, and the link back is skipped, so A stays a root.
    for (ProfessionRecord& first : records)
        for (const std::string& child : first.children)
            for (ProfessionRecord& r : records)
                if (EqualNoCase(r.name, child) && !IsAncestorOrSelf(&r, &first))
                    r.parent = &first;
}

const std::vector<ProfessionRecord>& GetProfessions() { return g_professions; }

void LoadProfessions()
{
    // A failed read leaves the list empty, so the next call tries again.
    if (!g_professions.empty())
        return;
    void* buffer = nullptr;
    const uint32_t size = FileManager::ReadWholeFile("prof.txt", &buffer);
    if (size == 0 || !buffer)
        return;
    // The text is copied by its size, which lets the file buffer be freed before parsing.
    const std::string text(static_cast<const char*>(buffer), size);
    MemFree(buffer);
    g_professions = ParseProfessions(text);
}

// Record pointers obtained earlier, such as those held by buttons, are invalid after this.
void ResetProfessions() { g_professions.clear(); }

// With duplicate names the first in file order wins. The pointer refers into the shared list.
const ProfessionRecord* FindProfession(std::string_view name)
{
    for (const ProfessionRecord& r : g_professions)
        if (EqualNoCase(r.name, name))
            return &r;
    return nullptr;
}

// Records without a Desc line have number 0, so looking up 0 can find the first of them.
const ProfessionRecord* FindProfessionByNumber(int32_t profession)
{
    for (const ProfessionRecord& r : g_professions)
        if (r.profession == profession)
            return &r;
    return nullptr;
}

int32_t SkillKeywordToNumber(std::string_view keyword)
{
    for (size_t i = 0; i < kSkillKeywords.size(); ++i)
        if (EqualNoCase(keyword, kSkillKeywords[i]))
            return static_cast<int32_t>(i);
    return -1;
}

bool IsSkillOfferedAtCreation(int skill)
{
    // The range check must come before the table is indexed.
    if (skill < 0 || skill >= kMaxSkills)
        return false;
    // Compares the table's names, which contain blanks, and not the joined keywords used in the
    // file.
    const std::string_view name = GetSkillNames().names[skill];
    return !(EqualNoCase(name, "stealth") || EqualNoCase(name, "remove trap") || EqualNoCase(name, "spellweaving"));
}
