#pragma once
// The settings files: vh.cfg in the install folder, its per-character copy and the login-server
// file. Lines are key=value; every typed option is written below a separator line, and every line
// the program does not own is kept through a rewrite.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The identity of each known key; the key table's order is not the id order.
enum ConfigKeyId : int {
    kCfgCdRomDataPath = 0,
    kCfgCacheSize = 1,
    kCfgHdUsage = 2,
    kCfgPlayerName = 3,
    kCfgPassword = 4,
    kCfgSound = 5,
    kCfgSoundVol = 6,
    kCfgMusic = 7,
    kCfgMusicVol = 8,
    kCfgObscenityFilter = 9,
    kCfgObsceneWord = 10,
    kCfgFilterPassword = 11,
    kCfgPageFlip = 12,
    kCfgGDIFullScreen = 13,
    kCfgFrameCounter = 14,
    kCfgSavePassword = 15,
    kCfgFullScreen = 16,
    kCfgFullScreenRes = 17,
    kCfgGamePlayWindowSize = 18,
    kCfgUserLanguageCodeString = 19,
    kCfgEditServer = 20,
    kCfgUserCentral = 21,
    kCfgShowIntroAnim = 23,
    kCfgUse565 = 24,
    kCfgEnableMessenger = 25,
    kCfgVHMessengerPing = 26,
    kCfgAutoLogIn = 27,
    kCfgOrderCache = 29,
    kCfgOrderCacheOnStartup = 28,
    kCfgRememberAcctPW = 30,
    kCfgGlobalQueue = 31,
    kCfgLoginServerFile = 32,
    kCfgLoginServer = 33,
    kCfgBackupLoginServer = 34,
    kCfgAcctID = 35,
    kCfgAcctLastName = 36,
    kCfgAcctPassword = 37,
    kCfgNextLoginKey = 38,
    kCfgDefaultChar = 39,
    kCfgMouse = 41,
    kCfgMouseThread = 40,
    kCfgUseVerData = 42,
    kCfgSaveJournal = 43,
    kCfgJournalSaveFile = 44,
    kCfgJournalSaveUnicode = 45,
    kCfgNotorietyQuery = 46,
    kCfgUseCircleTrans = 47,
    kCfgCircleTransRadius = 48,
    kCfgCircleTransPos = 49,
    kCfgFilterPWOn = 50,
    kCfgFootsteps = 51,
    kCfgShowTips = 52,
    kCfgLastTip = 53,
    kCfgCurrentVer = 54,
    kCfgBarkTimeModifier = 55,
    kCfgScaleBarkTimes = 56,
    kCfgCombatHueColor = 57,
    kCfgFrameSkipping = 58,
    kCfgAllowPathfind = 59,
    kCfgHoldTabForCombat = 60,
    kCfgOffsetGumps = 61,
    kCfgAutoArrangeMinimized = 62,
    kCfgUnicodeSpeech = 63,
    kCfgAltKeyModNum = 64,
    kCfgSound8Bit = 65,
    kCfgReverseSpeakers = 66,
    kCfgChatColorSelfText = 67,
    kCfgChatColorSelfName = 68,
    kCfgChatColorOpsText = 69,
    kCfgChatColorOpsName = 70,
    kCfgChatColorMutedText = 71,
    kCfgChatColorMutedName = 72,
    kCfgChatColorText = 73,
    kCfgChatColorName = 74,
    kCfgChatColorMenuOption = 75,
    kCfgChatColorInput = 76,
    kCfgChatColorSystemMessage = 77,
    kCfgChatColorConferenceMenuBackground = 78,
    kCfgChatColorCommandMenuBackground = 79,
    kCfgChatColorUserListBackground = 80,
    kCfgChatColorTextBackground = 81,
    kCfgChatColorInputBackground = 82,
    kCfgChatColorDialogBackground = 83,
    kCfgChatFontNumber = 84,
    kCfgChatSpaceWidth = 85,
    kCfgChatAntiAlias = 86,
    kCfgBarkFontNumber = 87,
    kCfgProfileColor1 = 88,
    kCfgProfileColor2 = 89,
    kCfgHighlightColorInnocent = 90,
    kCfgHighlightColorFriend = 91,
    kCfgHighlightColorCanAttack = 92,
    kCfgHighlightColorCriminal = 93,
    kCfgHighlightColorEnemy = 94,
    kCfgHighlightColorMurderer = 95,
    kCfgAssumePlayAsGhost = 96,
    kCfgUseToolTips = 97,
    kCfgToolTipPreDelay = 99,
    kCfgToolTipFont = 98,
    kCfgToolTipTextColor = 100,
    kCfgPopupHelpEnabled = 101,
    kCfgPopupHelpPreDelay = 102,
    kCfgPopupHelpTextColor = 103,
    kCfgPopupHelpTextFont = 104,
    kCfgPopupHelpSticky = 105,
    kCfgPopupHelpPersistant = 106,
    kCfgPartyMessageColor = 107,
    kCfgCensorFlesh = 108,
    kCfgCensorBlood = 109,
    kCfgCensoredBloodColor = 110,
    kCfgOmitBlood = 111,
    kCfgTranslationServer = 112,
    kCfgTranslationServerIPAddress = 113,
    kCfgTranslationServerTranslatorName = 114,
    kCfgTranslationServerSystranNFWMarker = 115,
    kCfgTranslationServerSystranTopicalGlossaries = 116,
    kCfgTranslationServerSystranDocumentType = 117,
    kCfgTranslationServerAutomatic = 118,
    kCfgAllowWindowResize = 120,
    kCfgSpamLimit = 119,
    kCfgFileManagerAddSearchPath = 121,
    kCfgGMHelpQueueLinesPerRequest = 122,
    kCfgGMHelpQueueMaxCharactersPerLine = 123,
    kCfgColoredLighting = 124,
    kCfgShadedFonts = 125,
    kCfgClientFirstLaunch = 126,
    kCfgSkillReportDiff = 127,
    kCfgShowIncomingNames = 128,
    kCfgStatReport = 129,
    kCfgLastServerID = 130,
    kCfgDarkNights = 131,
    kCfgAlwaysRun = 132,
    kCfgNewbieDesktop = 133,
    kCfgSaveDesktop = 134,
    kCfgCancelGumpOpen = 135,
    kCfgFilterWeather = 136,
    kCfgSeason = 137,
    kCfgNumPassTries = 138,
    kCfgTreeCanopies = 139,
    kCfgDesolation = 140,
    kCfgCombatMusic = 141,
    kCfgClientLogin = 142,
    kCfgColorOutOfRange = 143,
    kCfgRuntimeDebugMsg = 144,
    kCfgShiftForContext = 145,
    kCfgQuestionFlags = 146,
    kCfgDisableMenubar = 147,
    kCfgItemPropsMode = 148,
    kCfgItemPropsIcon = 149,
    kCfgHouseCacheSize = 150,
    kCfgCollectMetrics = 151,
    kCfgObjectHandles = 152,
    kCfgGuildChatColor = 153,
    kCfgIgnoreGuildChat = 154,
    kCfgAllianceChatColor = 155,
    kCfgIgnoreAllianceChat = 156,
    kCfgReduceFramerate = 157,
    kCfgAutoCastSpellTarget = 158,
    kCfgBuffIconsGumpOrientation = 159,
    kCfgBuffIconsGumpMinMinorAxisSize = 160,
    kCfgShowBuffIconsGumpAtStartup = 161,
    kCfgCurrentStatusGump = 162,
    kCfgKeyCount = 163,
};

