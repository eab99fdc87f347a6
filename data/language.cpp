/*
 * Holds the list of known languages and the selected one, and loads the texts that depend on it.
 * InitLanguage builds the list, selects from the system and then from the user's setting, and only
 * then loads cliloc files, string tables and skill names, since their file names use the selected
 * code. The state is global to this file and has no locking. ShutdownLanguage empties it all,
 * after which InitLanguage can run again.
 */
#include "data/language.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <forward_list>

#include "app/report.h"
#include "comms/translation_link.h"
#include "data/cliloc.h"
#include "data/iff_reader.h"
#include "data/localisation_io.h"
#include "data/string_table.h"
#include "platform/exit_handlers.h"

namespace {

constexpr uint32_t kFirstSkillNameCliloc = 1044060;
constexpr size_t kMaxSkillNameUnits = 79;
constexpr int32_t kMaxCodeChunkSize = 1024;
// Names and regions come from the file; they are shown in lists, never longer than this.
constexpr size_t kMaxLanguageText = 255;

const char* const kPreloadedTables[]
    = { "intro", "gt_0000", "gt_1010", "gt_2000", "gt_2310", "gt_2400", "gt_5000", "gt_5400", "chat", "optnvhyf" };

// Newest first; the built-in English entry is created first and so ends the list.
std::forward_list<LanguageInfo> g_languages;
// Both pointers refer to elements of g_languages. Adding at the front of a forward_list leaves
// them valid; clearing the list does not, so they are reset with it.
const LanguageInfo* g_builtIn = nullptr;
const LanguageInfo* g_current = nullptr;
char g_code[4] = {};
int g_index = 0;
bool g_initialised = false;
// Kept apart from g_initialised and not reset at shutdown, so that a later InitLanguage does not
// register the exit handler twice.
bool g_teardownRegistered = false;
std::array<CWideString, kWideSkillNameCount> g_skillNames;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Compares at most three characters without regard to case: "ENU" equals "enu", while "en" does
// not, as its NUL meets the "u".
bool SameCode(const char* a, const char* b)
{
    for (int i = 0; i < 3; ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

// Copies at most three characters of text into the 4-byte code buffer.
void CopyCode(char (&out)[4], const char* text)
{
    std::memset(out, 0, sizeof out);
    for (int i = 0; i < 3 && text && text[i]; ++i)
        out[i] = text[i];
}

void EnsureBuiltIn()
{
    if (g_builtIn)
        return;
    LanguageInfo english;
    CopyCode(english.code, "enu");
    english.charset = 101;
    english.name = "English";
    english.region = "United States";
    g_languages.push_front(std::move(english));
    g_builtIn = &g_languages.front();
}

// The newest entry wins, so an "enu" entry from the file is found before the built-in one.
const LanguageInfo* FindLanguage(const char* code)
{
    for (const LanguageInfo& info : g_languages)
        if (SameCode(info.code, code))
            return &info;
    return nullptr;
}

std::string BoundText(std::string text)
{
    if (text.size() > kMaxLanguageText)
        text.resize(kMaxLanguageText);
    return text;
}

// Needs g_code to be set. The English cliloc file is loaded for every language, with the selected
// language's own file after it, and the skill names are looked up last because they come from
// those files.
void LoadLocalisedTexts()
{
    CClilocTable& table = GetClilocTable();
    table.Clear();
    table.LoadFile("cliloc.enu");
    if (!SameCode(g_code, "enu"))
        table.LoadFile(std::string("cliloc.") + g_code);
    for (const char* name : kPreloadedTables)
        LoadStringTable(name, g_code, name, false, false, false);
    for (int i = 0; i < kWideSkillNameCount; ++i) {
        std::u16string name;
        table.Lookup(name, kFirstSkillNameCliloc + uint32_t(i), false);
        if (name.size() > kMaxSkillNameUnits)
            name.resize(kMaxSkillNameUnits);
        g_skillNames[size_t(i)].Assign(name.c_str());
    }
}

// Locale language (ISO 639, optionally with a territory) to the three-letter codes language files use.
struct LocaleCode {
    const char* locale;
    const char* code;
};
constexpr LocaleCode kLocaleCodes[] = {
    { "en", "enu" },
    { "ko", "kor" },
    { "ja", "jpn" },
    { "de", "deu" },
    { "fr", "fra" },
    { "es", "esp" },
    { "it", "ita" },
    { "pt_br", "ptb" },
    { "pt", "ptg" },
    { "zh_tw", "cht" },
    { "zh_hk", "cht" },
    { "zh", "chs" },
    { "ru", "rus" },
    { "pl", "plk" },
    { "nl", "nld" },
    { "sv", "sve" },
    { "da", "dan" },
    { "fi", "fin" },
    { "nb", "nor" },
    { "no", "nor" },
    { "cs", "csy" },
    { "hu", "hun" },
    { "tr", "trk" },
};

}

std::string GetSystemLanguageCode()
{
    const char* value = nullptr;
    // The first variable that is set and not empty decides alone; if its language is unknown, the
    // later ones are not tried.
    for (const char* var : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* v = std::getenv(var);
        if (v && *v) {
            value = v;
            break;
        }
    }
    if (!value)
        return "def";
    // Only "ll" or "ll_TT" matters; anything longer (or any other shape) is looked at no further.
    char key[6] = {};
    // At most five characters are kept, in lower case, stopping at an encoding or modifier:
    // "pt_BR.UTF-8" becomes "pt_br", and "C" is too short and gives "def".
    size_t n = 0;
    for (; n < 5 && value[n] && value[n] != '.' && value[n] != '@'; ++n)
        key[n] = Lower(value[n]);
    if (n < 2 || !IsLetter(key[0]) || !IsLetter(key[1]))
        return "def";
    std::string lang(key, 2);
    std::string territory = (n == 5 && key[2] == '_') ? std::string(key, 5) : std::string();
    // The territory is tried against the whole table before the bare language, so "zh_TW" gives
    // "cht" rather than "chs". "de_AT" has no row of its own and falls through to "de", giving
    // "deu".
    for (const LocaleCode& lc : kLocaleCodes)
        if (!territory.empty() && territory == lc.locale)
            return lc.code;
    for (const LocaleCode& lc : kLocaleCodes)
        if (lang == lc.locale)
            return lc.code;
    return "def";
}

// Entries are taken only from the chunks inside DATA, LANG and WIN3, nested in that order. Calling
// it again adds the entries again in front of the earlier ones.
int LoadLanguageCodesFromBytes(const uint8_t* data, size_t size)
{
    EnsureBuiltIn();
    CIffReader iff(data, size);
    iff.SetFileName("langcode.iff");
    if (!iff.EnterForm(IffTag("DATA")) || !iff.EnterForm(IffTag("LANG")) || !iff.EnterForm(IffTag("WIN3")))
        return 0;
    int added = 0;
    while (uint32_t tag = iff.EnterNextChunk()) {
        // Other tags and oversized chunks are not parsed, but they still reach ExitChunk below,
        // which the next step of the loop needs.
        if (tag == IffTag("CODE") && iff.GetRemaining() <= size_t(kMaxCodeChunkSize)) {
            std::string code, name, region;
            // The fields must be read in file order. A chunk that ends early leaves the remaining
            // texts empty and the charset 0, and the entry is still added if its code is valid.
            iff.ReadString(code);
            int32_t charset = iff.ReadInt32();
            iff.ReadString(name);
            iff.ReadString(region);
            // The code names files (cliloc.<code>), so only three plain letters are taken.
            if (code.size() == 3 && IsLetter(code[0]) && IsLetter(code[1]) && IsLetter(code[2])) {
                LanguageInfo info;
                for (int i = 0; i < 3; ++i)
                    info.code[i] = Lower(code[size_t(i)]);
                // Only the low byte counts: 0x13F gives 0x3F, which is '?', and is stored as 0.
                uint8_t low = uint8_t(charset & 0xFF);
                info.charset = low == '?' ? 0 : low;
                info.name = BoundText(name);
                info.region = BoundText(region);
                g_languages.push_front(std::move(info));
                ++added;
            }
        }
        iff.ExitChunk();
    }
    return added;
}

void LoadLanguageCodes()
{
    EnsureBuiltIn();
    std::vector<uint8_t> bytes;
    if (!ReadLocalisationFile("language\\langcode.iff", bytes) && !ReadLocalisationFile("langcode.iff", bytes))
        return;
    LoadLanguageCodesFromBytes(bytes.data(), bytes.size());
}

void SelectLanguage(const char* code)
{
    EnsureBuiltIn();
    char buffer[4] = {};
    if (code && code[0]) {
        CopyCode(buffer, code);
    } else {
        // When the system language is unknown this gives "def", which selects English unless the
        // list has an entry of that code.
        std::string system = GetSystemLanguageCode();
        CopyCode(buffer, system.empty() ? g_builtIn->code : system.c_str());
    }
    const LanguageInfo* found = FindLanguage(buffer);
    if (!found)
        found = FindLanguage("enu");
    if (!found)
        found = g_builtIn;
    g_current = found;
    // The code is copied from the entry found, not from the request, so g_code names a listed
    // language. The index is derived from g_code and must be updated after it.
    CopyCode(g_code, found->code);
    UpdateLanguageIndex();
}

void InitLanguage()
{
    if (g_initialised)
        return;
    EnsureBuiltIn();
    if (!g_teardownRegistered) {
        platform::RegisterExitHandler(ShutdownLanguage);
        g_teardownRegistered = true;
    }
    LoadLanguageCodes();
    // The system language is the starting choice and a stored setting replaces it. A setting with
    // an unlisted code therefore ends in English, not in the system language.
    SelectLanguage("");
    std::string setting;
    if (ReadUserLanguageSetting(setting))
        SelectLanguage(setting.c_str());
    LoadLocalisedTexts();
    g_initialised = true;
}

void ShutdownLanguage()
{
    StopTranslationLink();
    GetClilocTable().Clear();
    DestroyStringTables();
    for (CWideString& s : g_skillNames)
        s.Assign(nullptr);
    g_languages.clear();
    g_builtIn = nullptr;
    g_current = nullptr;
    std::memset(g_code, 0, sizeof g_code);
    g_index = 0;
    g_initialised = false;
}

// Call it after InitLanguage; before a language is selected the link is told "enu".
void InitTranslationLanguage()
{
    StartTranslationLink();
    SetSpeechLanguage(GetLanguageCode());
}

const LanguageInfo* GetCurrentLanguage() { return g_current; }

const char* GetLanguageCode()
{
    // Before a language is selected, tables are looked for in English.
    return g_code[0] ? g_code : "enu";
}

const char* GetDefaultLanguageCode() { return "enu"; }

// Works before InitLanguage, as it creates the built-in entry itself. The pointer belongs to a
// list entry and is valid until ShutdownLanguage clears the list.
const char* GetLanguageName()
{
    EnsureBuiltIn();
    if (const LanguageInfo* info = FindLanguage(GetLanguageCode()))
        return info->name.c_str();
    return g_builtIn->name.c_str();
}

uint8_t GetLanguageCharset(const char* code)
{
    if (!code)
        return g_current ? g_current->charset : 0;
    if (const LanguageInfo* info = FindLanguage(code))
        return info->charset;
    // 101 is the built-in entry's own charset, so the answer is the same before that entry exists.
    return g_builtIn ? g_builtIn->charset : 101;
}

int GetLanguageIndex() { return g_index; }

void UpdateLanguageIndex()
{
    static const char* const kIndexed[] = { "ENU", "KOR", "JPN", "DEU", "FRA", "ESP" };
    char upper[4] = {};
    for (int i = 0; i < 3; ++i)
        upper[i] = Upper(g_code[i]);
    // An unlisted code such as "rus" keeps this 0, so index 0 does not prove that the language is
    // English.
    g_index = 0;
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(upper, kIndexed[i]) == 0)
            g_index = i;
}

const CWideString& GetWideSkillName(int index)
{
    // Static, so that the reference returned for a bad index outlives the call.
    static const CWideString kEmpty;
    if (index < 0 || index >= kWideSkillNameCount)
        return kEmpty;
    return g_skillNames[size_t(index)];
}
