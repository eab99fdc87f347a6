/*
 * Reads, changes and rewrites the text settings files. Each path cuts the bytes into LineSpans,
 * splits a line into key and value and looks the key up in kConfigKeys. Loading hands the values
 * to ApplyConfigValue; a single-key write splices one line into the old text; a full save keeps
 * foreign lines and writes the option table anew below a separator. Which file is meant depends on
 * the session: once shard and character are known, the character's own copy under Desktop comes
 * before vh.cfg. Password keys are treated apart throughout, since the per-character copy is not
 * meant to carry them.
 */
#include "app/settings_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include "app/file_manager.h"
#include "app/no_case_key_index.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "platform/ascii.h"
#include "platform/data_protection.h"
#include "platform/message_box.h"
#include "platform/path_resolve.h"

using platform::HexDigit;

// Ties the key names to the ids used in the code. Lookup by name ignores case, but the spelling
// here is the one written to the files. The last row, with the null key, ends the loops over the
// table and must stay last.
const ConfigKey kConfigKeys[] = {
    { "CdRomDataPath", kCfgCdRomDataPath },
    { "CacheSize", kCfgCacheSize },
    { "HdUsage", kCfgHdUsage },
    { "PlayerName", kCfgPlayerName },
    { "Password", kCfgPassword },
    { "Sound", kCfgSound },
    { "SoundVol", kCfgSoundVol },
    { "Music", kCfgMusic },
    { "MusicVol", kCfgMusicVol },
    { "ObscenityFilter", kCfgObscenityFilter },
    { "ObsceneWord", kCfgObsceneWord },
    { "FilterPassword", kCfgFilterPassword },
    { "PageFlip", kCfgPageFlip },
    { "GDIFullScreen", kCfgGDIFullScreen },
    { "FrameCounter", kCfgFrameCounter },
    { "SavePassword", kCfgSavePassword },
    { "FullScreen", kCfgFullScreen },
    { "FullScreenRes", kCfgFullScreenRes },
    { "GamePlayWindowSize", kCfgGamePlayWindowSize },
    { "UserLanguageCodeString", kCfgUserLanguageCodeString },
    { "EditServer", kCfgEditServer },
    { "UserCentral", kCfgUserCentral },
    { "ShowIntroAnim", kCfgShowIntroAnim },
    { "use565", kCfgUse565 },
    { "EnableMessenger", kCfgEnableMessenger },
    { "VHMessengerPing", kCfgVHMessengerPing },
    { "autoLogIn", kCfgAutoLogIn },
    { "OrderCache", kCfgOrderCache },
    { "OrderCacheOnStartup", kCfgOrderCacheOnStartup },
    { "RememberAcctPW", kCfgRememberAcctPW },
    { "GlobalQueue", kCfgGlobalQueue },
    { "LoginServerFile", kCfgLoginServerFile },
    { "LoginServer", kCfgLoginServer },
    { "BackupLoginServer", kCfgBackupLoginServer },
    { "AcctID", kCfgAcctID },
    { "AcctLastName", kCfgAcctLastName },
    { "AcctPassword", kCfgAcctPassword },
    { "NextLoginKey", kCfgNextLoginKey },
    { "DefaultChar", kCfgDefaultChar },
    { "Mouse", kCfgMouse },
    { "MouseThread", kCfgMouseThread },
    { "UseVerData", kCfgUseVerData },
    { "SaveJournal", kCfgSaveJournal },
    { "JournalSaveFile", kCfgJournalSaveFile },
    { "JournalSaveUnicode", kCfgJournalSaveUnicode },
    { "NotorietyQuery", kCfgNotorietyQuery },
    { "UseCircleTrans", kCfgUseCircleTrans },
    { "CircleTransRadius", kCfgCircleTransRadius },
    { "CircleTransPos", kCfgCircleTransPos },
    { "FilterPWOn", kCfgFilterPWOn },
    { "Footsteps", kCfgFootsteps },
    { "ShowTips", kCfgShowTips },
    { "LastTip", kCfgLastTip },
    { "CurrentVer", kCfgCurrentVer },
    { "BarkTimeModifier", kCfgBarkTimeModifier },
    { "ScaleBarkTimes", kCfgScaleBarkTimes },
    { "CombatHueColor", kCfgCombatHueColor },
    { "FrameSkipping", kCfgFrameSkipping },
    { "AllowPathfind", kCfgAllowPathfind },
    { "HoldTabForCombat", kCfgHoldTabForCombat },
    { "OffsetGumps", kCfgOffsetGumps },
    { "AutoArrangeMinimized", kCfgAutoArrangeMinimized },
    { "UnicodeSpeech", kCfgUnicodeSpeech },
    { "AltKeyModNum", kCfgAltKeyModNum },
    { "Sound8Bit", kCfgSound8Bit },
    { "ReverseSpeakers", kCfgReverseSpeakers },
    { "ChatColorSelfText", kCfgChatColorSelfText },
    { "ChatColorSelfName", kCfgChatColorSelfName },
    { "ChatColorOpsText", kCfgChatColorOpsText },
    { "ChatColorOpsName", kCfgChatColorOpsName },
    { "ChatColorMutedText", kCfgChatColorMutedText },
    { "ChatColorMutedName", kCfgChatColorMutedName },
    { "ChatColorText", kCfgChatColorText },
    { "ChatColorName", kCfgChatColorName },
    { "ChatColorMenuOption", kCfgChatColorMenuOption },
    { "ChatColorInput", kCfgChatColorInput },
    { "ChatColorSystemMessage", kCfgChatColorSystemMessage },
    { "ChatColorConferenceMenuBackground", kCfgChatColorConferenceMenuBackground },
    { "ChatColorCommandMenuBackground", kCfgChatColorCommandMenuBackground },
    { "ChatColorUserListBackground", kCfgChatColorUserListBackground },
    { "ChatColorTextBackground", kCfgChatColorTextBackground },
    { "ChatColorInputBackground", kCfgChatColorInputBackground },
    { "ChatColorDialogBackground", kCfgChatColorDialogBackground },
    { "ChatFontNumber", kCfgChatFontNumber },
    { "ChatSpaceWidth", kCfgChatSpaceWidth },
    { "ChatAntiAlias", kCfgChatAntiAlias },
    { "BarkFontNumber", kCfgBarkFontNumber },
    { "ProfileColor1", kCfgProfileColor1 },
    { "ProfileColor2", kCfgProfileColor2 },
    { "HighlightColorInnocent", kCfgHighlightColorInnocent },
    { "HighlightColorFriend", kCfgHighlightColorFriend },
    { "HighlightColorCanAttack", kCfgHighlightColorCanAttack },
    { "HighlightColorCriminal", kCfgHighlightColorCriminal },
    { "HighlightColorEnemy", kCfgHighlightColorEnemy },
    { "HighlightColorMurderer", kCfgHighlightColorMurderer },
    { "AssumePlayAsGhost", kCfgAssumePlayAsGhost },
    { "UseToolTips", kCfgUseToolTips },
    { "ToolTipPreDelay", kCfgToolTipPreDelay },
    { "ToolTipFont", kCfgToolTipFont },
    { "ToolTipTextColor", kCfgToolTipTextColor },
    { "PopupHelpEnabled", kCfgPopupHelpEnabled },
    { "PopupHelpPreDelay", kCfgPopupHelpPreDelay },
    { "PopupHelpTextColor", kCfgPopupHelpTextColor },
    { "PopupHelpTextFont", kCfgPopupHelpTextFont },
    { "PopupHelpSticky", kCfgPopupHelpSticky },
    { "PopupHelpPersistant", kCfgPopupHelpPersistant },
    { "PartyMessageColor", kCfgPartyMessageColor },
    { "CensorFlesh", kCfgCensorFlesh },
    { "CensorBlood", kCfgCensorBlood },
    { "CensoredBloodColor", kCfgCensoredBloodColor },
    { "OmitBlood", kCfgOmitBlood },
    { "TranslationServer", kCfgTranslationServer },
    { "TranslationServerIPAddress", kCfgTranslationServerIPAddress },
    { "TranslationServerTranslatorName", kCfgTranslationServerTranslatorName },
    { "TranslationServerSystranNFWMarker", kCfgTranslationServerSystranNFWMarker },
    { "TranslationServerSystranTopicalGlossaries", kCfgTranslationServerSystranTopicalGlossaries },
    { "TranslationServerSystranDocumentType", kCfgTranslationServerSystranDocumentType },
    { "TranslationServerAutomatic", kCfgTranslationServerAutomatic },
    { "AllowWindowResize", kCfgAllowWindowResize },
    { "SpamLimit", kCfgSpamLimit },
    { "FileManagerAddSearchPath", kCfgFileManagerAddSearchPath },
    { "GMHelpQueueLinesPerRequest", kCfgGMHelpQueueLinesPerRequest },
    { "GMHelpQueueMaxCharactersPerLine", kCfgGMHelpQueueMaxCharactersPerLine },
    { "ColoredLighting", kCfgColoredLighting },
    { "ShadedFonts", kCfgShadedFonts },
    { "ClientFirstLaunch", kCfgClientFirstLaunch },
    { "SkillReportDiff", kCfgSkillReportDiff },
    { "ShowIncomingNames", kCfgShowIncomingNames },
    { "StatReport", kCfgStatReport },
    { "LastServerID", kCfgLastServerID },
    { "DarkNights", kCfgDarkNights },
    { "AlwaysRun", kCfgAlwaysRun },
    { "NewbieDesktop", kCfgNewbieDesktop },
    { "SaveDesktop", kCfgSaveDesktop },
    { "CancelGumpOpen", kCfgCancelGumpOpen },
    { "FilterWeather", kCfgFilterWeather },
    { "Season", kCfgSeason },
    { "NumPassTries", kCfgNumPassTries },
    { "TreeCanopies", kCfgTreeCanopies },
    { "Desolation", kCfgDesolation },
    { "CombatMusic", kCfgCombatMusic },
    { "ClientLogin", kCfgClientLogin },
    { "ColorOutOfRange", kCfgColorOutOfRange },
    { "RuntimeDebugMsg", kCfgRuntimeDebugMsg },
    { "ShiftForContext", kCfgShiftForContext },
    { "QuestionFlags", kCfgQuestionFlags },
    { "DisableMenubar", kCfgDisableMenubar },
    { "ItemPropsMode", kCfgItemPropsMode },
    { "ItemPropsIcon", kCfgItemPropsIcon },
    { "HouseCacheSize", kCfgHouseCacheSize },
    { "CollectMetrics", kCfgCollectMetrics },
    { "ObjectHandles", kCfgObjectHandles },
    { "GuildChatColor", kCfgGuildChatColor },
    { "IgnoreGuildChat", kCfgIgnoreGuildChat },
    { "AllianceChatColor", kCfgAllianceChatColor },
    { "IgnoreAllianceChat", kCfgIgnoreAllianceChat },
    { "ReduceFramerate", kCfgReduceFramerate },
    { "AutoCastSpellTarget", kCfgAutoCastSpellTarget },
    { "BuffIconsGumpOrientation", kCfgBuffIconsGumpOrientation },
    { "BuffIconsGumpMinMinorAxisSize", kCfgBuffIconsGumpMinMinorAxisSize },
    { "ShowBuffIconsGumpAtStartup", kCfgShowBuffIconsGumpAtStartup },
    { "CurrentStatusGump", kCfgCurrentStatusGump },
    { nullptr, -1 },
};

