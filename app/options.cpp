/*
 * Keeps the client's one set of options and offers two ways to change it. ApplyConfigValue takes a
 * numeric key id with the text of a settings value, while the Get and Set functions look an option
 * up by name in the row tables. Those tables tie a name to a member of ConfigOptions and a
 * default, and also drive the start-up values, the reset and the list of options with their texts.
 * Where other parts of the client must follow a change, a function in g_hooks is called if it has
 * been set. Options whose name carries a "$" do not change at once through SetBoolOption: the
 * choice waits as a pending value and a restart is flagged.
 */
#include "app/options.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "app/file_manager.h"
#include "app/no_case_key_index.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/text_utf.h"
#include "platform/ascii.h"
#include "platform/path_resolve.h"

namespace {

using platform::EqualsNoCase;

// These limits count bytes of UTF-8, not characters; Bounded applies them.
constexpr size_t kStringOptionLimit = 511;
constexpr size_t kNameLimit = 30;
constexpr size_t kCdRomPathLimit = 260;
constexpr int kLanguageCount = 6;

// The pointer to member lets one loop or lookup reach a different variable for each row, as
// g_options.*row.var. A new on/off option therefore needs a member, a row and a new count in the
// assertion below the table.
struct BoolRow {
    const char* key;
    bool ConfigOptions::*var;
    bool def;
};
// Same idea as BoolRow, but the member is a FixedBoolOption, which holds the running value beside
// a pending one. The key is stored without its "$"; the accessors strip the mark before they
// search.
struct FixedRow {
    const char* key;
    FixedBoolOption ConfigOptions::*var;
    bool def;
};
struct ColorRow {
    const char* key;
    int32_t ConfigOptions::*var;
    int32_t def;
    // True when the value is a plain hue number, listed in decimal; false when it is a packed
    // 15-bit colour, listed as "#rrggbb".
    bool hue;
};
struct IntRow {
    const char* key;
    int32_t ConfigOptions::*var;
    int32_t def;
};
struct FontRow {
    const char* key;
    int32_t ConfigOptions::*var;
    // One default per language, indexed by Language(), so the order of the columns must match
    // languageIndex.
    int32_t def[kLanguageCount];
};
struct StringRow {
    const char* key;
    std::string ConfigOptions::*var;
    const char* def;
};

using O = ConfigOptions;

// The order of rows matters, because the accessors accept a prefix and take the first match.
// "TranslationServer" stands before "TranslationServerAutomatic"; the other way round, asking for
// the shorter name would find the longer one.
const BoolRow kBoolRows[] = {
    { "Sound", &O::sound, true },
    { "Music", &O::music, true },
    { "Footsteps", &O::footsteps, true },
    { "AllowPathfind", &O::allowPathfind, true },
    { "HoldTabForCombat", &O::holdTabForCombat, true },
    { "OffsetGumps", &O::offsetGumps, true },
    { "AutoArrangeMinimized", &O::autoArrangeMinimized, true },
    { "AssumePlayAsGhost", &O::assumePlayAsGhost, false },
    { "UseCircleTrans", &O::useCircleTrans, false },
    { "ScaleBarkTimes", &O::scaleBarkTimes, true },
    { "FrameSkipping", &O::frameSkipping, false },
    { "NotorietyQuery", &O::notorietyQuery, true },
    { "ShowIntroAnim", &O::showIntroAnim, false },
    { "OrderCacheOnStartup", &O::orderCacheOnStartup, false },
    { "SaveJournal", &O::saveJournal, false },
    { "JournalSaveUnicode", &O::journalSaveUnicode, false },
    { "RememberAcctPW", &O::rememberAcctPW, false },
    { "GlobalQueue", &O::globalQueue, false },
    { "FilterPWOn", &O::filterPWOn, false },
    { "ObscenityFilter", &O::obscenityFilter, true },
    { "FullScreen", &O::fullScreen, false },
    { "UseToolTips", &O::useToolTips, true },
    { "PopupHelpEnabled", &O::popupHelpEnabled, true },
    { "PopupHelpSticky", &O::popupHelpSticky, false },
    { "PopupHelpPersistant", &O::popupHelpPersistant, true },
    { "TranslationServer", &O::translationServer, false },
    { "TranslationServerAutomatic", &O::translationServerAutomatic, true },
    { "ColoredLighting", &O::coloredLighting, true },
    { "ShadedFonts", &O::shadedFonts, false },
    { "ShowIncomingNames", &O::showIncomingNames, true },
    { "StatReport", &O::statReport, true },
    { "DarkNights", &O::darkNights, false },
    { "AlwaysRun", &O::alwaysRun, false },
    { "NewbieDesktop", &O::newbieDesktop, false },
    { "TreeCanopies", &O::treeCanopies, false },
    { "Desolation", &O::desolation, true },
    { "CombatMusic", &O::combatMusic, true },
    { "ColorOutOfRange", &O::colorOutOfRange, true },
    { "ShiftForContext", &O::shiftForContext, false },
    { "DisableMenubar", &O::disableMenubar, false },
    { "ItemPropsIcon", &O::itemPropsIcon, true },
    { "CollectMetrics", &O::collectMetrics, true },
    { "ObjectHandles", &O::objectHandles, true },
    { "IgnoreGuildChat", &O::ignoreGuildChat, false },
    { "IgnoreAllianceChat", &O::ignoreAllianceChat, false },
    { "ReduceFramerate", &O::reduceFramerate, false },
    { "CurrentStatusGump", &O::currentStatusGump, true },
};
// Stops the build when a row is added or dropped without the count being changed along with it.
static_assert(std::size(kBoolRows) == 47);

// Found by the accessors only when the key ends in "$", as in "Use565$".
const FixedRow kFixedRows[] = {
    { "Sound8Bit", &O::sound8Bit, false },
    { "ReverseSpeakers", &O::reverseSpeakers, false },
    { "UnicodeSpeech", &O::unicodeSpeech, false },
    { "MouseThread", &O::mouseThread, true },
    { "PageFlip", &O::pageFlip, true },
    { "GDIFullScreen", &O::gdiFullScreen, false },
    { "Use565", &O::use565, false },
    { "EnableMessenger", &O::enableMessenger, true },
    { "VHMessengerPing", &O::vhMessengerPing, true },
};
static_assert(std::size(kFixedRows) == 9);

// Non-hue defaults hold five bits each of red, green and blue, red highest: 0x7C1F is red 31,
// green 0, blue 31. As in the on/off table, a name that begins another, such as "ChatColorInput"
// and "ChatColorInputBackground", has to come first.
const ColorRow kColorRows[] = {
    { "ChatColorInput", &O::chatColorInput, 0x7BDE, false },
    { "ChatColorMenuOption", &O::chatColorMenuOption, 0x7FE0, false },
    { "ChatColorName", &O::chatColorName, 0x3DE0, false },
    { "ChatColorText", &O::chatColorText, 0x7FE0, false },
    { "ChatColorMutedName", &O::chatColorMutedName, 0x000F, false },
    { "ChatColorMutedText", &O::chatColorMutedText, 0x001F, false },
    { "ChatColorOpsName", &O::chatColorOpsName, 0x3C0F, false },
    { "ChatColorOpsText", &O::chatColorOpsText, 0x7C1F, false },
    { "ChatColorSelfName", &O::chatColorSelfName, 0x3DEF, false },
    { "ChatColorSelfText", &O::chatColorSelfText, 0x7FFF, false },
    { "ChatColorSystemMessage", &O::chatColorSystemMessage, 0x03E0, false },
    { "ChatColorTextBackground", &O::chatColorTextBackground, 0x0000, false },
    { "ChatColorInputBackground", &O::chatColorInputBackground, 0x0000, false },
    { "ChatColorUserListBackground", &O::chatColorUserListBackground, 0x0000, false },
    { "ChatColorConferenceMenuBackground", &O::chatColorConferenceMenuBackground, 0x0C63, false },
    { "ChatColorCommandMenuBackground", &O::chatColorCommandMenuBackground, 0x0C63, false },
    { "ChatColorDialogBackground", &O::chatColorDialogBackground, 0x0000, false },
    { "ToolTipTextColor", &O::toolTipTextColor, 0x7FFF, false },
    { "HighlightColorInnocent", &O::highlightColorInnocent, 89, true },
    { "HighlightColorFriend", &O::highlightColorFriend, 63, true },
    { "HighlightColorCanAttack", &O::highlightColorCanAttack, 946, true },
    { "HighlightColorCriminal", &O::highlightColorCriminal, 946, true },
    { "HighlightColorEnemy", &O::highlightColorEnemy, 144, true },
    { "HighlightColorMurderer", &O::highlightColorMurderer, 34, true },
    { "PopupHelpTextColor", &O::popupHelpTextColor, 0x7FFF, false },
    { "PartyMessageColor", &O::partyMessageColor, 144, true },
    { "GuildChatColor", &O::guildChatColor, 63, true },
    { "AllianceChatColor", &O::allianceChatColor, 89, true },
};
static_assert(std::size(kColorRows) == 28);

// The position here is the number that SessionColorIndex returns and that the switches in the
// colour accessors use, so a reordering must be made in those too. The last three reach the same
// variables as the colour rows of the same name without "%".
const char* const kSessionColorKeys[]
    = { "%SpeechHue", "%EmoteHue", "%PartyMessageColor", "%GuildChatColor", "%AllianceChatColor" };

const IntRow kIntRows[] = {
    { "SkillReportDiff", &O::skillReportDiff, 10 },
    { "SoundVol", &O::soundVol, 255 },
    { "MusicVol", &O::musicVol, 255 },
    { "BarkTimeModifier", &O::barkTimeModifier, 100 },
    { "CircleTransRadius", &O::circleTransRadius, 64 },
    { "ToolTipPreDelay", &O::toolTipPreDelay, 1000 },
    { "PopupHelpPreDelay", &O::popupHelpPreDelay, 1000 },
    { "QuestionFlags", &O::questionFlags, 0 },
    { "HouseCacheSize", &O::houseCacheSize, 300 },
};
static_assert(std::size(kIntRows) == 9);

// Defaults per language: English, Korean, Japanese, German, French, Spanish.
const FontRow kFontRows[] = {
    { "ChatFontNumber", &O::chatFontNumber, { 3, 0, 0, 3, 3, 3 } },
    { "BarkFontNumber", &O::barkFontNumber, { 3, 0, 0, 3, 3, 3 } },
    { "PopupHelpTextFont", &O::popupHelpTextFont, { 1, 1, 1, 1, 1, 1 } },
    { "ToolTipFont", &O::toolTipFont, { 1, 1, 1, 1, 1, 1 } },
};

// Kept apart from kIntRows because these have their own accessors and their own kind in the list;
// GetIntOption does not find them.
const IntRow kBuffRows[] = {
    { "BuffIconsGumpOrientation", &O::buffIconsGumpOrientation, 2 },
    { "BuffIconsGumpMinMinorAxisSize", &O::buffIconsGumpMinMinorAxisSize, 2 },
    { "ShowBuffIconsGumpAtStartup", &O::showBuffIconsGumpAtStartup, 1 },
};

const StringRow kStringRows[] = {
    { "FullScreenRes", &O::fullScreenRes, "640x480" },
    { "GamePlayWindowSize", &O::gamePlayWindowSize, "640x480" },
    { "Language", &O::language, "English" },
    { "ItemPropsMode", &O::itemPropsMode, "Follow Mouse" },
};

// The position is the mode number kept in itemPropsModeIndex and handed to the hook: "Follow
// Mouse" is 2.
const char* const kItemPropsModes[] = { "At Icon", "Always Up", "Follow Mouse", "Single Click" };

ConfigOptions g_options;
OptionHooks g_hooks;
// Raised by SetBoolOption when a "$" option is asked for a value other than the one it shows.
bool g_restartNeeded = false;
// Position of the next address ResolveHostAndPort hands out. It is shared by calls for different
// hosts.
size_t g_resolveIndex = 0;

// The clamp keeps a languageIndex outside 0 to 5 from reading past the six font defaults.
int Language() { return std::clamp(g_options.languageIndex, 0, kLanguageCount - 1); }

// The accessors' key match: the given key equals the row's key or is a prefix of it, with case.
bool KeyMatches(std::u16string_view given, const char* rowKey)
{
    size_t n = std::strlen(rowKey);
    if (given.size() > n)
        return false;
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] != static_cast<unsigned char>(rowKey[i]))
            return false;
    }
    return true;
}

