// The macro files and vocabularies: keynames.txt, macros2d.txt (8-bit headers, UTF-16 step lines),
// the action table with its older names, the argument words and the step text.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/file_manager.h"
#include "app/report.h"
#include "app/server_config_sync.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "app/settings_file.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "data/skill_names.h"
#include "gump/macros.h"
#include "platform/key_names.h"
#include "platform/path_resolve.h"
#include "world/spells/spell_catalogue.h"

namespace {

// The file that is read and written. The older name is used only as a source to copy from, and the
// list is never saved under it.
constexpr const char* kMacroFileName = "macros2d.txt";
constexpr const char* kOlderMacroFileName = "macros.txt";
// Only the existence of a file with this name in the working folder counts: it turns the copying
// of the older macro file off.
constexpr const char* kCopyMarkerName = "tempNewBuffWithFile";
constexpr const char* kKeyNamesFileName = "keynames.txt";
// Ends each macro. The whole line must equal it; a line with a trailing blank would be taken for a
// step.
constexpr const char* kMacroEnd = "########";
// The line buffer is 256 bytes whose last two always stay zero.
constexpr size_t kLineLimit = 254;
// A step is written as '+' and two bytes a character, so a line keeps 126 characters of it. A longer
// step (an 8-bit line edited by hand) is cut to that on reading, so that what is kept in memory is
// what is written back and read again.
constexpr size_t kStepLimit = (kLineLimit - 1) / 2;
// A macro file is a few kilobytes; anything near this is not one.
constexpr size_t kMaxMacroFileSize = 16u << 20;
// Limit passed on when a key's name is fetched for a header. It keeps the name and its three flags
// within the 64 bytes the header is formatted in.
constexpr size_t kKeyNameLimit = 20;

struct ActionRow {
    const char* name;
    MacroArgumentKind kind;
};

// The row number is the action number, so the rows must follow the order of the action constants.
// The names are written to the macro files: renaming one makes saved steps unreadable unless the
// old name is added to kOlderNames.
constexpr ActionRow kActions[kMacroActionCount] = {
    { "NULL", MacroArgumentKind::kNone },
    { "Say", MacroArgumentKind::kText },
    { "Emote", MacroArgumentKind::kText },
    { "Whisper", MacroArgumentKind::kText },
    { "Yell", MacroArgumentKind::kText },
    { "Walk", MacroArgumentKind::kDirection },
    { "War/Peace", MacroArgumentKind::kNone },
    { "Paste", MacroArgumentKind::kNone },
    { "Open", MacroArgumentKind::kWindow },
    { "Close", MacroArgumentKind::kWindow },
    { "Minimize", MacroArgumentKind::kWindow },
    { "Maximize", MacroArgumentKind::kWindow },
    { "OpenDoor", MacroArgumentKind::kNone },
    { "UseSkill", MacroArgumentKind::kSkill },
    { "LastSkill", MacroArgumentKind::kNone },
    { "CastSpell", MacroArgumentKind::kSpell },
    { "LastSpell", MacroArgumentKind::kNone },
    { "LastObject", MacroArgumentKind::kNone },
    { "Bow", MacroArgumentKind::kNone },
    { "Salute", MacroArgumentKind::kNone },
    { "QuitGame", MacroArgumentKind::kNone },
    { "AllNames", MacroArgumentKind::kNone },
    { "LastTarget", MacroArgumentKind::kNone },
    { "TargetSelf", MacroArgumentKind::kNone },
    { "Arm/Disarm", MacroArgumentKind::kHand },
    { "WaitForTarg", MacroArgumentKind::kNone },
    { "TargetNext", MacroArgumentKind::kNone },
    { "AttackLast", MacroArgumentKind::kNone },
    { "Delay", MacroArgumentKind::kText },
    { "CircleTrans", MacroArgumentKind::kNone },
    { "Command", MacroArgumentKind::kNone },
    { "CloseGumps", MacroArgumentKind::kNone },
    { "AlwaysRun", MacroArgumentKind::kNone },
    { "SaveDesktop", MacroArgumentKind::kNone },
    { "KillGumpOpen", MacroArgumentKind::kNone },
    { "PrimaryAbility", MacroArgumentKind::kNone },
    { "SecondaryAbility", MacroArgumentKind::kNone },
    { "EquipLastWeapon", MacroArgumentKind::kNone },
    { "SetUpdateRange", MacroArgumentKind::kText },
    { "ModifyUpdateRange", MacroArgumentKind::kText },
    { "IncreaseUpdateRange", MacroArgumentKind::kNone },
    { "DecreaseUpdateRange", MacroArgumentKind::kNone },
    { "MaxUpdateRange", MacroArgumentKind::kNone },
    { "MinUpdateRange", MacroArgumentKind::kNone },
    { "DefaultUpdateRange", MacroArgumentKind::kNone },
    { "UpdateRangeInfo", MacroArgumentKind::kNone },
    { "EnableRangeColor", MacroArgumentKind::kNone },
    { "DisableRangeColor", MacroArgumentKind::kNone },
    { "ToggleRangeColor", MacroArgumentKind::kNone },
    { "InvokeVirtue", MacroArgumentKind::kVirtue },
    { "SelectNext", MacroArgumentKind::kTargetKind },
    { "SelectPrevious", MacroArgumentKind::kTargetKind },
    { "SelectNearest", MacroArgumentKind::kTargetKind },
    { "AttackSelectedTarget", MacroArgumentKind::kNone },
    { "UseSelectedTarget", MacroArgumentKind::kNone },
    { "CurrentTarget", MacroArgumentKind::kNone },
    { "TargetSystemOn/Off", MacroArgumentKind::kNone },
    { "ToggleBuffIconWindow", MacroArgumentKind::kNone },
};

struct OlderName {
    const char* name;
    int action;
};
// These are understood on reading only. A step read as "WresDisarm" becomes the PrimaryAbility
// action and is written back under that name.
constexpr OlderName kOlderNames[] = {
    { "WresDisarm", kMacroPrimaryAbility },
    { "WresStun", kMacroSecondaryAbility },
    { "UseLastObject", kMacroLastObject },
    { "ToggleReticleOn/Off", kMacroTargetSystem },
};

// The words stand in the macro file, the labels are for display. Both are indexed by the same
// direction number, so the two arrays must keep one order.
constexpr const char* kDirectionWords[8] = { "NW", "N", "NE", "E", "SE", "S", "SW", "W" };
constexpr const char* kDirectionLabels[8] = { "NW (top)", "N (topright)", "NE (right)", "E (bottomright)",
    "SE (bottom)", "S (bottomleft)", "SW (left)", "W (topleft)" };
// Indexed by the window constants and also written to the file, so both the order and the spelling
// matter.
constexpr const char* kWindowNames[kMacroWindowCount]
    = { "Configuration", "Paperdoll", "Status", "Journal", "Skills", "MageSpellbook", "Chat", "Backpack", "Overview",
          "Mail", "PartyManifest", "PartyChat", "NecroSpellbook", "PaladinSpellbook", "CombatBook", "BushidoSpellbook",
          "NinjitsuSpellbook", "Guild", "SpellWeavingSpellbook", "QuestLog" };
// The virtues are the demo world's; the shard only hears their numbers.
constexpr const char* kVirtueNames[3] = { "Courage", "Mercy", "Resolve" };
// Kept from 0 here, while the step's argument counts from 1: Hostile is argument 1. The virtues
// above work the same way.
constexpr const char* kTargetKindNames[5] = { "Hostile", "Party", "Follower", "Object", "Mobile" };

std::vector<Macro> g_macros;
// The index is the scan code. An empty entry is a key without a name, which no header can refer
// to.
std::array<std::string, kMacroKeyNameCount> g_keyNames;
// The file image of the macros as last read or written: an unchanged list is not written again.
std::string g_savedImage;

// Case matters, unlike for key names. The byte is compared as unsigned, so 0xE9 equals the unit
// U+00E9 instead of a negative number that would match nothing.
bool EqualsExactly(std::u16string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != static_cast<unsigned char>(b[i]))
            return false;
    return true;
}