// RewriteConfigText writes this line above the option table, and IsOptionTableLine recognises it
// by exact comparison. Text that differs by one character counts as a player's own line and would
// be kept beside the new separator.
const char kConfigSeparatorLine[] = ";------------------------------";

namespace {

// Bytes of a line beyond this are ignored when a key and its value are read. Lines kept by a
// rewrite are still copied in full.
constexpr size_t kReadLineLimit = 254;
constexpr size_t kComponentLimit = 64;
// Settings files are small; anything larger is not one and is left alone.
constexpr size_t kMaxSettingsFileSize = 8u << 20;
constexpr const char* kBaseConfigName = "vh.cfg";
// The older stored form moved each printable character this many places forward.
constexpr int kLegacyShift = 3;

// Makes the clientLogin step in LoadConfigFile run once per process, although the main settings
// may be loaded again for a character.
bool g_clientLoginChecked = false;
SettingsWriteFailureNotifier g_failureNotifier = nullptr;
CharacterDataWriter g_characterDataWriter = nullptr;
bool g_failureShown = false;

// Positions in the text instead of copies, so a caller can cut out exactly one line with its line
// end and leave the bytes around it untouched.
struct LineSpan {
    size_t start; // first byte of the line
    size_t end; // one past its last character
    size_t next; // first byte after its line end
};

// "a\r\nb" gives the spans 0, 1, 3 and 3, 4, 4. Two equal characters in a row, as in "\n\n", are
// two line ends and so give an empty line. Text that ends with a line end gets no extra empty line
// after it, and a last line without one has end equal to next.
std::vector<LineSpan> SplitLineSpans(std::string_view bytes)
{
    std::vector<LineSpan> spans;
    size_t start = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        size_t end = i;
        ++i;
        // CR LF and LF CR each end one line.
        if (i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n') && bytes[i] != c)
            ++i;
        spans.push_back({ start, end, i });
        start = i;
    }
    if (start < bytes.size())
        spans.push_back({ start, bytes.size(), bytes.size() });
    return spans;
}

bool IsKeyDelimiter(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '='; }

// The keys that WriteKey takes out of a file, or does not add, when the password is not to be
// remembered or the write is for a character.
bool IsPasswordKey(int id) { return id == kCfgRememberAcctPW || id == kCfgAcctPassword || id == kCfgNumPassTries; }

bool StartsWithPasswordKey(std::string_view line)
{
    for (const char* k : { "AcctPassword", "RememberAcctPW", "NumPassTries" }) {
        if (line.substr(0, std::strlen(k)) == k)
            return true;
    }
    return false;
}

// False means out must not be used: it is untouched when the file does not open, but may hold part
// of the text after a short read. Callers clear it before they try another file.
bool ReadWholePath(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // A failed tellg gives -1, so the sign is tested before the cast to an unsigned size.
    if (size < 0 || static_cast<size_t>(size) > kMaxSettingsFileSize) {
        ReportError("settings file %s is not readable or too large; left alone\n", path.c_str());
        return false;
    }
    in.seekg(0);
    out.assign(static_cast<size_t>(size), '\0');
    in.read(out.data(), size);
    return static_cast<std::streamoff>(in.gcount()) == size;
}

// Reads a file the file manager finds by name (vh.cfg, login.cfg).
bool ReadWholeNamed(const char* name, std::string& out)
{
    FILE* f = FileManager::Open(name, "rb");
    if (!f)
        return false;
    uint32_t size = FileManager::GetFileSize(f);
    if (size > kMaxSettingsFileSize) {
        FileManager::Close(f);
        ReportError("settings file %s is too large; left alone\n", name);
        return false;
    }
    out.assign(size, '\0');
    // An empty file skips the read and still counts as loaded. A short read is accepted here, and
    // out is cut to the bytes that came.
    size_t got = size ? FileManager::Read(out.data(), 1, size, f) : 0;
    FileManager::Close(f);
    out.resize(got);
    return true;
}

void NotifyWriteFailure(const std::string& path)
{
    // A notifier takes over completely: with one set there is neither a log line nor a box.
    if (g_failureNotifier) {
        g_failureNotifier(path);
        return;
    }
    ReportError("settings could not be saved to %s\n", path.c_str());
    // One box per run: a failing disk must not bury the player under boxes.
    if (!g_failureShown) {
        g_failureShown = true;
        platform::ShowPlainMessageBox(
            "Your settings could not be saved to " + path + ".\nThe game goes on, but changes made now may be lost.",
            "Varnhold Online");
    }
}

std::string BaseConfigPath() { return FileManager::GetWritePath(kBaseConfigName); }

// Failures are reported here, so callers only pass the result on.
bool ReplaceBase(std::string_view content)
{
    if (FileManager::ReplaceFileContent(kBaseConfigName, content))
        return true;
    NotifyWriteFailure(BaseConfigPath());
    return false;
}

// Lets WriteKey find out whether the character's folder is there before it writes. A bare file
// name belongs to the current folder and passes.
bool ParentExists(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return true;
    struct stat st;
    return ::stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// SetSessionDefaults already fills in a character name, so at start-up it is the empty shardName
// that keeps the per-character paths off.
bool HasCharacter() { return !GetSession().shardName.empty() && !GetSession().characterName.empty(); }

std::string DesktopPath(const std::string& a, const std::string& b, const std::string& c, std::string_view file)
{
    std::string path = FileManager::GetInstallDir();
    // Nothing is put between the install folder and "Desktop/", so the folder has to bring its own
    // trailing '/'. The parts a, b and c are account, shard and character folder.
    path += "Desktop/" + a + "/" + b + "/" + c + "/";
    path += file;
    return platform::ResolvePathNoCase(path);
}

std::string CommonConfigPath() { return GetCommonFilePath(kBaseConfigName); }

// One line of a single-key write; a value never carries a line end into the file.
std::string KeyLine(int id, std::string_view value)
{
    // The id must be in kConfigKeys: a null name would be undefined behaviour for std::string.
    // WriteKey tests this before it gets here.
    std::string line = GetConfigKeyName(id);
    line += '=';
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == '\0')
            break;
        line += c;
    }
    line += "\r\n";
    return line;
}