// Returns the first row that matches, or null for an unknown key. Because KeyMatches accepts
// prefixes, "Foot" finds "Footsteps", while "footsteps" finds nothing.
template <typename Row, size_t N> const Row* FindRow(const Row (&rows)[N], std::u16string_view key)
{
    for (const Row& row : rows) {
        if (KeyMatches(key, row.key))
            return &row;
    }
    return nullptr;
}

// Returns the fixed-bool key without its "$", or nothing when the key has none.
bool StripFixedMarker(std::u16string_view& key)
{
    if (!key.empty() && key.back() == u'$') {
        // The caller's view is shortened in place, so the lookup that follows sees the bare name.
        key.remove_suffix(1);
        return true;
    }
    return false;
}

int SessionColorIndex(std::u16string_view key)
{
    for (int i = 0; i < 5; ++i) {
        if (KeyMatches(key, kSessionColorKeys[i]))
            return i;
    }
    // -1 falls into the default branch of the switches that use this number.
    return -1;
}

bool IsOnYes(std::string_view v) { return EqualsNoCase(v, "on") || EqualsNoCase(v, "yes"); }
// Any number but zero counts, so "2" and "-1" are true. A word that is not listed parses as 0 and
// is false.
bool IsTrueIsh(std::string_view v) { return IsOnYes(v) || EqualsNoCase(v, "true") || ParseConfigNumber(v) != 0; }
// Tells an explicit "no" from a text that says nothing. Zero must be exactly "0": "00" is neither
// a false word nor true-ish.
bool IsFalseWord(std::string_view v)
{
    return EqualsNoCase(v, "false") || EqualsNoCase(v, "no") || EqualsNoCase(v, "off") || v == "0";
}

// Cuts a text to at most limit bytes without splitting a character.
std::string Bounded(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return std::string(text);
    // text[n] is the first byte to be dropped. With a limit of 30 and a two-byte character at
    // bytes 29 and 30, byte 30 is a continuation byte, so n steps back to 29 and the whole
    // character goes.
    size_t n = limit;
    // Never leave half of a UTF-8 sequence at the end.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return std::string(text.substr(0, n));
}

bool StartsWithNoCase(std::string_view text, std::string_view word)
{
    return text.size() >= word.size() && EqualsNoCase(text.substr(0, word.size()), word);
}

// The mode's name has to stand at the start of the text, in any case, and may be followed by more.
// A text that names no mode leaves the index as it was and calls no hook.
void SelectItemPropsMode(std::string_view text)
{
    for (int i = 0; i < 4; ++i) {
        if (StartsWithNoCase(text, kItemPropsModes[i])) {
            g_options.itemPropsModeIndex = i;
            if (g_hooks.setItemPropsMode)
                g_hooks.setItemPropsMode(i);
            return;
        }
    }
}