// Turns each byte into the unit of the same value. Without the cast, bytes from 0x80 up would be
// sign-extended where char is signed, and 0xE9 would become 0xFFE9.
std::u16string Widen(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

// Splits at blanks only; a tab stays part of a word. Leading, trailing and repeated blanks yield
// no empty words.
std::vector<std::u16string> SplitWords(std::u16string_view text)
{
    std::vector<std::u16string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == u' ')
            ++at;
        const size_t start = at;
        while (at < text.size() && text[at] != u' ')
            ++at;
        if (at > start)
            words.emplace_back(text.substr(start, at - start));
    }
    return words;
}

// Joins from word "first" on with single blanks, so "Say hello   there" read from a file keeps the
// text "hello there". When "first" lies past the end the result is empty.
std::u16string JoinWords(const std::vector<std::u16string>& words, size_t first)
{
    std::u16string out;
    for (size_t i = first; i < words.size(); ++i) {
        if (!out.empty())
            out.push_back(u' ');
        out += words[i];
    }
    return out;
}

// At most 60 bytes go into the report, with control and non-ASCII bytes shown as dots, since a
// line may hold UTF-16 or plain binary data.
std::string PrintableForReport(std::string_view line)
{
    std::string out;
    for (char c : line.substr(0, 60))
        out.push_back(c >= 0x20 && c < 0x7F ? c : '.');
    return out;
}