// Works on the whole text: read the character's copy or else vh.cfg, change one line in memory,
// then replace the file. When the character has no copy yet but the folder exists, the text of
// vh.cfg becomes the start of that copy. Without the folder the change goes to vh.cfg.
bool WriteKey(int id, std::string_view value, bool blankLineFirst, bool baseOnly)
{
    if (!GetConfigKeyName(id))
        return false;
    const std::string charPath = baseOnly ? std::string() : GetCharacterConfigPath();
    const bool perCharacter = !charPath.empty();
    // The password keys are not written but dropped in two cases: the player chose not to have the
    // password remembered, or the target is a per-character file.
    const bool drop = IsPasswordKey(id) && (GetSession().passwordNotRemembered || (!baseOnly && perCharacter));

    std::string content;
    // Remembers where the text came from, because that decides below whether vh.cfg may serve as
    // the fallback.
    bool sourceIsCharacterCopy = false;
    if (perCharacter && ReadWholePath(charPath, content)) {
        sourceIsCharacterCopy = true;
    } else {
        content.clear();
        ReadWholeNamed(kBaseConfigName, content);
    }
    bool changed = false;
    std::string updated = ApplyConfigKeyToText(content, id, value, blankLineFirst, drop, changed);
    // Nothing to write is a success, not a failure.
    if (!changed)
        return true;

    if (perCharacter) {
        if (ParentExists(charPath) && FileManager::ReplacePathContent(charPath, updated))
            return true;
        // The copy read from the character's own file is never written over vh.cfg.
        if (sourceIsCharacterCopy) {
            NotifyWriteFailure(charPath);
            return false;
        }
    }
    return ReplaceBase(updated);
}

} // namespace