// Two sizes exist: exactly 800 by 600, or 640 by 480 for everything else, including text that does
// not parse. "1024x768" thus gives 640 by 480. The option's text is stored by the caller and is
// not corrected here.
void ApplyGameWindowSize(std::string_view text)
{
    int w = 0, h = 0;
    std::string copy(text);
    if (std::sscanf(copy.c_str(), "%dx%d", &w, &h) != 2 || w != 800 || h != 600) {
        w = 640;
        h = 480;
    }
    g_options.gameWindowWidth = w;
    g_options.gameWindowHeight = h;
    if (g_hooks.setGameWindowSize)
        g_hooks.setGameWindowSize(w, h);
}

// Gives one of two forms. A dotted address with a port fills the numeric address and leaves the
// host empty; any other text is kept as a host name to be looked up, with the number after the
// comma as its port.
ServerAddress ParseAddress(std::string_view text)
{
    ServerAddress out;
    std::string copy(text);
    if (IsDottedAddressWithPort(text)) {
        int a = 0, b = 0, c = 0, d = 0, port = 0;
        std::sscanf(copy.c_str(), "%d.%d.%d.%d,%d", &a, &b, &c, &d, &port);
        // The first group goes into the top byte, so groups 1, 2, 3, 4 make 0x01020304. The check
        // before allows up to 999 per group, and the mask keeps the low eight bits: 300 becomes
        // 44.
        out.address = (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(b & 0xFF) << 16)
            | (static_cast<uint32_t>(c & 0xFF) << 8) | static_cast<uint32_t>(d & 0xFF);
        out.port = port;
        return out;
    }
    // A dotted address whose port has fewer than four digits also comes this way and is kept as
    // host text.
    size_t comma = copy.find(',');
    // Without a comma, find gives npos and the whole text becomes the host, with port 0.
    out.host = copy.substr(0, comma);
    out.port = comma == std::string::npos ? 0 : ParseConfigNumber(std::string_view(copy).substr(comma + 1));
    return out;
}

ServerAddress DefaultTranslationAddress()
{
    ServerAddress a;
    // The IPv4 loopback address in the same byte order as ParseAddress gives: the player's own
    // machine.
    a.address = 0x7F000001;
    a.port = 28888;
    return a;
}

// Skips a hook that nobody has set, so options can be read and changed before the rest of the
// client is connected.
template <typename F> void Call(const F& hook, auto... args)
{
    if (hook)
        hook(args...);
}

} // namespace

ConfigOptions& GetOptions() { return g_options; }
OptionHooks& GetOptionHooks() { return g_hooks; }
bool IsRestartNeeded() { return g_restartNeeded; }
void ClearRestartNeeded() { g_restartNeeded = false; }

// Builds the options in layers: a fresh ConfigOptions, then the table defaults, then the values
// that differ at start-up. The later layers overwrite the earlier ones, so the order must stay.
// The hooks are neither called nor cleared.
void InitOptionsAtStartup()
{
    g_options = ConfigOptions {};
    for (const BoolRow& r : kBoolRows)
        g_options.*r.var = r.def;
    // Clears the pending value as well, so a waiting choice is dropped.
    for (const FixedRow& r : kFixedRows)
        g_options.*r.var = FixedBoolOption { r.def, false, false };
    for (const ColorRow& r : kColorRows)
        g_options.*r.var = r.def;
    for (const IntRow& r : kIntRows)
        g_options.*r.var = r.def;
    // Takes the English column whatever the language is; ResetOptionDefaults is the one that
    // follows the language.
    for (const FontRow& r : kFontRows)
        g_options.*r.var = r.def[0];
    for (const IntRow& r : kBuffRows)
        g_options.*r.var = r.def;
    for (const StringRow& r : kStringRows)
        g_options.*r.var = r.def;
    // These start away from their table defaults (which the reset, the writer and the options
    // window still use).
    g_options.assumePlayAsGhost = true;
    g_options.translationServer = true;
    g_options.currentStatusGump = false;
    // The table says 144, so ListTypedOptions marks this colour as changed from the start. The
    // same goes for the three switches above.
    g_options.partyMessageColor = 368;
    // The profile window's texts, until the settings name other colours.
    g_options.profileColor1 = g_options.profileColor2 = 0x0860;
    // Tips show until the player's "Don't show again" turns them off.
    g_options.showTips = true;
    // The client area may be larger than the game area unless the start-up's screen rule says no.
    g_options.allowWindowResize = true;

    g_options.spamLimit = 30;
    // Must agree with the "640x480" default of GamePlayWindowSize, since that text is not parsed
    // here.
    g_options.gameWindowWidth = 640;
    g_options.gameWindowHeight = 480;
    // "Follow Mouse" in kItemPropsModes, matching the default text of ItemPropsMode.
    g_options.itemPropsModeIndex = 2;
    g_options.translationServerAddress = DefaultTranslationAddress();
    // The session holds its own copy of the party colour, which has to start with the same value.
    GetSession().partyColour = g_options.partyMessageColor;
    g_restartNeeded = false;
    g_resolveIndex = 0;
}

namespace {
// The constructor runs while the program's globals are being set up, so the options have values
// before main. The object must stay below g_options in this file: globals of one file are
// constructed in order, and g_options built later would lose these values.
struct StartupInit {
    StartupInit() { InitOptionsAtStartup(); }
} g_startupInit;
}

// Puts back the table defaults for the switches, colours, numbers, fonts and buff icon options.
// The "$" options, the text options and the members without a row keep their values, and no hook
// is called. The special start-up values are not used: assumePlayAsGhost becomes false here
// although it starts as true.
void ResetOptionDefaults()
{
    for (const BoolRow& r : kBoolRows)
        g_options.*r.var = r.def;
    for (const ColorRow& r : kColorRows)
        g_options.*r.var = r.def;
    for (const IntRow& r : kIntRows)
        g_options.*r.var = r.def;
    for (const FontRow& r : kFontRows)
        g_options.*r.var = r.def[Language()];
    for (const IntRow& r : kBuffRows)
        g_options.*r.var = r.def;
}

// Reads a decimal number from the front of the text: white space, one optional sign, then digits
// up to the first other character. "12abc" gives 12, and a text without digits gives 0, so callers
// cannot tell a bad number from a zero.
int32_t ParseConfigNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()
        && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '\f'
            || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is one above INT32_MAX so that the lowest value, -2147483648, can still be
        // reached with a minus sign. It also keeps the next multiplication by 10 well inside 64
        // bits.
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1; // saturate: a huge number never wraps
    }
    if (negative)
        return static_cast<int32_t>(-value);
    // Without a minus sign the capped value is still one too large, so it is cut to INT32_MAX
    // here.
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

// Turns a settings colour into the packed 15-bit form. The text is "#" with hex digits, or a
// decimal number read as red, green and blue bytes: "255" is full blue and gives 31.
int32_t ParseConfigColor(std::string_view text)
{
    uint32_t rgb = 0;
    if (!text.empty() && text[0] == '#') {
        // Six digits are taken in every case, so a short text is filled up with zeros on the
        // right: "#ff" counts as ff0000 and gives 0x7C00.
        for (size_t i = 1; i <= 6; ++i) {
            // A missing or bad digit counts as 0.
            const int digit = i < text.size() ? platform::HexDigit(text[i]) : -1;
            rgb = (rgb << 4) | static_cast<uint32_t>(digit < 0 ? 0 : digit);
        }
    } else if (!text.empty() && text[0] == '-') {
        // A negative number is returned as it is, without being packed.
        return ParseConfigNumber(text);
    } else {
        rgb = static_cast<uint32_t>(ParseConfigNumber(text));
    }
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Keeps the top five bits of each part. For "#f8fc08", red gives 0x7C00, green 0x03E0 and blue
    // 1, together 0x7FE1.
    return static_cast<int32_t>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
}