std::string WorkingFolderFile(std::string_view name)
{
    const std::string& dir = GetSession().currentDir;
    // An empty working folder becomes "./", so path.back() below always has a character to look
    // at.
    std::string path = dir.empty() ? std::string("./") : dir;
    if (path.back() != '/' && path.back() != '\\')
        path.push_back('/');
    path += name;
    return platform::ResolvePathNoCase(path);
}

// False means there is nothing to parse, so the caller may try another place; an empty file is
// read with success. The error_code forms are used so that a missing or unreadable path does not
// throw.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxMacroFileSize) {
        ReportError("LoadMacros - %s is too large for a macro file; not read\n", path.c_str());
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    out.resize(static_cast<size_t>(size));
    const size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), file);
    std::fclose(file);
    // A file that shrank or failed during reading gives the bytes that did arrive, not a tail of
    // zeros.
    out.resize(got);
    return true;
}

// Before the macro file of a folder is opened, an older macros.txt there is copied to it once.
void CopyOlderMacroFile(const std::string& path)
{
    // Three things rule the copy out, tested in turn: the marker file, a macro file already at the
    // path, and no older file in the same folder. An existing macro file is thus not overwritten,
    // and skip_existing covers one that appears in between.
    std::error_code ec;
    if (std::filesystem::exists(WorkingFolderFile(kCopyMarkerName), ec))
        return;
    if (std::filesystem::exists(path, ec))
        return;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::string older = platform::ResolvePathNoCase((folder / kOlderMacroFileName).string());
    if (!std::filesystem::is_regular_file(older, ec))
        return;
    std::filesystem::copy_file(older, path, std::filesystem::copy_options::skip_existing, ec);
    if (ec)
        ReportError("LoadMacros - %s could not be copied to %s\n", older.c_str(), path.c_str());
}

void LoadKeyNames()
{
    // Cleared first, so a failed read leaves no names at all. ParseMacroFile then finds no key for
    // any header and skips each macro with a report.
    for (std::string& name : g_keyNames)
        name.clear();
    std::vector<uint8_t> bytes;
    // The working folder is the install folder when the client is started from it; a client started
    // elsewhere finds the installed file there.
    if (!ReadWholeFile(WorkingFolderFile(kKeyNamesFileName), bytes)
        && !ReadWholeFile(platform::ResolvePathNoCase(MakeInstallPath(kKeyNamesFileName)), bytes))
        return;
    MacroFileReader reader(bytes);
    std::string line;
    // Line n names scan code n, so blank lines count and must not be dropped. Lines beyond the
    // array are left unread.
    for (size_t n = 0; n < g_keyNames.size() && ReadMacroFileLine(reader, line); ++n)
        g_keyNames[n] = line;
}

