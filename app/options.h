#pragma once
// The option values: every setting the client keeps, the typed option tables the settings writer
// owns (with their defaults), the option parser for settings lines, the accessors through which
// the options window reads and changes options, and the address forms of the server keys.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A fixed bool takes effect at the next start; a change waits as the pending value.
struct FixedBoolOption {
    bool value = false;
    bool pendingSet = false;
    bool pending = false;
};

struct ServerAddress {
    std::string host; // the host form's name; empty for a dotted address
    uint32_t address = 0; // first number in the high byte
    int port = 0;
};

// Every option variable. The typed tables point into it; the rest are set by the parser only.
struct ConfigOptions {
    // Bool table.
    bool sound, music, footsteps, allowPathfind, holdTabForCombat, offsetGumps, autoArrangeMinimized,
        assumePlayAsGhost, useCircleTrans, scaleBarkTimes, frameSkipping, notorietyQuery, showIntroAnim,
        orderCacheOnStartup, saveJournal, journalSaveUnicode, rememberAcctPW, globalQueue, filterPWOn,
        obscenityFilter, fullScreen, useToolTips, popupHelpEnabled, popupHelpSticky, popupHelpPersistant,
        translationServer, translationServerAutomatic, coloredLighting, shadedFonts, showIncomingNames, statReport,
        darkNights, alwaysRun, newbieDesktop, treeCanopies, desolation, combatMusic, colorOutOfRange,
        shiftForContext, disableMenubar, itemPropsIcon, collectMetrics, objectHandles, ignoreGuildChat,
        ignoreAllianceChat, reduceFramerate, currentStatusGump;
    // Fixed bool table.
    FixedBoolOption sound8Bit, reverseSpeakers, unicodeSpeech, mouseThread, pageFlip, gdiFullScreen, use565,
        enableMessenger, vhMessengerPing;
    // Colour table.
    int32_t chatColorInput, chatColorMenuOption, chatColorName, chatColorText, chatColorMutedName, chatColorMutedText,
        chatColorOpsName, chatColorOpsText, chatColorSelfName, chatColorSelfText, chatColorSystemMessage,
        chatColorTextBackground, chatColorInputBackground, chatColorUserListBackground,
        chatColorConferenceMenuBackground, chatColorCommandMenuBackground, chatColorDialogBackground, toolTipTextColor,
        highlightColorInnocent, highlightColorFriend, highlightColorCanAttack, highlightColorCriminal,
        highlightColorEnemy, highlightColorMurderer, popupHelpTextColor, partyMessageColor, guildChatColor,
        allianceChatColor;
    // Int table.
    int32_t skillReportDiff, soundVol, musicVol, barkTimeModifier, circleTransRadius, toolTipPreDelay,
        popupHelpPreDelay, questionFlags, houseCacheSize;
    // Font table (shared by the six languages' rows).
    int32_t chatFontNumber, barkFontNumber, popupHelpTextFont, toolTipFont;
    // Buff-icon table.
    int32_t buffIconsGumpOrientation, buffIconsGumpMinMinorAxisSize, showBuffIconsGumpAtStartup;
    // String table (each at most 511 bytes).
    std::string fullScreenRes, gamePlayWindowSize, language, itemPropsMode;

    // Set by the parser outside the tables.
    bool frameCounter, autoLogIn, useVerData, showTips, chatAntiAlias, censorFlesh, censorBlood, omitBlood,
        clientFirstLaunch, filterWeather, allowWindowResize, autoCastSpellTarget, verboseDiagnostics, hdUsage;
    bool gdiFullScreenRead, popupHelpEnabledRead;
    int32_t cacheSize, lastTip, currentVer, altKeyModNum, chatSpaceWidth, spamLimit, clientLogin, lastServerId;
    int32_t profileColor1, profileColor2, censoredBloodColor, combatHueColor;
    int32_t gameWindowWidth, gameWindowHeight, itemPropsModeIndex, circleTransX, circleTransY;
    std::string cdRomDataPath, journalSaveFile, loginServerFile;
    std::string translatorName, systranNfwMarker, systranTopicalGlossaries, systranDocumentType;
    ServerAddress translationServerAddress, userCentral, editServer;
    bool hasEditServer;
    int languageIndex; // 0 English, 1 Korean, 2 Japanese, 3 German, 4 French, 5 Spanish
};