// The reverse of ParseConfigColor for 15-bit values. The three low bits of each part were lost in
// packing and come back as zero, so 0x7FFF is written "#f8f8f8", which reads back as 0x7FFF.
std::string FormatConfigColor(int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", (v >> 7) & 0xF8, (v >> 2) & 0xF8, (v & 0x1F) << 3);
    return text;
}

// Checks the shape alone: four groups of one to three digits with dots between them, then a comma
// and the port. The groups are not compared with 255. ParseAddress relies on a true result before
// it scans the numbers.
bool IsDottedAddressWithPort(std::string_view text)
{
    size_t i = 0;
    for (int group = 0; group < 4; ++group) {
        size_t digits = 0;
        // Reads up to four digits, one more than allowed, so that a group that is too long shows
        // up in the count below.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            ++i;
            ++digits;
        }
        if (digits < 1 || digits > 3)
            return false;
        const char want = group < 3 ? '.' : ',';
        if (i >= text.size() || text[i] != want)
            return false;
        ++i;
    }
    // A port of four or five digits; what follows it (a note, say) is not read, as long as it does
    // not start with a further digit.
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    // The loop above counted the whole run of digits, so six digits are refused rather than cut to
    // five, and a port such as 80 is refused as too short.
    return digits >= 4 && digits <= 5;
}

// Looks up "host,port" through the system resolver and waits for the answer. A false result leaves
// address and port as they were. When a host has several addresses, successive calls hand out
// different ones, so a retry can reach another server.
bool ResolveHostAndPort(std::string_view text, uint8_t address[4], int* port)
{
    std::string copy(text);
    size_t comma = copy.find(',');
    std::string host = copy.substr(0, comma);
    int portValue = comma == std::string::npos ? 0 : ParseConfigNumber(std::string_view(copy).substr(comma + 1));
    if (host.empty())
        return false;
    addrinfo hints {};
    // The result has room for four bytes, so only IPv4 is asked for.
    hints.ai_family = AF_INET;
    // Without a socket type the resolver may list the same address once for each type, and the
    // rotation would then hand it out several times in a row.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list)
        return false;
    std::vector<uint32_t> addresses;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in in;
            // Copied out rather than read through a cast pointer, which avoids alignment and
            // aliasing trouble.
            std::memcpy(&in, a->ai_addr, sizeof in);
            addresses.push_back(in.sin_addr.s_addr);
        }
    }
    ::freeaddrinfo(list);
    if (addresses.empty())
        return false;
    // With three addresses, calls starting at index 0 get numbers 0, 1, 2 and then 0 again. The
    // check comes before the use because the list may be shorter than in the call that left the
    // index.
    if (g_resolveIndex >= addresses.size())
        g_resolveIndex = 0;
    uint32_t chosen = addresses[g_resolveIndex++];
    std::memcpy(address, &chosen, 4); // network order, as the list holds it
    if (port)
        *port = portValue;
    return true;
}