// The scan code whose name the header names, -1 for none. Names are compared without regard to
// case; an empty name names no key.
int FindKeyName(std::string_view name, const std::array<std::string, kMacroKeyNameCount>& keyNames)
{
    if (name.empty())
        return -1;
    // The first scan code wins when two keys share a name, so a header with that name is bound to
    // the lower code.
    for (size_t code = 0; code < keyNames.size(); ++code) {
        const std::string& known = keyNames[code];
        if (known.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(known[i]))
                == std::tolower(static_cast<unsigned char>(name[i]));
        if (same)
            return static_cast<int>(code);
    }
    return -1;
}

// A header: the last three '0' or '1' characters from the end are the flags (ctrl, alt, shift);
// the text before them, without its trailing blanks, is the key name.
bool ParseHeader(const std::string& line, std::string& name, uint8_t flags[3])
{
    // For "F1 1 0 1" the scan from the end sets shift to 1, alt to 0 and ctrl to 1, then stops,
    // leaving "F1 " to be trimmed to "F1". Stopping at three keeps the digit in the key's own
    // name, which is why a header must carry all three flags.
    int found = 0;
    size_t at = line.size();
    while (at > 0 && found < 3) {
        --at;
        if (line[at] == '0' || line[at] == '1')
            flags[2 - found++] = line[at] == '1' ? 1 : 0;
    }
    if (found < 3)
        return false;
    name = line.substr(0, at);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    return true;
}

} // namespace

// ---- The list ----

std::vector<Macro>& MacroList() { return g_macros; }

// With an empty image the next SaveMacros writes any list that is not empty, even one that has not
// changed.
void ForgetSavedMacroImage() { g_savedImage.clear(); }
std::array<std::string, kMacroKeyNameCount>& MacroKeyNames() { return g_keyNames; }

// ---- Names and vocabularies ----

const char* GetMacroActionName(int action)
{
    return action >= 0 && action < kMacroActionCount ? kActions[action].name : nullptr;
}

// Starts at 1, so the "NULL" row cannot be chosen by name; it and unknown words both give
// kMacroNull. Current names are searched before the older ones.
int FindMacroAction(std::u16string_view name)
{
    for (int action = 1; action < kMacroActionCount; ++action)
        if (EqualsExactly(name, kActions[action].name))
            return action;
    for (const OlderName& older : kOlderNames)
        if (EqualsExactly(name, older.name))
            return older.action;
    return kMacroNull;
}

MacroArgumentKind GetMacroArgumentKind(int action)
{
    // A number outside the table counts as an action without argument, so callers need not check
    // the range first.
    return action >= 0 && action < kMacroActionCount ? kActions[action].kind : MacroArgumentKind::kNone;
}

const char* GetMacroWindowName(int window)
{
    return window >= 0 && window < kMacroWindowCount ? kWindowNames[window] : "";
}
const char* GetMacroDirectionLabel(int direction)
{
    return direction >= 0 && direction < 8 ? kDirectionLabels[direction] : "";
}
const char* GetMacroHandLabel(int hand) { return hand == 1 ? "Left Hand" : hand == 2 ? "Right Hand" : ""; }
const char* GetMacroVirtueName(int virtue) { return virtue >= 1 && virtue <= 3 ? kVirtueNames[virtue - 1] : ""; }
const char* GetMacroTargetKindName(int kind) { return kind >= 1 && kind <= 5 ? kTargetKindNames[kind - 1] : ""; }