// The index is built from the table on the first call and kept. A key that is not in the table
// gives a negative number, which ApplyConfigText tests for.
int FindConfigKeyId(std::string_view key)
{
    static const NoCaseKeyIndex index = [] {
        std::vector<std::pair<std::string_view, int>> names;
        for (const ConfigKey* k = kConfigKeys; k->key; ++k)
            names.emplace_back(k->key, k->id);
        return NoCaseKeyIndex(names);
    }();
    return index.Find(key);
}

// Null for an unknown id. The loop stops before the end row, so -1 gives null too.
const char* GetConfigKeyName(int id)
{
    for (const ConfigKey* k = kConfigKeys; k->key; ++k) {
        if (k->id == id)
            return k->key;
    }
    return nullptr;
}

// "PlayerName=Ann Lee" gives the key "PlayerName" and the value "Ann Lee", or just "Ann" when
// valueStopsAtBlank is set. A '=' inside the value belongs to it, so "a=b=c" has the value "b=c".
// Both tokens are views into line, which must outlive them. Without a delimiter after the key the
// value stays empty.
ConfigLineTokens SplitConfigLine(std::string_view line, bool valueStopsAtBlank)
{
    ConfigLineTokens out;
    size_t i = 0;
    while (i < line.size() && IsKeyDelimiter(line[i]))
        ++i;
    size_t keyStart = i;
    while (i < line.size() && !IsKeyDelimiter(line[i]))
        ++i;
    out.key = line.substr(keyStart, i - keyStart);
    if (i >= line.size())
        return out;
    ++i; // the delimiter that ended the key belongs to neither token
    auto isValueDelimiter = [valueStopsAtBlank](char c) {
        return c == '\t' || c == '\r' || c == '\n' || c == '\f' || (valueStopsAtBlank && c == ' ');
    };
    while (i < line.size() && isValueDelimiter(line[i]))
        ++i;
    size_t valueStart = i;
    while (i < line.size() && !isValueDelimiter(line[i]))
        ++i;
    out.value = line.substr(valueStart, i - valueStart);
    return out;
}