// Stores one settings value by its id. The value is read in advance both as a switch and as a
// number, and the case uses the reading that fits. Members are written directly rather than
// through the Set functions, so a hook runs only in the cases that call one themselves.
void ApplyConfigValue(int id, std::string_view value, int main)
{
    // With main equal to 1 the two kinds of login server entry are ignored; the other keys are
    // handled as usual.
    if (main == 1 && (id == kCfgLoginServer || id == kCfgBackupLoginServer))
        return;
    O& o = g_options;
    // Only "on" and "yes" count here. For the plain switches below, other texts, including "true"
    // and "1", turn the option off.
    const bool on = IsOnYes(value);
    const int32_t number = ParseConfigNumber(value);
    switch (id) {
    // On/off keys.
    case kCfgSound:
        o.sound = on;
        break;
    case kCfgMusic:
        o.music = on;
        break;
    case kCfgObscenityFilter:
        o.obscenityFilter = on;
        break;
    case kCfgFrameCounter:
        o.frameCounter = on;
        break;
    case kCfgFullScreen:
        o.fullScreen = on;
        break;
    case kCfgShowIntroAnim:
        o.showIntroAnim = on;
        break;
    case kCfgAutoLogIn:
        o.autoLogIn = on;
        break;
    case kCfgOrderCacheOnStartup:
        o.orderCacheOnStartup = on;
        break;
    case kCfgRememberAcctPW:
        o.rememberAcctPW = on;
        break;
    case kCfgUseVerData:
        o.useVerData = on;
        break;
    case kCfgJournalSaveUnicode:
        o.journalSaveUnicode = on;
        break;
    case kCfgNotorietyQuery:
        o.notorietyQuery = on;
        break;
    case kCfgUseCircleTrans:
        o.useCircleTrans = on;
        break;
    case kCfgFilterPWOn:
        o.filterPWOn = on;
        break;
    case kCfgFootsteps:
        o.footsteps = on;
        break;
    case kCfgShowTips:
        o.showTips = on;
        break;
    case kCfgScaleBarkTimes:
        o.scaleBarkTimes = on;
        break;
    case kCfgFrameSkipping:
        o.frameSkipping = on;
        break;
    case kCfgAllowPathfind:
        o.allowPathfind = on;
        break;
    case kCfgHoldTabForCombat:
        o.holdTabForCombat = on;
        break;
    case kCfgOffsetGumps:
        o.offsetGumps = on;
        break;
    case kCfgAutoArrangeMinimized:
        o.autoArrangeMinimized = on;
        break;
    case kCfgUnicodeSpeech:
        // Writes the running value of a "$" option, not the pending one. A choice already waiting
        // in pending still takes precedence in GetBoolOption.
        o.unicodeSpeech.value = on;
        break;
    case kCfgSound8Bit:
        o.sound8Bit.value = on;
        break;
    case kCfgReverseSpeakers:
        o.reverseSpeakers.value = on;
        break;
    case kCfgChatAntiAlias:
        o.chatAntiAlias = on;
        break;
    case kCfgAssumePlayAsGhost:
        o.assumePlayAsGhost = on;
        break;
    case kCfgUseToolTips:
        o.useToolTips = on;
        break;
    case kCfgCensorFlesh:
        o.censorFlesh = on;
        break;
    case kCfgCensorBlood:
        o.censorBlood = on;
        break;
    case kCfgOmitBlood:
        o.omitBlood = on;
        break;
    case kCfgColoredLighting:
        o.coloredLighting = on;
        break;
    case kCfgShadedFonts:
        o.shadedFonts = on;
        break;
    case kCfgClientFirstLaunch:
        o.clientFirstLaunch = on;
        break;
    case kCfgShowIncomingNames:
        o.showIncomingNames = on;
        break;
    case kCfgStatReport:
        o.statReport = on;
        break;
    case kCfgDarkNights:
        o.darkNights = on;
        break;
    case kCfgAlwaysRun:
        o.alwaysRun = on;
        break;
    case kCfgNewbieDesktop:
        o.newbieDesktop = on;
        break;
    case kCfgFilterWeather:
        o.filterWeather = on;
        break;
    case kCfgTreeCanopies:
        o.treeCanopies = on;
        break;
    case kCfgDesolation:
        o.desolation = on;
        break;
    case kCfgCombatMusic:
        o.combatMusic = on;
        break;
    case kCfgShiftForContext:
        o.shiftForContext = on;
        break;
    case kCfgDisableMenubar:
        o.disableMenubar = on;
        break;
    case kCfgItemPropsIcon:
        o.itemPropsIcon = on;
        break;
    case kCfgCollectMetrics:
        o.collectMetrics = on;
        break;
    case kCfgObjectHandles:
        o.objectHandles = on;
        break;
    case kCfgCurrentStatusGump:
        o.currentStatusGump = on;
        break;
    case kCfgColorOutOfRange:
        o.colorOutOfRange = on;
        Call(g_hooks.setRangeColouring, on);
        break;

    // On-only keys.
    case kCfgGlobalQueue:
        // "off" has no effect: these keys can turn the option on but not back off.
        if (on)
            o.globalQueue = true;
        break;
    case kCfgReduceFramerate:
        if (on)
            o.reduceFramerate = true;
        break;
    case kCfgRuntimeDebugMsg:
        // An exact comparison, so "ON" and "yes" do not count here.
        if (value == "on")
            o.verboseDiagnostics = true;
        break;

    // True-ish keys.
    case kCfgEnableMessenger:
        // The wider test: "true" and non-zero numbers turn this on as well.
        o.enableMessenger.value = IsTrueIsh(value);
        break;
    case kCfgVHMessengerPing:
        o.vhMessengerPing.value = IsTrueIsh(value);
        break;
    case kCfgPopupHelpSticky:
        o.popupHelpSticky = IsTrueIsh(value);
        // The hook takes both help window flags together, so the one not named by this key is
        // passed along unchanged.
        Call(g_hooks.setHelpWindowFlags, o.popupHelpSticky, o.popupHelpPersistant);
        break;
    case kCfgTranslationServer:
        o.translationServer = IsTrueIsh(value);
        Call(g_hooks.setTranslationLink, o.translationServer);
        break;
    case kCfgTranslationServerAutomatic:
        o.translationServerAutomatic = IsTrueIsh(value);
        break;
    case kCfgIgnoreGuildChat:
        o.ignoreGuildChat = IsTrueIsh(value);
        break;
    case kCfgIgnoreAllianceChat:
        o.ignoreAllianceChat = IsTrueIsh(value);
        break;

    // Three outcomes.
    case kCfgAllowWindowResize:
    case kCfgAutoCastSpellTarget: {
        // Both keys follow the same rule and differ only in the variable. A text that is neither
        // true-ish nor a false word leaves it as it was.
        bool& var = id == kCfgAllowWindowResize ? o.allowWindowResize : o.autoCastSpellTarget;
        if (IsTrueIsh(value))
            var = true;
        else if (IsFalseWord(value))
            var = false;
        break;
    }
    case kCfgPopupHelpPersistant:
        // The opposite default from PopupHelpSticky: anything but a false word turns this on, even
        // an empty value.
        o.popupHelpPersistant = !IsFalseWord(value);
        Call(g_hooks.setHelpWindowFlags, o.popupHelpSticky, o.popupHelpPersistant);
        break;

    // Number keys.
    case kCfgCacheSize:
        o.cacheSize = number;
        break;
    case kCfgSoundVol:
        o.soundVol = number;
        break;
    case kCfgMusicVol:
        o.musicVol = number;
        break;
    case kCfgLastTip:
        o.lastTip = number;
        break;
    case kCfgCurrentVer:
        o.currentVer = number;
        break;
    case kCfgBarkTimeModifier:
        o.barkTimeModifier = number;
        break;
    case kCfgAltKeyModNum:
        o.altKeyModNum = number;
        break;
    case kCfgChatFontNumber:
        o.chatFontNumber = number;
        break;
    case kCfgChatSpaceWidth:
        o.chatSpaceWidth = number;
        break;
    case kCfgBarkFontNumber:
        o.barkFontNumber = number;
        break;
    case kCfgSpamLimit:
        o.spamLimit = number;
        break;
    case kCfgClientLogin:
        o.clientLogin = number;
        break;
    case kCfgQuestionFlags:
        o.questionFlags = number;
        break;
    case kCfgGuildChatColor:
        o.guildChatColor = number;
        break;
    case kCfgAllianceChatColor:
        o.allianceChatColor = number;
        break;
    case kCfgPartyMessageColor:
        o.partyMessageColor = number;
        // Keeps the session's copy of the party colour in step.
        GetSession().partyColour = number;
        break;
    case kCfgCircleTransRadius:
        o.circleTransRadius = number;
        Call(g_hooks.setCircleRadius, number);
        break;
    case kCfgHouseCacheSize:
        o.houseCacheSize = number;
        Call(g_hooks.trimMultiCache, number);
        break;
    case kCfgSkillReportDiff:
        // Bounded above only; a negative number passes through.
        o.skillReportDiff = std::min(number, 100);
        break;
    case kCfgLastServerID:
        o.lastServerId = std::max(number, 0);
        break;
    case kCfgToolTipPreDelay:
        // At least 100; a text without a number parses as 0 and so becomes 100 too.
        o.toolTipPreDelay = std::max(number, 100);
        break;
    case kCfgPopupHelpPreDelay:
        o.popupHelpPreDelay = std::max(number, 100);
        Call(g_hooks.setHelpDelay, o.popupHelpPreDelay);
        break;
    case kCfgToolTipFont:
        // Limited before it is stored, so the hook gets the same font number as the option.
        o.toolTipFont = std::clamp(number, 0, 6);
        Call(g_hooks.setToolTipFont, o.toolTipFont);
        break;
    case kCfgPopupHelpTextFont:
        o.popupHelpTextFont = std::clamp(number, 0, 6);
        Call(g_hooks.setHelpFont, o.popupHelpTextFont);
        break;
    case kCfgBuffIconsGumpOrientation:
        // A number outside 0 to 3 becomes 1, which is not the table default of 2.
        o.buffIconsGumpOrientation = (number < 0 || number > 3) ? 1 : number;
        break;
    case kCfgBuffIconsGumpMinMinorAxisSize:
        o.buffIconsGumpMinMinorAxisSize = std::max(number, 2);
        break;
    case kCfgShowBuffIconsGumpAtStartup:
        o.showBuffIconsGumpAtStartup = (number < 0 || number > 1) ? 1 : number;
        break;

    // Colour keys.
    case kCfgChatColorSelfText:
        // The chat colours go through ParseConfigColor, while the highlight, guild, alliance and
        // party colours are hue numbers and are stored as read.
        o.chatColorSelfText = ParseConfigColor(value);
        break;
    case kCfgChatColorSelfName:
        o.chatColorSelfName = ParseConfigColor(value);
        break;
    case kCfgChatColorOpsText:
        o.chatColorOpsText = ParseConfigColor(value);
        break;
    case kCfgChatColorOpsName:
        o.chatColorOpsName = ParseConfigColor(value);
        break;
    case kCfgChatColorMutedText:
        o.chatColorMutedText = ParseConfigColor(value);
        break;
    case kCfgChatColorMutedName:
        o.chatColorMutedName = ParseConfigColor(value);
        break;
    case kCfgChatColorText:
        o.chatColorText = ParseConfigColor(value);
        break;
    case kCfgChatColorName:
        o.chatColorName = ParseConfigColor(value);
        break;
    case kCfgChatColorMenuOption:
        o.chatColorMenuOption = ParseConfigColor(value);
        break;
    case kCfgChatColorInput:
        o.chatColorInput = ParseConfigColor(value);
        break;
    case kCfgChatColorSystemMessage:
        o.chatColorSystemMessage = ParseConfigColor(value);
        break;
    case kCfgChatColorConferenceMenuBackground:
        o.chatColorConferenceMenuBackground = ParseConfigColor(value);
        break;
    case kCfgChatColorCommandMenuBackground:
        o.chatColorCommandMenuBackground = ParseConfigColor(value);
        break;
    case kCfgChatColorUserListBackground:
        o.chatColorUserListBackground = ParseConfigColor(value);
        break;
    case kCfgChatColorTextBackground:
        o.chatColorTextBackground = ParseConfigColor(value);
        break;
    case kCfgChatColorInputBackground:
        o.chatColorInputBackground = ParseConfigColor(value);
        break;
    case kCfgChatColorDialogBackground:
        o.chatColorDialogBackground = ParseConfigColor(value);
        break;
    case kCfgToolTipTextColor:
        o.toolTipTextColor = ParseConfigColor(value);
        break;
    case kCfgPopupHelpTextColor:
        o.popupHelpTextColor = ParseConfigColor(value);
        Call(g_hooks.setHelpTextColor, o.popupHelpTextColor);
        break;
    case kCfgProfileColor1:
        // The profile colours have no table row, so they can be set here but are not reachable by
        // name and do not appear in ListTypedOptions.
        o.profileColor1 = ParseConfigColor(value);
        break;
    case kCfgProfileColor2:
        o.profileColor2 = ParseConfigColor(value);
        break;
    case kCfgCensoredBloodColor:
        o.censoredBloodColor = ParseConfigColor(value);
        break;
    case kCfgCombatHueColor:
        o.combatHueColor = ParseConfigColor(value);
        break;
    case kCfgHighlightColorInnocent:
        o.highlightColorInnocent = number;
        break;
    case kCfgHighlightColorFriend:
        o.highlightColorFriend = number;
        break;
    case kCfgHighlightColorCanAttack:
        o.highlightColorCanAttack = number;
        break;
    case kCfgHighlightColorCriminal:
        o.highlightColorCriminal = number;
        break;
    case kCfgHighlightColorEnemy:
        o.highlightColorEnemy = number;
        break;
    case kCfgHighlightColorMurderer:
        o.highlightColorMurderer = number;
        break;

    // Text keys.
    case kCfgPlayerName:
        // An empty value keeps the name the session already has instead of clearing it. The two
        // account names below follow the same rule.
        if (!value.empty())
            GetSession().characterName = Bounded(value, kNameLimit);
        break;
    case kCfgAcctID:
        if (!value.empty())
            GetSession().acctId = Bounded(value, kNameLimit);
        break;
    case kCfgAcctLastName:
        if (!value.empty())
            GetSession().acctLastName = Bounded(value, kNameLimit);
        break;
    case kCfgCdRomDataPath:
        // Here an empty value does clear the path.
        o.cdRomDataPath = Bounded(value, kCdRomPathLimit);
        break;
    case kCfgFullScreenRes:
        o.fullScreenRes = Bounded(value, kStringOptionLimit);
        break;
    case kCfgGamePlayWindowSize:
        o.gamePlayWindowSize = Bounded(value, kStringOptionLimit);
        // The text is stored as given while the width and height come from the parser, so an
        // unsupported size stays in the text but runs as 640 by 480.
        ApplyGameWindowSize(o.gamePlayWindowSize);
        break;
    case kCfgItemPropsMode:
        o.itemPropsMode = Bounded(value, kStringOptionLimit);
        SelectItemPropsMode(o.itemPropsMode);
        break;
    case kCfgJournalSaveFile:
        o.journalSaveFile = Bounded(value, kStringOptionLimit);
        // Naming a journal file also turns journal saving on.
        o.saveJournal = true;
        break;
    case kCfgLoginServerFile:
        o.loginServerFile = Bounded(value, kStringOptionLimit);
        break;
    case kCfgFileManagerAddSearchPath: {
        std::string dir = Bounded(value, kStringOptionLimit);
        // A set hook takes the place of the file manager; the folder is not added twice.
        if (g_hooks.addSearchFolder)
            g_hooks.addSearchFolder(dir.c_str());
        else
            FileManager::AddSearchDirFromSettings(dir.c_str());
        break;
    }
    case kCfgTranslationServerTranslatorName:
        o.translatorName = Bounded(value, kStringOptionLimit);
        break;
    case kCfgTranslationServerSystranNFWMarker:
        o.systranNfwMarker = Bounded(value, kStringOptionLimit);
        break;
    case kCfgTranslationServerSystranTopicalGlossaries:
        o.systranTopicalGlossaries = Bounded(value, kStringOptionLimit);
        break;
    case kCfgTranslationServerSystranDocumentType:
        o.systranDocumentType = Bounded(value, kStringOptionLimit);
        break;

    // Password keys.
    case kCfgPassword:
    case kCfgFilterPassword:
    case kCfgAcctPassword: {
        // When the session says the account password is not remembered, a stored one must not
        // bring it back.
        if (id == kCfgAcctPassword && GetSession().passwordNotRemembered)
            break;
        // Unscrambled first and cut afterwards, so the limit of 30 bytes applies to the readable
        // text. An empty result keeps the password already held.
        std::string password = Bounded(UnscrambleStoredText(value), kNameLimit);
        if (password.empty())
            break;
        // Bound by reference, so the one assignment below writes into the session string that
        // belongs to the key.
        std::string& target = id == kCfgPassword ? GetSession().characterPassword
            : id == kCfgFilterPassword           ? GetSession().filterPassword
                                                 : GetSession().acctPassword;
        target = std::move(password);
        break;
    }

    // Address keys.
    case kCfgEditServer:
        o.editServer = ParseAddress(Bounded(value, kStringOptionLimit));
        o.hasEditServer = true;
        break;
    case kCfgLoginServer:
        // Appends, so repeated keys build a list in the order they are read.
        GetSession().loginServers.push_back(ParseAddress(Bounded(value, kStringOptionLimit)));
        break;
    case kCfgBackupLoginServer:
        GetSession().backupLoginServers.push_back(ParseAddress(Bounded(value, kStringOptionLimit)));
        break;
    case kCfgTranslationServerIPAddress:
        // This key needs the dotted form with a port; a host name falls back to the loopback
        // default.
        o.translationServerAddress = IsDottedAddressWithPort(value) ? ParseAddress(value) : DefaultTranslationAddress();
        break;
    case kCfgUserCentral:
        o.userCentral = ParseAddress(Bounded(value, kStringOptionLimit));
        break;

    // Other keys.
    case kCfgHdUsage:
        o.hdUsage = EqualsNoCase(value, "max");
        break;
    case kCfgPageFlip:
        // An explicit GDIFullScreen entry wins in either order: if it came first, this block is
        // skipped, and if it comes later, it overwrites what is set here.
        if (!o.gdiFullScreenRead) {
            o.gdiFullScreen.value = false;
            if (EqualsNoCase(value, "gdi"))
                o.gdiFullScreen.value = true;
        }
        // "gdi" is not an on word, so it selects GDI full screen and turns page flipping off.
        o.pageFlip.value = on;
        break;
    case kCfgGDIFullScreen:
        o.gdiFullScreenRead = true;
        o.gdiFullScreen.value = on;
        break;
    case kCfgUse565:
        Call(g_hooks.useDrawColours565, on);
        o.use565.value = on;
        break;
    case kCfgMouseThread:
        // This key always settles the value, true for "on", "yes" or "fast" and false otherwise,
        // whereas the Mouse key below ignores words it does not know.
        o.mouseThread.value = on || EqualsNoCase(value, "fast");
        break;
    case kCfgMouse:
        if (EqualsNoCase(value, "slow"))
            o.mouseThread.value = false;
        else if (EqualsNoCase(value, "fast"))
            o.mouseThread.value = true;
        break;
    case kCfgOrderCache: {
        bool startup = false;
        size_t pos = 0;
        // Walks a comma-separated list. For the last item end is the size of the text, so pos
        // becomes size + 1 and the loop stops; an empty text still makes one pass with an empty
        // item.
        while (pos <= value.size()) {
            size_t end = value.find(',', pos);
            if (end == std::string_view::npos)
                end = value.size();
            std::string_view item = value.substr(pos, end - pos);
            // Blanks around an item do not count, so " startup " matches as well.
            while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
                item.remove_prefix(1);
            while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
                item.remove_suffix(1);
            if (EqualsNoCase(item, "startup"))
                startup = true;
            pos = end + 1;
        }
        // The list decides fully: without "startup" in it, the option is turned off.
        o.orderCacheOnStartup = startup;
        break;
    }
    case kCfgNextLoginKey:
        // Keeps the low eight bits, so 257 becomes 1.
        GetSession().nextLoginKey = static_cast<uint8_t>(number);
        break;
    case kCfgDefaultChar:
        // A number outside 0 to 4 leaves the current slot alone. A text without digits parses as 0
        // and so picks slot 0.
        if (number >= 0 && number <= 4)
            GetSession().currentSlot = number;
        break;
    case kCfgCircleTransPos: {
        std::string copy(value);
        int x = 0, y = 0;
        // Both numbers are needed; otherwise the centre stays where it was and the hook is not
        // called.
        if (std::sscanf(copy.c_str(), "%d,%d", &x, &y) == 2) {
            o.circleTransX = x;
            o.circleTransY = y;
            Call(g_hooks.setCircleCentre, x, y);
        }
        break;
    }
    case kCfgPopupHelpEnabled:
        o.popupHelpEnabled = false;
        o.popupHelpEnabledRead = true;
        break;

    default:
        // ObsceneWord, SavePassword, UserLanguageCodeString, SaveJournal, the help-queue sizes,
        // SaveDesktop, CancelGumpOpen, Season and NumPassTries are read elsewhere or not at all.
        break;
    }
}