// Returns the skill's number or -1. The search runs to the end of the table, so of two skills with
// one name the later is returned.
int FindSkillByName(std::u16string_view name)
{
    const SkillNameTable& skills = GetSkillNames();
    int found = -1;
    for (int i = 0; i < std::min(skills.count, kMaxSkills); ++i) {
        const char* text = skills.names[i];
        // The name sits in an array of fixed size, and strnlen keeps the read inside it when the
        // text fills it without a closing NUL.
        if (EqualsExactly(name, std::string_view(text, strnlen(text, sizeof skills.names[i]))))
            found = i;
    }
    return found;
}

// Returns the spell's id, not its place in the list, since the id is what CastSpell and the step's
// argument hold. As with skills, the last match wins.
int FindSpellByName(std::u16string_view name)
{
    int found = -1;
    for (int i = 0; i < GetSpellCount(); ++i) {
        const int id = GetSpellIdByIndex(i);
        if (EqualsExactly(name, GetSpellName(id)))
            found = id;
    }
    return found;
}

// The reverse of ParseMacroArgumentWord; a word changed in one must be changed in the other, or
// steps will not survive a save and a load. Numbers out of range give an empty word, except for
// the hand, where whatever is not 1 is written as RightHand.
std::u16string MacroArgumentWord(MacroArgumentKind kind, int argument)
{
    switch (kind) {
    case MacroArgumentKind::kDirection:
        return argument >= 0 && argument < 8 ? Widen(kDirectionWords[argument]) : u"";
    case MacroArgumentKind::kWindow:
        return Widen(GetMacroWindowName(argument));
    case MacroArgumentKind::kHand:
        return argument == 1 ? u"LeftHand" : u"RightHand";
    case MacroArgumentKind::kVirtue:
        return Widen(GetMacroVirtueName(argument));
    case MacroArgumentKind::kTargetKind:
        return Widen(GetMacroTargetKindName(argument));
    case MacroArgumentKind::kSkill: {
        const SkillNameTable& skills = GetSkillNames();
        if (argument < 0 || argument >= std::min(skills.count, kMaxSkills))
            return u"";
        const char* text = skills.names[argument];
        return Widen(std::string_view(text, strnlen(text, sizeof skills.names[argument])));
    }
    case MacroArgumentKind::kSpell:
        return Widen(GetSpellName(argument));
    default:
        return u"";
    }
}

// An unknown direction, window, skill or spell gives -1, which ParseMacroLine turns into a kept
// but idle step. Hand, virtue and target kind fall back to a valid choice instead (2, 1 and 1), so
// those are never reported as unknown.
int ParseMacroArgumentWord(MacroArgumentKind kind, std::u16string_view word)
{
    switch (kind) {
    case MacroArgumentKind::kDirection:
        for (int i = 0; i < 8; ++i)
            if (EqualsExactly(word, kDirectionWords[i]))
                return i;
        return -1;
    case MacroArgumentKind::kWindow:
        for (int i = 0; i < kMacroWindowCount; ++i)
            if (EqualsExactly(word, kWindowNames[i]))
                return i;
        // "Spellbook" is also accepted for the mage's book; it is written back as "MageSpellbook".
        return EqualsExactly(word, "Spellbook") ? kMacroWindowMageSpellbook : -1;
    case MacroArgumentKind::kHand:
        return EqualsExactly(word, "LeftHand") ? 1 : 2;
    case MacroArgumentKind::kVirtue:
        for (int i = 0; i < 3; ++i)
            if (EqualsExactly(word, kVirtueNames[i]))
                return i + 1;
        return 1;
    case MacroArgumentKind::kTargetKind:
        for (int i = 0; i < 5; ++i)
            if (EqualsExactly(word, kTargetKindNames[i]))
                return i + 1;
        return 1;
    case MacroArgumentKind::kSkill:
        return FindSkillByName(word);
    case MacroArgumentKind::kSpell:
        return FindSpellByName(word);
    default:
        return 0;
    }
}

bool IsUnknownMacroArgument(const MacroStep& step)
{
    // The kind is tested as well as the number, because for actions with no argument or with a
    // text the number has no meaning.
    const MacroArgumentKind kind = GetMacroArgumentKind(step.action);
    return step.argument == kMacroUnknownArgument && kind != MacroArgumentKind::kNone
        && kind != MacroArgumentKind::kText;
}