std::vector<std::string> SplitConfigLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (const LineSpan& s : SplitLineSpans(bytes))
        lines.emplace_back(bytes.substr(s.start, s.end - s.start));
    return lines;
}

// Turns one name into one path component: "a/b" becomes "a_b". The limit counts bytes, not
// characters. The results "." and ".." would mean another folder, so they come back empty, and
// GetCharacterFilePath then gives no path.
std::string MakeSafePathComponent(std::string_view name)
{
    std::string out;
    for (char c : name) {
        if (out.size() >= kComponentLimit)
            break;
        out += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    }
    if (out == "." || out == "..")
        return {};
    return out;
}

// A name without special characters passes unchanged, except that one trailing blank becomes '_'.
// Otherwise the name is cut at those characters and each piece gets a '_' behind it: "Mr. X"
// becomes "Mr_ X_". A name made only of special characters gives an empty string.
std::string MakeSafeFolderName(std::string_view name)
{
    // strchr also finds the terminator of its string, so a zero byte has to be ruled out
    // separately.
    auto isSpecial = [](char c) { return std::strchr("\\/:*?\"<>|.", c) != nullptr && c != '\0'; };
    std::vector<std::string_view> pieces;
    size_t i = 0;
    bool anySpecial = false;
    while (i < name.size()) {
        if (isSpecial(name[i])) {
            anySpecial = true;
            ++i;
            continue;
        }
        size_t start = i;
        while (i < name.size() && !isSpecial(name[i]))
            ++i;
        pieces.push_back(name.substr(start, i - start));
    }
    std::string out;
    if (!anySpecial) {
        out = std::string(name);
        if (!out.empty() && out.back() == ' ')
            out.back() = '_';
    } else {
        for (std::string_view piece : pieces) {
            out.append(piece);
            out += '_';
        }
    }
    return out;
}