// The "$" decides which table is searched: "Use565$" is known here, while "Use565" is not.
bool IsBoolOption(std::u16string_view key)
{
    if (StripFixedMarker(key))
        return FindRow(kFixedRows, key) != nullptr;
    return FindRow(kBoolRows, key) != nullptr;
}

bool GetBoolOption(std::u16string_view key)
{
    if (StripFixedMarker(key)) {
        const FixedRow* row = FindRow(kFixedRows, key);
        if (!row)
            return false;
        const FixedBoolOption& f = g_options.*row->var;
        // Shows the player's waiting choice rather than the value in use, so a window that reads
        // it back agrees with what was picked.
        return f.pendingSet ? f.pending : f.value;
    }
    const BoolRow* row = FindRow(kBoolRows, key);
    return row ? g_options.*row->var : false;
}

bool GetBoolOptionDefault(std::u16string_view key)
{
    if (StripFixedMarker(key)) {
        const FixedRow* row = FindRow(kFixedRows, key);
        return row ? row->def : false;
    }
    const BoolRow* row = FindRow(kBoolRows, key);
    return row ? row->def : false;
}

// Sets a switch by name and tells the part of the client it concerns; an unknown key does nothing.
// The movie gump uses it to turn Music off while its movie plays and to restore the setting
// afterwards.
void SetBoolOption(std::u16string_view key, bool value)
{
    if (StripFixedMarker(key)) {
        const FixedRow* row = FindRow(kFixedRows, key);
        if (!row)
            return;
        FixedBoolOption& f = g_options.*row->var;
        const bool current = f.pendingSet ? f.pending : f.value;
        // Compared with the shown value, pending or running. The flag stays up until
        // ClearRestartNeeded or a new InitOptionsAtStartup.
        if (value != current)
            g_restartNeeded = true;
        // The running value stays untouched here; only the pending pair changes.
        f.pending = value;
        f.pendingSet = true;
        return;
    }
    const BoolRow* row = FindRow(kBoolRows, key);
    if (!row)
        return;
    bool& var = g_options.*row->var;
    // Called only on a real change and before the store, so the hook still finds the old value in
    // the options. The sound, music and status hooks also run when the value stays the same.
    if (row->var == &O::fullScreen && value != var)
        Call(g_hooks.setFullScreen, value);
    if (row->var == &O::sound)
        Call(g_hooks.setSoundEnabled, value);
    if (row->var == &O::music)
        Call(g_hooks.setMusicEnabled, value);
    if (row->var == &O::currentStatusGump)
        Call(g_hooks.setSelectedTargetGumps, value);
    var = value;
    // Has to follow the store, since it reads both flags from the options and one of them has just
    // changed.
    if (row->var == &O::popupHelpSticky || row->var == &O::popupHelpPersistant)
        Call(g_hooks.setHelpWindowFlags, g_options.popupHelpSticky, g_options.popupHelpPersistant);
}