struct ConfigKey {
    const char* key;
    int id;
};

// The 162 known keys in table order, ended by a row with no key.
extern const ConfigKey kConfigKeys[];
// The key's id (matched ignoring case), or -1.
int FindConfigKeyId(std::string_view key);
// The key text of an id, as the key table spells it; null for an unknown id.
const char* GetConfigKeyName(int id);

// ";" followed by thirty hyphens.
extern const char kConfigSeparatorLine[];

// Splits a line as the reader does: the key is the first token at blanks, tabs, CR, LF, FF and
// "="; the value is the next token at tabs, CR, LF and FF (blanks too when valueStopsAtBlank).
// Both are views into the line.
struct ConfigLineTokens {
    std::string_view key;
    std::string_view value;
};
ConfigLineTokens SplitConfigLine(std::string_view line, bool valueStopsAtBlank = false);
// Splits file bytes into lines; CR, LF, CR LF and LF CR each end a line.
std::vector<std::string> SplitConfigLines(std::string_view bytes);

// Reads a whole file and applies every known key through the option parser. main = 1: the
// settings (vh.cfg or the per-character copy; the name is not used); 0: the named file.
void LoadConfigFile(const char* name, int main);
bool ReadConfigKey(int id, std::string& out);
// Replace or append one line in the active file. False when the write failed (the player was told).
bool WriteConfigKey(int id, std::string_view value, int blankLineFirst);
bool WriteBaseConfigKey(int id, std::string_view value);
bool SaveBaseConfigFile();
bool SaveConfigFiles();
bool IsOptionTableLine(std::string_view line);