ConfigOptions& GetOptions();
// Puts every variable at its start-up value (the defaults, with the four documented exceptions).
// The login facts the parser fills (names, account, passwords, slot, login servers, speech and
// party hues) belong to the session (app/session.h); only the party hue follows here.
void InitOptionsAtStartup();

// The other parts' reactions to option changes. Each is optional; unset ones do nothing.
struct OptionHooks {
    std::function<void(bool)> setFullScreen; // the window goes full screen or back
    std::function<bool()> isFullScreen;
    std::function<void()> reenterFullScreen; // leave full screen and enter it again
    std::function<void(bool)> setSoundEnabled, setMusicEnabled;
    std::function<void(int)> setSoundVolume, setMusicVolume;
    std::function<void(bool)> setSelectedTargetGumps;
    std::function<void(bool sticky, bool persistent)> setHelpWindowFlags;
    std::function<void(int32_t)> setHelpTextColor, setHelpDelay, setHelpFont, setToolTipFont;
    std::function<void(int)> setItemPropsMode; // the property pop-up follows the mode the setting chose
    std::function<void(int32_t)> setCircleRadius, trimMultiCache;
    std::function<void(int x, int y)> setCircleCentre; // the see-through circle's centre, game-area pixels
    std::function<void(int, int)> setGameWindowSize; // also re-places the game area and the view
    std::function<void(bool)> setTranslationLink;
    std::function<void(bool)> useDrawColours565; // the back buffer's format: 5-6-5 or 5-5-5
    std::function<void(bool)> setRangeColouring;
    std::function<void(int slot, int32_t speechHue, int32_t emoteHue)> setCharacterHues;
    std::function<bool(const char*)> addSearchFolder; // default: the file manager's search list
};
OptionHooks& GetOptionHooks();

// The option parser for one settings line with a known key and a non-empty value.
void ApplyConfigValue(int id, std::string_view value, int main);

// Accessors by key (16-bit text; the given key matches a row it equals or is a prefix of).
bool IsBoolOption(std::u16string_view key);
bool GetBoolOption(std::u16string_view key);
bool GetBoolOptionDefault(std::u16string_view key);
void SetBoolOption(std::u16string_view key, bool value);
bool IsColorOption(std::u16string_view key);
int32_t GetColorOption(std::u16string_view key);
int32_t GetColorOptionDefault(std::u16string_view key);
void SetColorOption(std::u16string_view key, int32_t value);
int32_t GetIntOption(std::u16string_view key);
int32_t GetIntOptionDefault(std::u16string_view key);
void SetIntOption(std::u16string_view key, int32_t value);
int32_t GetFontOption(std::u16string_view key);
int32_t GetFontOptionDefault(std::u16string_view key);
void SetFontOption(std::u16string_view key, int32_t value);
int32_t GetBuffIconOption(std::u16string_view key);
void SetBuffIconOption(std::u16string_view key, int32_t value);
std::string GetStringOption(std::u16string_view key);
std::string GetStringOptionDefault(std::u16string_view key);
void SetStringOption(std::u16string_view key, std::u16string_view value);
// Bool, colour, int, current-language font and buff-icon variables take their defaults.
void ResetOptionDefaults();

bool IsRestartNeeded();
void ClearRestartNeeded();

bool IsDottedAddressWithPort(std::string_view text);
// Resolves "host,port"; successive calls for a host take its addresses in turn. False, with the
// outputs unchanged, when the name does not resolve.
bool ResolveHostAndPort(std::string_view text, uint8_t address[4], int* port);

// Value forms shared with the settings writer.
int32_t ParseConfigNumber(std::string_view text);
int32_t ParseConfigColor(std::string_view text);
std::string FormatConfigColor(int32_t value);

// One typed option row as the settings writer sees it.
enum class OptionKind { Bool, FixedBool, Color15, ColorHue, Int, Font, BuffIcon, String };
struct TypedOptionLine {
    const char* key;
    OptionKind kind;
    std::string value; // as written
    bool differsFromDefault;
};
// Every typed option in writing order (bool, fixed bool, colour, int, current-language font,
// buff-icon, string), with its written text.
std::vector<TypedOptionLine> ListTypedOptions();
// True when the key (ignoring case) is a typed option key of the current tables, a per-session
// colour entry or a fixed-bool key with or without its "$".
bool IsTypedOptionKey(std::string_view key);