bool IsColorOption(std::u16string_view key) { return FindRow(kColorRows, key) || SessionColorIndex(key) >= 0; }

int32_t GetColorOption(std::u16string_view key)
{
    // No row key starts with "%", so a session colour key falls through to the switch below.
    if (const ColorRow* row = FindRow(kColorRows, key))
        return g_options.*row->var;
    switch (SessionColorIndex(key)) {
    case 0:
        return GetSession().speechHue;
    case 1:
        return GetSession().emoteHue;
    case 2:
        return g_options.partyMessageColor;
    case 3:
        return g_options.guildChatColor;
    case 4:
        return g_options.allianceChatColor;
    default:
        return 0;
    }
}

// For the speech and emote hues each call draws a new random number from 1 to 1000, so two calls
// usually differ; a caller that needs one value must keep it.
int32_t GetColorOptionDefault(std::u16string_view key)
{
    if (const ColorRow* row = FindRow(kColorRows, key))
        return row->def;
    // Static, so the generator is seeded once and continues its sequence from call to call.
    static std::mt19937 random { std::random_device {}() };
    switch (SessionColorIndex(key)) {
    case 0:
    case 1:
        return static_cast<int32_t>(std::uniform_int_distribution<int>(1, 1000)(random));
    case 2:
        // This and the next two repeat the defaults of the matching rows in kColorRows and must
        // change with them.
        return 144;
    case 3:
        return 63;
    case 4:
        return 89;
    default:
        return 0;
    }
}

void SetColorOption(std::u16string_view key, int32_t value)
{
    if (const ColorRow* row = FindRow(kColorRows, key)) {
        g_options.*row->var = value;
        if (row->var == &O::popupHelpTextColor)
            Call(g_hooks.setHelpTextColor, value);
        if (row->var == &O::partyMessageColor)
            GetSession().partyColour = value;
        return;
    }
    switch (SessionColorIndex(key)) {
    case 0:
    case 1:
        (SessionColorIndex(key) == 0 ? GetSession().speechHue : GetSession().emoteHue) = value;
        // The hook takes both hues for the current character slot, so it is called with the pair
        // whichever of them changed.
        Call(g_hooks.setCharacterHues, GetSession().currentSlot, GetSession().speechHue, GetSession().emoteHue);
        break;
    case 2:
        g_options.partyMessageColor = value;
        GetSession().partyColour = value;
        break;
    case 3:
        g_options.guildChatColor = value;
        break;
    case 4:
        g_options.allianceChatColor = value;
        break;
    default:
        break;
    }
}

// An unknown key gives 0, the same as a stored 0.
int32_t GetIntOption(std::u16string_view key)
{
    const IntRow* row = FindRow(kIntRows, key);
    return row ? g_options.*row->var : 0;
}

int32_t GetIntOptionDefault(std::u16string_view key)
{
    const IntRow* row = FindRow(kIntRows, key);
    return row ? row->def : 0;
}

// Stores the number as given. The lower and upper limits of ApplyConfigValue are not repeated
// here, so the caller chooses the range.
void SetIntOption(std::u16string_view key, int32_t value)
{
    const IntRow* row = FindRow(kIntRows, key);
    if (!row)
        return;
    if (row->var == &O::circleTransRadius)
        Call(g_hooks.setCircleRadius, value);
    if (row->var == &O::popupHelpPreDelay)
        Call(g_hooks.setHelpDelay, value);
    // The hook gets a volume within 0 to 255, but the option keeps the number given: 300 is stored
    // as 300 and sent as 255.
    if (row->var == &O::soundVol)
        Call(g_hooks.setSoundVolume, static_cast<int>(std::clamp(value, 0, 255)));
    if (row->var == &O::musicVol)
        Call(g_hooks.setMusicVolume, static_cast<int>(std::clamp(value, 0, 255)));
    g_options.*row->var = value;
    // Runs after the store, unlike the hooks above, so the new cache size is already in the
    // options.
    if (row->var == &O::houseCacheSize)
        Call(g_hooks.trimMultiCache, value);
}