// ---- Step text ----

std::u16string FormatMacroStep(int action, int argument, const std::u16string* text)
{
    const char* name = GetMacroActionName(action);
    if (!name)
        return {};
    // The blank follows the name even when no argument does, so Paste is written as "Paste ".
    // SplitWords drops it again on reading.
    std::u16string out = Widen(name);
    out.push_back(u' ');
    const MacroArgumentKind kind = GetMacroArgumentKind(action);
    if (kind == MacroArgumentKind::kText) {
        if (text)
            out += *text;
    } else if (argument == kMacroUnknownArgument && kind != MacroArgumentKind::kNone) {
        // The words the step was read with are written out again, so another install that knows
        // the name still finds it in the file.
        if (text)
            out += *text;
    } else {
        out += MacroArgumentWord(kind, argument);
    }
    return out;
}

// Reads both forms of step line into a step. On false the caller's step is untouched, because the
// result is built in "parsed" and moved over at the end.
bool ParseMacroLine(std::string_view line, MacroStep& step)
{
    std::u16string text;
    if (!line.empty() && line[0] == '+') {
        std::string bytes(line.substr(1));
        // A '+' line whose third byte is a blank is an older client's 8-bit line with a blank after
        // every character: clearing those blanks makes it read as UTF-16 like the rest.
        if (line.size() > 2 && line[2] == ' ')
            for (size_t i = 1; i < bytes.size(); i += 2)
                bytes[i] = 0;
        // Units are put together low byte first, as BuildMacroFile writes them. An odd byte left
        // at the end is ignored, and a zero unit ends the text.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const char16_t unit
                = char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
            if (unit == 0)
                break;
            text.push_back(unit);
        }
    } else {
        // 8-bit text ends at its first NUL, as the 16-bit form does.
        text = Widen(line.substr(0, line.find('\0')));
    }
    if (text.size() > kStepLimit)
        text.resize(kStepLimit);
    const std::vector<std::u16string> words = SplitWords(text);
    if (words.empty())
        return false;
    // A first word that is no action makes the whole line fail, and ParseMacroFile then gives up
    // on the rest of that macro.
    const int action = FindMacroAction(words[0]);
    if (action == kMacroNull)
        return false;
    MacroStep parsed;
    parsed.action = action;
    const MacroArgumentKind kind = GetMacroArgumentKind(action);
    switch (kind) {
    case MacroArgumentKind::kNone:
        break;
    case MacroArgumentKind::kText:
        parsed.hasText = true;
        parsed.text = JoinWords(words, 1);
        break;
    default: {
        // A skill or spell is named by the rest of the line, other arguments by one word.
        const bool byName = kind == MacroArgumentKind::kSkill || kind == MacroArgumentKind::kSpell;
        // With "UseSkill Animal Taming" the word is "Animal Taming"; with "Open Journal now" it is
        // only "Journal". A missing argument gives an empty word, left to the parser's fallbacks.
        const std::u16string word = byName ? JoinWords(words, 1) : words.size() > 1 ? words[1] : std::u16string();
        parsed.argument = ParseMacroArgumentWord(kind, word);
        if (parsed.argument < 0) {
            // A name this install does not know (another client's skills, spells or windows): the step
            // keeps the words, does nothing when run and is written back as it was read.
            parsed.argument = kMacroUnknownArgument;
            parsed.text = word;
        }
        break;
    }
    }
    step = std::move(parsed);
    return true;
}

// ---- Lines ----