std::string GetCharacterConfigPath() { return GetCharacterFilePath(kBaseConfigName); }

// An empty result means that there is no per-character file, and the callers here then stay with
// vh.cfg. The character name goes through both conversions: the first makes the folder name, the
// second limits its length and refuses the dot names.
std::string GetCharacterFilePath(std::string_view fileName)
{
    if (!HasCharacter())
        return {};
    const SessionState& session = GetSession();
    std::string account = MakeSafePathComponent(session.acctId);
    std::string shard = MakeSafePathComponent(session.shardName);
    std::string character = MakeSafePathComponent(MakeSafeFolderName(session.characterName));
    if (account.empty() || shard.empty() || character.empty())
        return {};
    return DesktopPath(account, shard, character, fileName);
}

std::string GetCommonFilePath(std::string_view fileName)
{
    std::string path = FileManager::GetInstallDir();
    path += "Desktop/common/";
    path += fileName;
    return platform::ResolvePathNoCase(path);
}

std::string GetLoginServerFileName()
{
    const std::string& named = GetOptions().loginServerFile;
    return named.empty() ? std::string("login.cfg") : named;
}

// Decides which lines RewriteConfigText throws away because it writes them again from the options.
// Blank lines, remarks and keys outside the typed options give false and are kept.
bool IsOptionTableLine(std::string_view line)
{
    if (line == kConfigSeparatorLine)
        return true;
    // The same cut as in ApplyConfigText, so both see the same key in an overlong line.
    ConfigLineTokens tokens = SplitConfigLine(line.substr(0, std::min(line.size(), kReadLineLimit)));
    return !tokens.key.empty() && IsTypedOptionKey(tokens.key);
}

void ApplyConfigText(std::string_view content, bool perCharacter, int main)
{
    // Lines are applied in file order, so a key that occurs twice is applied twice and the later
    // value comes last. An unknown key or an empty value is passed over, which leaves the present
    // setting as it is.
    for (const LineSpan& s : SplitLineSpans(content)) {
        std::string_view line = content.substr(s.start, std::min(s.end - s.start, kReadLineLimit));
        ConfigLineTokens tokens = SplitConfigLine(line);
        if (tokens.key.empty())
            continue;
        int id = FindConfigKeyId(tokens.key);
        if (id < 0 || tokens.value.empty())
            continue;
        // A character's file may not change these keys: they concern the login, the password or
        // outside services. FullScreen counts only when the server keeps the settings files.
        if (perCharacter) {
            switch (id) {
            case kCfgRememberAcctPW:
            case kCfgGlobalQueue:
            case kCfgAcctPassword:
            case kCfgNextLoginKey:
            case kCfgTranslationServer:
            case kCfgTranslationServerIPAddress:
            case kCfgTranslationServerTranslatorName:
            case kCfgTranslationServerSystranNFWMarker:
            case kCfgTranslationServerSystranTopicalGlossaries:
            case kCfgTranslationServerSystranDocumentType:
            case kCfgNumPassTries:
            // The GM chat and messenger link's service carries the player's mails and GM chats: the
            // base settings name it, never a copy the shard may have written.
            case kCfgUserCentral:
                continue;
            case kCfgFullScreen:
                if (!GetSession().serverStoredFiles)
                    continue;
                break;
            default:
                break;
            }
        }
        ApplyConfigValue(id, tokens.value, main);
    }
}

// Lines that belong to no typed option are kept in their order, followed by the separator and a
// fresh option table. Saving again does not pile up tables, since the old separator and option
// lines are removed first. All lines leave with CR LF, whatever they had before.
std::string RewriteConfigText(std::string_view old, bool alwaysDropPasswordKeys)
{
    const bool dropPasswordKeys = alwaysDropPasswordKeys || GetSession().passwordNotRemembered;
    std::vector<std::string_view> kept;
    for (const LineSpan& s : SplitLineSpans(old)) {
        std::string_view line = old.substr(s.start, s.end - s.start);
        if (!IsOptionTableLine(line))
            kept.push_back(line);
    }
    // Drops the blank lines at the end of what was kept, so the separator follows the last line
    // with text.
    while (!kept.empty() && kept.back().empty())
        kept.pop_back();
    const std::vector<TypedOptionLine> options = ListTypedOptions();
    std::string out;
    out.reserve(old.size() + 32 * options.size());
    for (std::string_view line : kept) {
        if (dropPasswordKeys && StartsWithPasswordKey(line))
            continue;
        out.append(line);
        out += "\r\n";
    }
    out += kConfigSeparatorLine;
    out += "\r\n";
    for (const TypedOptionLine& option : options) {
        // Switches and buff icons are written even at their default value. Other options appear
        // only when they differ, so a value set back to its default disappears from the file.
        bool write
            = option.kind == OptionKind::Bool || option.kind == OptionKind::BuffIcon || option.differsFromDefault;
        // Without this test the table would bring back the key that the loop above has just left
        // out.
        if (option.kind == OptionKind::Bool && dropPasswordKeys && std::strcmp(option.key, "RememberAcctPW") == 0)
            write = false;
        if (!write)
            continue;
        out += option.key;
        out += '=';
        out += option.value;
        out += "\r\n";
    }
    return out;
}