int32_t GetFontOption(std::u16string_view key)
{
    const FontRow* row = FindRow(kFontRows, key);
    return row ? g_options.*row->var : 0;
}

int32_t GetFontOptionDefault(std::u16string_view key)
{
    const FontRow* row = FindRow(kFontRows, key);
    // The default follows the current language: ChatFontNumber gives 3 for English and 0 for
    // Korean.
    return row ? row->def[Language()] : 0;
}

void SetFontOption(std::u16string_view key, int32_t value)
{
    const FontRow* row = FindRow(kFontRows, key);
    if (!row)
        return;
    // Stored first, so both font hooks find the new number in the options.
    g_options.*row->var = value;
    if (row->var == &O::popupHelpTextFont)
        Call(g_hooks.setHelpFont, value);
    if (row->var == &O::toolTipFont)
        Call(g_hooks.setToolTipFont, value);
}

int32_t GetBuffIconOption(std::u16string_view key)
{
    const IntRow* row = FindRow(kBuffRows, key);
    return row ? g_options.*row->var : 0;
}

void SetBuffIconOption(std::u16string_view key, int32_t value)
{
    if (const IntRow* row = FindRow(kBuffRows, key))
        g_options.*row->var = value;
}

std::string GetStringOption(std::u16string_view key)
{
    const StringRow* row = FindRow(kStringRows, key);
    return row ? g_options.*row->var : std::string();
}

std::string GetStringOptionDefault(std::u16string_view key)
{
    const StringRow* row = FindRow(kStringRows, key);
    return row ? std::string(row->def) : std::string();
}

// Stores a text option and carries out what follows from it. It may call itself once: a 640x480
// full-screen resolution beside an 800x600 game window is raised to 800x600, after which the
// condition no longer holds and the recursion ends.
void SetStringOption(std::u16string_view key, std::u16string_view value)
{
    const StringRow* row = FindRow(kStringRows, key);
    if (!row)
        return;
    // Converted before it is cut, because the limit counts UTF-8 bytes.
    std::string text = Bounded(Utf16ToUtf8(value), kStringOptionLimit);
    bool resolutionChanged = false;
    if (row->var == &O::gamePlayWindowSize)
        ApplyGameWindowSize(text);
    // Must be compared before the store below, while the old resolution is still there.
    if (row->var == &O::fullScreenRes)
        resolutionChanged = !EqualsNoCase(text, g_options.fullScreenRes);
    if (row->var == &O::itemPropsMode)
        SelectItemPropsMode(text);
    g_options.*row->var = text;
    // Full screen is entered again only if it is on now, and after the store, so the new
    // resolution is the one in place.
    if (resolutionChanged && g_hooks.isFullScreen && g_hooks.isFullScreen())
        Call(g_hooks.reenterFullScreen);
    // The 800 x 600 game window needs at least that full-screen resolution.
    if (EqualsNoCase(g_options.fullScreenRes, "640x480") && EqualsNoCase(g_options.gamePlayWindowSize, "800x600"))
        SetStringOption(u"FullScreenRes", u"800x600");
}

// Tells whether a settings key belongs to the tables here. Unlike the accessors it ignores ASCII
// case and needs the whole name, so "sound" is known and "Soun" is not.
bool IsTypedOptionKey(std::string_view key)
{
    // The fixed on/off keys are also written with a "$" after them; every other key only as it stands.
    static const NoCaseKeyIndex plain = [] {
        // Built on the first call and kept, so later calls cost a binary search. A value of 1
        // stands for a hit, which the lookups below tell from their "missing" answer of 0.
        std::vector<std::pair<std::string_view, int>> names;
        for (const BoolRow& r : kBoolRows)
            names.emplace_back(r.key, 1);
        for (const ColorRow& r : kColorRows)
            names.emplace_back(r.key, 1);
        for (const char* k : kSessionColorKeys)
            names.emplace_back(k, 1);
        for (const IntRow& r : kIntRows)
            names.emplace_back(r.key, 1);
        for (const FontRow& r : kFontRows)
            names.emplace_back(r.key, 1);
        for (const IntRow& r : kBuffRows)
            names.emplace_back(r.key, 1);
        for (const StringRow& r : kStringRows)
            names.emplace_back(r.key, 1);
        return NoCaseKeyIndex(names);
    }();
    static const NoCaseKeyIndex fixed = [] {
        std::vector<std::pair<std::string_view, int>> names;
        for (const FixedRow& r : kFixedRows)
            names.emplace_back(r.key, 1);
        return NoCaseKeyIndex(names);
    }();
    if (plain.Find(key, 0))
        return true;
    // Tried with one trailing "$" removed, so "PageFlip" and "pageflip$" both match.
    std::string_view bare = key;
    if (!bare.empty() && bare.back() == '$')
        bare.remove_suffix(1);
    return fixed.Find(bare, 0) != 0;
}

// Gives one line per table row, in table order: the key, its kind, the value as text and whether
// it differs from the default. The "%" colours have no row and are not listed.
std::vector<TypedOptionLine> ListTypedOptions()
{
    std::vector<TypedOptionLine> out;
    out.reserve(std::size(kBoolRows) + std::size(kFixedRows) + std::size(kColorRows) + std::size(kIntRows)
        + std::size(kFontRows) + std::size(kBuffRows) + std::size(kStringRows));
    for (const BoolRow& r : kBoolRows) {
        bool v = g_options.*r.var;
        // "on" and "off" are words that ApplyConfigValue reads back as the same value.
        out.push_back({ r.key, OptionKind::Bool, v ? "on" : "off", v != r.def });
    }
    for (const FixedRow& r : kFixedRows) {
        const FixedBoolOption& f = g_options.*r.var;
        // Lists the pending choice when there is one, as GetBoolOption does, so a change that
        // waits for a restart is not lost from the list.
        bool v = f.pendingSet ? f.pending : f.value;
        out.push_back({ r.key, OptionKind::FixedBool, v ? "on" : "off", v != r.def });
    }
    for (const ColorRow& r : kColorRows) {
        int32_t v = g_options.*r.var;
        // The kind and the text must agree: hue 144 is written "144", while the colour 0x7FFF is
        // written "#f8f8f8".
        out.push_back({ r.key, r.hue ? OptionKind::ColorHue : OptionKind::Color15,
            r.hue ? std::to_string(v) : FormatConfigColor(v), v != r.def });
    }
    for (const IntRow& r : kIntRows) {
        int32_t v = g_options.*r.var;
        out.push_back({ r.key, OptionKind::Int, std::to_string(v), v != r.def });
    }
    for (const FontRow& r : kFontRows) {
        int32_t v = g_options.*r.var;
        // Compared with the current language's default, so bark font 0 counts as unchanged in
        // Korean but as changed in English.
        out.push_back({ r.key, OptionKind::Font, std::to_string(v), v != r.def[Language()] });
    }
    for (const IntRow& r : kBuffRows) {
        int32_t v = g_options.*r.var;
        out.push_back({ r.key, OptionKind::BuffIcon, std::to_string(v), v != r.def });
    }
    for (const StringRow& r : kStringRows) {
        const std::string& v = g_options.*r.var;
        out.push_back({ r.key, OptionKind::String, v, v != r.def });
    }
    return out;
}