bool ReadMacroFileLine(MacroFileReader& reader, std::string& line)
{
    // False means only that no bytes are left: an empty line returns true with empty text, and a
    // last line without a line end is still returned.
    line.clear();
    const std::span<const uint8_t> bytes = reader.bytes_;
    size_t& at = reader.at_;
    if (at >= bytes.size())
        return false;
    while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n') {
        // Bytes past the limit are dropped but still stepped over. A line of 300 bytes gives its
        // first 254, and the next read begins at the next line, not at byte 255.
        if (line.size() < kLineLimit)
            line.push_back(static_cast<char>(bytes[at]));
        ++at;
    }
    if (at < bytes.size()) {
        // CR LF and LF CR count as one line end, while two equal bytes are two. That keeps an
        // empty line between two LFs, which matters for key names, where each line is a scan code.
        const uint8_t end = bytes[at++];
        const uint8_t other = end == '\r' ? '\n' : '\r';
        if (at < bytes.size() && bytes[at] == other)
            ++at;
    }
    return true;
}

// A header that names no key loses its whole macro. A bad step loses only the steps from there on,
// and the macro is kept with those read before it. Either way reading goes on after the next end
// mark, so one bad macro does not spoil the others.
std::vector<Macro> ParseMacroFile(
    std::span<const uint8_t> bytes, const std::array<std::string, kMacroKeyNameCount>& keyNames)
{
    std::vector<Macro> macros;
    MacroFileReader reader(bytes);
    std::string line;
    int lineNumber = 0;
    // Leaves the reader just after the end mark, or at the end of the file if there is none. It
    // counts lines as it goes, so that later reports still give the right number.
    const auto skipToEnd = [&] {
        while (ReadMacroFileLine(reader, line)) {
            ++lineNumber;
            if (line == kMacroEnd)
                return;
        }
    };
    while (ReadMacroFileLine(reader, line)) {
        ++lineNumber;
        // Empty lines are passed over between macros only. Inside a macro an empty line is a step
        // that cannot be read and ends it.
        if (line.empty() || line == kMacroEnd)
            continue;
        std::string name;
        uint8_t flags[3] = {};
        const int scanCode = ParseHeader(line, name, flags) ? FindKeyName(name, keyNames) : -1;
        if (scanCode < 0) {
            ReportError("LoadMacros - line %d \"%s\" names no key; the macro is skipped\n", lineNumber,
                PrintableForReport(line).c_str());
            skipToEnd();
            continue;
        }
        Macro macro;
        // The scan code goes where a Windows key message carries it, from bit 16 up: code 0x3B
        // becomes 0x3B0000. BuildMacroFile gets the key's name back from this value.
        macro.keyData = static_cast<uint32_t>(scanCode) << 16;
        macro.virtualKey = platform::MapScanCodeToVirtualKey(scanCode);
        macro.ctrl = flags[0];
        macro.alt = flags[1];
        macro.shift = flags[2];
        // A macro whose end mark is missing because the file stops is still kept.
        while (ReadMacroFileLine(reader, line)) {
            ++lineNumber;
            if (line == kMacroEnd)
                break;
            MacroStep step;
            if (!ParseMacroLine(line, step)) {
                ReportError("LoadMacros - line %d names no step a macro can take; the rest of the macro is skipped\n",
                    lineNumber);
                skipToEnd();
                break;
            }
            if (IsUnknownMacroArgument(step))
                ReportError("LoadMacros - line %d names an argument this install does not know; the step is kept "
                            "but does nothing\n",
                    lineNumber);
            // Steps over the limit are read and dropped instead of ending the loop, so the end
            // mark is still found and the next header is not mistaken for a step.
            if (macro.steps.size() < kMaxMacroSteps)
                macro.steps.push_back(std::move(step));
        }
        macros.push_back(std::move(macro));
    }
    return macros;
}