// Replaces the first line with the key where it stands, or adds the key at the end when no line
// has it. With drop set that line is removed, or nothing is done if there is none. changed tells
// the caller whether a write is needed.
std::string ApplyConfigKeyToText(
    const std::string& content, int id, std::string_view value, bool blankLineFirst, bool drop, bool& changed)
{
    changed = true;
    for (const LineSpan& s : SplitLineSpans(content)) {
        std::string_view line = std::string_view(content).substr(s.start, std::min(s.end - s.start, kReadLineLimit));
        ConfigLineTokens tokens = SplitConfigLine(line);
        if (tokens.key.empty() || FindConfigKeyId(tokens.key) != id)
            continue;
        // With "A=1\r\nSound=off\r\nB=2" and the value "on", the Sound line starts at 5 and the
        // next one at 16. The result is bytes 0 to 4, the new line, and the rest from 16 on.
        std::string out = content.substr(0, s.start);
        if (!drop)
            out += KeyLine(id, value);
        // Goes on at next, not at end, because KeyLine brings its own line end. A line that ended
        // in a bare LF therefore counts as changed even when its value is the same.
        out += content.substr(s.next);
        // A key that already reads so leaves the file as it is: every start writes ObscenityFilter,
        // and rewriting an unchanged file (a synced temporary file and a rename) cost the start-up
        // tens of milliseconds on a busy disk.
        changed = out != content;
        return out;
    }
    if (drop) {
        changed = false;
        return content;
    }
    std::string out = content;
    // A last line without its line end would otherwise run into the new one.
    if (!out.empty() && out.back() != '\n' && out.back() != '\r')
        out += "\r\n";
    if (blankLineFirst)
        out += "\r\n";
    out += KeyLine(id, value);
    return out;
}

// With main set the name is not used: the source is the common file, the character's copy or
// vh.cfg. Otherwise the named file is read, and a missing one is passed over without a message.
void LoadConfigFile(const char* name, int main)
{
    std::string content;
    bool perCharacter = false;
    bool loaded = false;
    if (main) {
        // The options go back to their defaults before the file is applied, so keys absent from it
        // do not keep values from the settings loaded earlier.
        if (GetSession().serverStoredFiles)
            ResetOptionDefaults();
        std::string charPath = GetCharacterConfigPath();
        if (!charPath.empty()) {
            // Stays true when the read falls back to vh.cfg, so the key filter of ApplyConfigText
            // covers that text too.
            perCharacter = true;
            loaded = ReadWholePath(GetSession().serverStoredFiles ? CommonConfigPath() : charPath, content);
        }
        if (!loaded) {
            // A read that broke off may have left part of the other file in content.
            content.clear();
            loaded = ReadWholeNamed(kBaseConfigName, content);
        }
    } else if (name) {
        loaded = ReadWholeNamed(name, content);
    }

    if (loaded)
        ApplyConfigText(content, perCharacter, main);

    // Must come after the settings are applied, because it looks at clientLogin as they left it.
    // Below 2 the filter is turned off both in memory and in the file. It runs even when no file
    // could be read.
    if (main && !g_clientLoginChecked) {
        g_clientLoginChecked = true;
        if (GetOptions().clientLogin < 2) {
            GetOptions().obscenityFilter = false;
            WriteConfigKey(kCfgObscenityFilter, "off", 0);
        }
    }
}

bool ReadConfigKey(int id, std::string& out)
{
    std::string content;
    std::string charPath = GetCharacterConfigPath();
    // vh.cfg is asked only when the character's copy cannot be read. A copy that merely lacks the
    // key gives false.
    if (charPath.empty() || !ReadWholePath(charPath, content)) {
        content.clear();
        if (!ReadWholeNamed(kBaseConfigName, content))
            return false;
    }
    return FindConfigKeyInText(content, id, out);
}