// The same steps on settings text held in memory; the file functions above read or write the file and
// use these, so a file and its text always give the same result.
// Applies every known key of the text as LoadConfigFile does (perCharacter: the text is a per-character
// copy, whose account and server keys are skipped).
void ApplyConfigText(std::string_view content, bool perCharacter, int main);
// The value of the last line holding the key, as ReadConfigKey finds it.
bool FindConfigKeyInText(std::string_view content, int id, std::string& out);
// The text a rewrite stores: the lines kept from the old text, the separator line, then every typed option.
std::string RewriteConfigText(std::string_view old, bool alwaysDropPasswordKeys);
// The text after a single-key write: the key's first line replaced (or removed with `drop`), else the key
// appended. `changed` is false when there was nothing to remove.
std::string ApplyConfigKeyToText(
    const std::string& content, int id, std::string_view value, bool blankLineFirst, bool drop, bool& changed);

// The character-folder rule: a name with none of \ / : * ? " < > | . is kept (a last blank
// becomes "_"); otherwise every piece between them is followed by "_" (a.b gives a_b_).
std::string MakeSafeFolderName(std::string_view name);
// A path component from an account or shard name: separators become "_", the result is bounded,
// and "", "." and ".." give "" (no component).
std::string MakeSafePathComponent(std::string_view name);

// The stored form of a password: this user's protected form as hexadecimal text; "" when it
// cannot be protected (nothing is then stored).
std::string ScrambleStoredText(std::string_view password);
// A protected value gives its password, or "" when it was protected under another key; any other
// value is read in the older shifted form.
std::string UnscrambleStoredText(std::string_view stored);
// The older shifted form, still read; kept for tests and never written.
std::string LegacyShiftStoredText(std::string_view password);

// The session facts that choose the files (account, shard, character name, the
// password-not-remembered flag and the server-stored flag) are the session's (app/session.h).

// The per-character copy (Desktop/<account>/<shard>/<character>/vh.cfg under the install
// folder), or "" when there is none (no shard or character, or a name that is no safe component).
std::string GetCharacterConfigPath();
// The same folder for another of the character's files (the name is the program's own).
std::string GetCharacterFilePath(std::string_view fileName);
// Desktop/common/<name> under the install folder, where the server-stored files live.
std::string GetCommonFilePath(std::string_view fileName);
// The login-server file name: login.cfg unless vh.cfg named another.
std::string GetLoginServerFileName();

// How the player learns that settings could not be saved; the game replaces the default (an
// error line and one message box per run) with its own notice.
using SettingsWriteFailureNotifier = void (*)(const std::string& path);
void SetSettingsWriteFailureNotifier(SettingsWriteFailureNotifier notifier);
// Called by SaveConfigFiles between the two rewrites (the character data file's writer).
using CharacterDataWriter = void (*)();
void SetCharacterDataWriter(CharacterDataWriter writer);
CharacterDataWriter GetCharacterDataWriter();

// Test support: forget the once-per-process work.
void ResetSettingsFileForTest();