// Makes the exact bytes of the macro file. SaveMacros also compares this image with the last one,
// so the same list must give the same bytes.
std::string BuildMacroFile(const std::vector<Macro>& macros)
{
    std::string out;
    for (const Macro& macro : macros) {
        char header[64];
        // In a Windows key message bit 30 tells whether the key was already down. It says nothing
        // about which key it is and is cleared before the name is looked up.
        const std::string name = platform::GetKeyNameText(macro.keyData & ~(1u << 30), kKeyNameLimit);
        // The flags stand in the order ParseHeader expects: ctrl, alt, shift. Ctrl and shift with
        // F1 give "F1 1 0 1". All three are written even when zero, since the reader counts three
        // from the end.
        std::snprintf(header, sizeof header, "%s %d %d %d\n", name.c_str(), macro.ctrl ? 1 : 0, macro.alt ? 1 : 0,
            macro.shift ? 1 : 0);
        out += header;
        for (const MacroStep& step : macro.steps) {
            // The '+' marks the line as UTF-16. The text opens with an ASCII action name, so the
            // line's third byte is zero and ParseMacroLine does not take it for the older form
            // with blanks.
            out.push_back('+');
            std::u16string line = FormatMacroStep(step.action, step.argument, &step.text);
            if (line.size() > kStepLimit)
                line.resize(kStepLimit);
            for (char16_t unit : line) {
                // A line ends at any CR or LF byte, so a character with one in its two bytes would
                // split the line and spoil the lines after it: it is written as '?'.
                const uint8_t low = unit & 0xFF, high = unit >> 8;
                // A character such as U+010A is affected, because its low byte is 0x0A; ordinary
                // letters are not. The loop works on a copy of the unit, so the step in memory
                // keeps its character.
                if (low == '\r' || low == '\n' || high == '\r' || high == '\n')
                    unit = u'?';
                out.push_back(static_cast<char>(unit & 0xFF));
                out.push_back(static_cast<char>(unit >> 8));
            }
            out.push_back('\n');
        }
        out += kMacroEnd;
        out.push_back('\n');
    }
    return out;
}

// ---- Files ----

std::string MacroFilePath()
{
    // The shard's copy lives in Desktop/common whatever the names, where the settings sync keeps it.
    if (CServerConfigSync::UsesServerFiles())
        return GetCommonFilePath(kMacroFileName);
    // Without server files the character's own folder is used, but only once both the account and
    // the character are known. Before that, or when no character path is given, the working folder
    // serves.
    const SessionState& session = GetSession();
    std::string path;
    if (!session.acctId.empty() && !session.characterName.empty())
        path = GetCharacterFilePath(kMacroFileName);
    return path.empty() ? WorkingFolderFile(kMacroFileName) : path;
}

void LoadMacros()
{
    // The key names must be loaded first, because parsing looks up each header's key in them.
    // Clearing the list next means that a missing file leaves no macros of a previous character
    // behind.
    LoadKeyNames();
    g_macros.clear();
    const std::string path = MacroFilePath();
    CopyOlderMacroFile(path);
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path, bytes))
        g_macros = ParseMacroFile(bytes, g_keyNames);
    // Built from the parsed list, not taken from the file's bytes. A file in the older form, or
    // one with skipped macros, therefore does not count as changed and is rewritten only after the
    // list itself changes.
    g_savedImage = BuildMacroFile(g_macros);
}

// Writes only when the image differs from the last one loaded or saved. The path is worked out
// anew, so the file follows the session's present account and character.
void SaveMacros()
{
    const std::string image = BuildMacroFile(g_macros);
    if (image == g_savedImage)
        return;
    std::string path = MacroFilePath();
    CopyOlderMacroFile(path);
    // A failure to create the folder is not tested here; it shows when the file cannot be
    // replaced, and the fallback is tried then.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    if (FileManager::ReplacePathContent(path, image)) {
        // The image is recorded only after a write has succeeded. After a failure it still differs
        // from the list, so the next call tries again.
        g_savedImage = image;
        return;
    }
    // The second place is the working folder. When the first path was already that file it is not
    // tried twice, and the failure is reported directly.
    const std::string fallback = WorkingFolderFile(kMacroFileName);
    if (fallback != path && FileManager::ReplacePathContent(fallback, image)) {
        g_savedImage = image;
        return;
    }
    // The old file stays whole and the macros stay in memory for the next save.
    ReportError("SaveMacros - Cannot open file '%s' for writing.\n", path.c_str());
    ShowSystemMessage(0, 3, "Your macros could not be saved.");
}