// The search goes through to the end, so the last line with a value wins, as it does when loading.
// The value stops at the first blank: "DefaultChar=2 x" gives "2". When nothing matches, out keeps
// its old content.
bool FindConfigKeyInText(std::string_view content, int id, std::string& out)
{
    bool found = false;
    for (const LineSpan& s : SplitLineSpans(content)) {
        std::string_view line = content.substr(s.start, std::min(s.end - s.start, kReadLineLimit));
        ConfigLineTokens tokens = SplitConfigLine(line, true);
        if (tokens.key.empty() || tokens.value.empty() || FindConfigKeyId(tokens.key) != id)
            continue;
        out = tokens.value;
        found = true;
    }
    return found;
}

// Only the value 1 asks for a blank line, and it is added only when the key is new in the file.
bool WriteConfigKey(int id, std::string_view value, int blankLineFirst)
{
    return WriteKey(id, value, blankLineFirst == 1, false);
}

bool WriteBaseConfigKey(int id, std::string_view value) { return WriteKey(id, value, false, true); }

bool SaveBaseConfigFile()
{
    std::string old;
    if (!ReadWholeNamed(kBaseConfigName, old))
        return true; // no vh.cfg: nothing to rewrite
    return ReplaceBase(RewriteConfigText(old, false));
}

// The base file, the character data and the character's copy are handled in that order, and a
// failure of the first does not stop the others. The result covers the two settings files; the
// character data writer reports nothing back here.
bool SaveConfigFiles()
{
    bool ok = SaveBaseConfigFile();
    if (g_characterDataWriter)
        g_characterDataWriter();
    std::string charPath = GetCharacterConfigPath();
    if (charPath.empty())
        return ok;
    std::string old;
    if (!ReadWholePath(charPath, old))
        return ok; // the per-character copy is only rewritten when it exists
    // Password keys are left out whatever the player chose, unlike in the base file above.
    if (!FileManager::ReplacePathContent(charPath, RewriteConfigText(old, true))) {
        NotifyWriteFailure(charPath);
        return false;
    }
    return ok;
}

// The protected bytes are binary and could contain line ends, so they are stored as two hex digits
// each: 0x3F becomes "3f". An empty result tells the caller that protecting failed.
std::string ScrambleStoredText(std::string_view password)
{
    std::optional<std::vector<uint8_t>> sealed = platform::ProtectData(password);
    if (!sealed) {
        ReportError("the password could not be protected (key file %s); it is not stored\n",
            platform::GetProtectKeyFilePath().c_str());
        return {};
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(sealed->size() * 2);
    for (uint8_t b : *sealed) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

std::string UnscrambleStoredText(std::string_view stored)
{
    // Two stored forms are told apart by their shape: an even number of hex digits, long enough
    // for the overhead of protected data, is the present form. Anything else is taken as the older
    // shifted text.
    bool hex = !stored.empty() && stored.size() % 2 == 0 && stored.size() / 2 >= platform::kProtectedOverhead;
    for (size_t i = 0; hex && i < stored.size(); ++i)
        hex = HexDigit(stored[i]) >= 0;
    if (hex) {
        std::vector<uint8_t> bytes(stored.size() / 2);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(HexDigit(stored[2 * i]) * 16 + HexDigit(stored[2 * i + 1]));
        // A value protected under another user's (or machine's) key gives no password.
        return platform::UnprotectData(bytes).value_or(std::string());
    }
    std::string out(stored);
    // Undoes the shift within the 95 printable characters: 'D' is 36 above 0x20, 36 + 95 - 3 is
    // 128, the remainder is 33, and that is 'A'. Adding 95 keeps the sum from going negative for
    // the first three characters. Other bytes stay as they are.
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u <= 0x7E)
            c = static_cast<char>(0x20 + (u - 0x20 + 95 - kLegacyShift) % 95);
    }
    return out;
}

std::string LegacyShiftStoredText(std::string_view password)
{
    std::string out(password);
    // The opposite of the last step in UnscrambleStoredText: 'A' becomes 'D', and '~' wraps round
    // to '"', since 94 + 3 leaves 2.
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u <= 0x7E)
            c = static_cast<char>(0x20 + (u - 0x20 + kLegacyShift) % 95);
    }
    return out;
}

// Passing null brings back the log line and the message box of NotifyWriteFailure.
void SetSettingsWriteFailureNotifier(SettingsWriteFailureNotifier notifier) { g_failureNotifier = notifier; }
void SetCharacterDataWriter(CharacterDataWriter writer) { g_characterDataWriter = writer; }
CharacterDataWriter GetCharacterDataWriter() { return g_characterDataWriter; }

void ResetSettingsFileForTest()
{
    // Clearing this lets the next main load go through the clientLogin step again. The options and
    // the session values are not touched.
    g_clientLoginChecked = false;
    g_failureShown = false;
    g_failureNotifier = nullptr;
    g_characterDataWriter = nullptr;
}
