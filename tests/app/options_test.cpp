/*
 * Checks the configuration options through both ways in: text values applied by key id, and typed
 * accessors that find an option by its UTF-16 name. The tests work on the live option and session
 * state and read it back through GetOptions and GetSession, so order inside a test matters: many
 * checks rely on what an earlier call left behind. Side effects are seen through replaceable hooks
 * that log into a local list, and one test saves and reloads a config file to follow a changed
 * value into the next start.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings_test_support.h"

namespace {

using namespace settings_test;

class OptionsTest : public SettingsFixture { };

void Apply(int id, const char* value, int main = 1) { ApplyConfigValue(id, value, main); }

TEST_F(OptionsTest, StartValuesDifferFromDefaultsOnlyWhereDocumented)
{
    // A reference to the live options, not a copy, so the same names show new values after the
    // reset below: partyMessageColor goes from 368 to 144.
    const ConfigOptions& o = GetOptions();
    EXPECT_TRUE(o.assumePlayAsGhost);
    EXPECT_FALSE(GetBoolOptionDefault(u"AssumePlayAsGhost"));
    EXPECT_TRUE(o.translationServer);
    EXPECT_FALSE(o.currentStatusGump);
    EXPECT_EQ(o.partyMessageColor, 368);
    EXPECT_EQ(GetColorOptionDefault(u"PartyMessageColor"), 144);
    ResetOptionDefaults();
    EXPECT_FALSE(o.assumePlayAsGhost);
    EXPECT_FALSE(o.translationServer);
    EXPECT_TRUE(o.currentStatusGump);
    EXPECT_EQ(o.partyMessageColor, 144);
    // After a reset no listed option may still report a difference; the streamed key names the one
    // that does.
    for (const TypedOptionLine& line : ListTypedOptions())
        EXPECT_FALSE(line.differsFromDefault) << line.key;
}

TEST_F(OptionsTest, ValueFormsAndClamps)
{
    ConfigOptions& o = GetOptions();
    // Out-of-range numbers do not all clamp to the nearest bound: orientation 4 becomes 1, while 3
    // is kept. Cache sizes stop at the int32 limits, "12abc" keeps its leading digits and "abc"
    // gives 0.
    struct NumberCase {
        int id;
        const char* value;
        // Points into the live options, so each row is read only after its own value was applied.
        const int32_t* var;
        int32_t expected;
    } numbers[] = {
        { kCfgToolTipPreDelay, "10", &o.toolTipPreDelay, 100 },
        { kCfgPopupHelpPreDelay, "99", &o.popupHelpPreDelay, 100 },
        { kCfgToolTipFont, "9", &o.toolTipFont, 6 },
        { kCfgPopupHelpTextFont, "-3", &o.popupHelpTextFont, 0 },
        { kCfgSkillReportDiff, "500", &o.skillReportDiff, 100 },
        { kCfgLastServerID, "-7", &o.lastServerId, 0 },
        { kCfgBuffIconsGumpOrientation, "4", &o.buffIconsGumpOrientation, 1 },
        { kCfgBuffIconsGumpOrientation, "3", &o.buffIconsGumpOrientation, 3 },
        { kCfgBuffIconsGumpMinMinorAxisSize, "1", &o.buffIconsGumpMinMinorAxisSize, 2 },
        { kCfgShowBuffIconsGumpAtStartup, "2", &o.showBuffIconsGumpAtStartup, 1 },
        { kCfgShowBuffIconsGumpAtStartup, "0", &o.showBuffIconsGumpAtStartup, 0 },
        { kCfgChatColorText, "#ff0000", &o.chatColorText, 0x7C00 },
        { kCfgChatColorText, "-1", &o.chatColorText, -1 },
        { kCfgChatColorText, "#zz00ff", &o.chatColorText, 0x001F },
        { kCfgChatColorText, "#f", &o.chatColorText, 0x7800 },
        { kCfgChatColorText, "16711680", &o.chatColorText, 0x7C00 },
        { kCfgHighlightColorEnemy, "33", &o.highlightColorEnemy, 33 },
        { kCfgCacheSize, "99999999999", &o.cacheSize, 2147483647 },
        { kCfgCacheSize, "-99999999999", &o.cacheSize, -2147483647 - 1 },
        { kCfgCacheSize, "12abc", &o.cacheSize, 12 },
        { kCfgCacheSize, "abc", &o.cacheSize, 0 },
    };
    // Colours are packed with five bits per channel: in "#ff0000" red 0xff >> 3 is 31, and 31 <<
    // 10 is 0x7C00. Decimal 16711680 is the same colour. Bad hex digits count as 0, a short "#f"
    // acts like f00000 (30 << 10 = 0x7800), and -1 passes through unpacked.
    for (const NumberCase& c : numbers) {
        Apply(c.id, c.value);
        EXPECT_EQ(*c.var, c.expected) << GetConfigKeyName(c.id) << "=" << c.value;
    }
    // The three low bits of a channel are lost, so 31 comes back as 31 << 3 = 0xf8, not 0xff.
    // Packing that text again is exact: 0x3DEF has 15 in each channel and survives the round trip.
    EXPECT_EQ(FormatConfigColor(0x7C00), "#f80000");
    EXPECT_EQ(ParseConfigColor(FormatConfigColor(0x3DEF)), 0x3DEF);
}

TEST_F(OptionsTest, BoolFormsOnOnlyTrueIshAndThreeOutcomes)
{
    ConfigOptions& o = GetOptions();
    Apply(kCfgSound, "YES");
    EXPECT_TRUE(o.sound);
    // Sound is on from the line above, which shows that an unknown word switches such a key off
    // instead of leaving it alone.
    Apply(kCfgSound, "true"); // on/off keys know only on and yes
    EXPECT_FALSE(o.sound);

    // This key can only switch on: a later "off" does not undo it.
    Apply(kCfgReduceFramerate, "on");
    Apply(kCfgReduceFramerate, "off");
    EXPECT_TRUE(o.reduceFramerate);

    Apply(kCfgIgnoreAllianceChat, "on");
    EXPECT_TRUE(o.ignoreAllianceChat);
    EXPECT_FALSE(o.ignoreGuildChat);
    // A non-zero number counts as on for this key.
    Apply(kCfgIgnoreGuildChat, "7");
    EXPECT_TRUE(o.ignoreGuildChat);

    // On at start; any other word leaves it as it is.
    Apply(kCfgAllowWindowResize, "maybe");
    EXPECT_TRUE(o.allowWindowResize);
    Apply(kCfgAllowWindowResize, "No");
    EXPECT_FALSE(o.allowWindowResize);
    // Repeated from the off state, to show that an unknown word keeps the current value and does
    // not bring back the start value.
    Apply(kCfgAllowWindowResize, "maybe");
    EXPECT_FALSE(o.allowWindowResize);
    Apply(kCfgAllowWindowResize, "2");
    EXPECT_TRUE(o.allowWindowResize);
    Apply(kCfgPopupHelpPersistant, "whatever");
    EXPECT_TRUE(o.popupHelpPersistant);
    Apply(kCfgPopupHelpPersistant, "0");
    EXPECT_FALSE(o.popupHelpPersistant);

    // This key compares with case, unlike the Sound key, which took "YES".
    Apply(kCfgRuntimeDebugMsg, "ON");
    EXPECT_FALSE(o.verboseDiagnostics);
    Apply(kCfgRuntimeDebugMsg, "on");
    EXPECT_TRUE(o.verboseDiagnostics);

    Apply(kCfgMouse, "slow");
    EXPECT_FALSE(o.mouseThread.value);
    Apply(kCfgMouse, "other");
    EXPECT_FALSE(o.mouseThread.value);
    // Both mouse keys write the same field, so this line overrides what "slow" left.
    Apply(kCfgMouseThread, "fast");
    EXPECT_TRUE(o.mouseThread.value);

    // The list is split at commas, and each entry is matched without its blanks and without regard
    // to case. A list lacking the word clears the flag again.
    Apply(kCfgOrderCache, "a, Startup ,b");
    EXPECT_TRUE(o.orderCacheOnStartup);
    Apply(kCfgOrderCache, "a,b");
    EXPECT_FALSE(o.orderCacheOnStartup);

    Apply(kCfgPopupHelpEnabled, "on");
    EXPECT_FALSE(o.popupHelpEnabled);
    EXPECT_TRUE(o.popupHelpEnabledRead);
}

TEST_F(OptionsTest, PageFlipAndGdiFullScreen)
{
    ConfigOptions& o = GetOptions();
    Apply(kCfgPageFlip, "gdi");
    EXPECT_FALSE(o.pageFlip.value);
    EXPECT_TRUE(o.gdiFullScreen.value);
    Apply(kCfgPageFlip, "on");
    EXPECT_TRUE(o.pageFlip.value);
    EXPECT_FALSE(o.gdiFullScreen.value); // every PageFlip line first turns it off

    // Once this key has been read, "gdi" on a PageFlip line no longer changes it, so it has to be
    // applied first here.
    Apply(kCfgGDIFullScreen, "off");
    Apply(kCfgPageFlip, "gdi");
    EXPECT_FALSE(o.gdiFullScreen.value); // its own line was read
}

TEST_F(OptionsTest, AddressForms)
{
    // The port needs four or five digits: 259 is too short and 259300 too long. Other text may
    // follow it, as in "2593x", but not come before it. Each of the four address parts has at most
    // three digits.
    struct Case {
        const char* text;
        bool dotted;
    } cases[] = {
        { "1.2.3.4,2593", true },
        { "127.0.0.1,28888", true },
        { "1.2.3.4,259", false },
        { "1.2.3.4,259300", false },
        { "127.0.0.1,29000 ;note", true },
        { "1.2.3.4,2593x", true },
        { "1.2.3.4,x2593", false },
        { "1.2.3,2593", false },
        { "1234.2.3.4,2593", false },
        { "1.2.3.4", false },
        { "host,2593", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDottedAddressWithPort(c.text), c.dotted) << c.text;

    ConfigOptions& o = GetOptions();
    Apply(kCfgEditServer, "192.168.1.20,2593");
    // The first address part sits in the top byte: 192, 168, 1, 20 are C0, A8, 01, 14.
    EXPECT_EQ(o.editServer.address, 0xC0A80114u);
    EXPECT_EQ(o.editServer.port, 2593);
    Apply(kCfgTranslationServerIPAddress, "10.0.0.2,12345");
    EXPECT_EQ(o.translationServerAddress.address, 0x0A000002u);
    Apply(kCfgTranslationServerIPAddress, "127.0.0.1,29000 ;note");
    EXPECT_EQ(o.translationServerAddress.address, 0x7F000001u);
    EXPECT_EQ(o.translationServerAddress.port, 29000);
    Apply(kCfgTranslationServerIPAddress, "somehost,1");
    EXPECT_EQ(o.translationServerAddress.address, 0x7F000001u);
    EXPECT_EQ(o.translationServerAddress.port, 28888);

    // Marker values, to show that a failed lookup leaves both outputs untouched. The .invalid
    // domain is reserved and never resolves.
    uint8_t address[4] = { 9, 9, 9, 9 };
    int port = 7;
    EXPECT_FALSE(ResolveHostAndPort("name.invalid,2593", address, &port));
    EXPECT_EQ(address[0], 9);
    EXPECT_EQ(port, 7);
    ASSERT_TRUE(ResolveHostAndPort("127.0.0.1,2593", address, &port));
    EXPECT_EQ(address[0], 127);
    EXPECT_EQ(address[3], 1);
    EXPECT_EQ(port, 2593);
}

TEST_F(OptionsTest, TextKeysAreBoundedAndNamesKeptWhenNonEmpty)
{
    SessionState& l = GetSession();
    // Overlong text is cut, not refused: 200 characters become 30 here, and the path below is cut
    // to 260.
    Apply(kCfgPlayerName, std::string(200, 'n').c_str());
    EXPECT_EQ(l.characterName.size(), 30u);
    Apply(kCfgCdRomDataPath, std::string(400, 'p').c_str());
    EXPECT_EQ(GetOptions().cdRomDataPath.size(), 260u);
    Apply(kCfgJournalSaveFile, "j.txt");
    EXPECT_TRUE(GetOptions().saveJournal);
    Apply(kCfgDefaultChar, "4");
    EXPECT_EQ(l.currentSlot, 4);
    // A slot out of range is ignored, not clamped, so the 4 from before stays.
    Apply(kCfgDefaultChar, "5");
    EXPECT_EQ(l.currentSlot, 4);
    Apply(kCfgGamePlayWindowSize, "1024x768");
    EXPECT_EQ(GetOptions().gameWindowWidth, 640);
    Apply(kCfgItemPropsMode, "single clickers");
    EXPECT_EQ(GetOptions().itemPropsModeIndex, 3);
    Apply(kCfgCircleTransPos, "12,34");
    EXPECT_EQ(GetOptions().circleTransY, 34);

    std::vector<std::string> added;
    // The lambda captures nothing and reaches the list through this static pointer. The list is
    // local, so the hook may only run while this test does.
    static std::vector<std::string>* sink = nullptr;
    sink = &added;
    GetOptionHooks().addSearchFolder = [](const char* dir) {
        sink->push_back(dir);
        return true;
    };
    Apply(kCfgFileManagerAddSearchPath, "/extra/data");
    EXPECT_EQ(added, std::vector<std::string> { "/extra/data" });
}

TEST_F(OptionsTest, AccessorsMatchPrefixesAndCarrySideEffects)
{
    std::vector<std::string> calls;
    static std::vector<std::string>* log = nullptr;
    log = &calls;
    OptionHooks& hooks = GetOptionHooks();
    hooks.setFullScreen = [](bool on) { log->push_back(on ? "full" : "windowed"); };
    // Reports full screen throughout, which is why the size change below is followed by "reenter".
    hooks.isFullScreen = [] { return true; };
    hooks.reenterFullScreen = [] { log->push_back("reenter"); };
    hooks.setSoundEnabled = [](bool on) { log->push_back(on ? "sound on" : "sound off"); };
    hooks.trimMultiCache = [](int32_t n) { log->push_back("trim " + std::to_string(n)); };
    hooks.setGameWindowSize = [](int w, int h) { log->push_back(std::to_string(w) + "x" + std::to_string(h)); };

    EXPECT_TRUE(IsBoolOption(u"Sou")); // a prefix of Sound
    EXPECT_FALSE(IsBoolOption(u"sound")); // accessors compare with case
    SetBoolOption(u"FullScreen", false); // unchanged: no switch
    SetBoolOption(u"FullScreen", true);
    SetBoolOption(u"Sound", false);
    EXPECT_FALSE(GetBoolOption(u"Sound"));
    SetIntOption(u"HouseCacheSize", 50);
    EXPECT_EQ(GetIntOption(u"HouseCacheSize"), 50);
    EXPECT_EQ(GetIntOptionDefault(u"HouseCacheSize"), 300);

    // The size set under this name is also what FullScreenRes reads back.
    SetStringOption(u"GamePlayWindowSize", u"800x600");
    EXPECT_EQ(GetStringOption(u"FullScreenRes"), "800x600");
    // Compares the whole log, so order counts and extra calls fail: the unchanged FullScreen value
    // must add no entry, and the resize must come before the re-entry.
    EXPECT_EQ(calls, (std::vector<std::string> { "full", "sound off", "trim 50", "800x600", "reenter" }));
    EXPECT_EQ(GetStringOption(u"Nothing"), "");
    EXPECT_EQ(GetBuffIconOption(u"Nothing"), 0);

    // The name is accepted with a leading % and read back without it. Setting the colour also
    // updates the session's own copy.
    SetColorOption(u"%PartyMessageColor", 77);
    EXPECT_EQ(GetColorOption(u"PartyMessageColor"), 77);
    EXPECT_EQ(GetSession().partyColour, 77);
    // Asked repeatedly because only a range is expected of this default, 1 to 1000 inclusive, not
    // one fixed value.
    for (int i = 0; i < 20; ++i) {
        int32_t hue = GetColorOptionDefault(u"%SpeechHue");
        EXPECT_GE(hue, 1);
        EXPECT_LE(hue, 1000);
    }
}

TEST_F(OptionsTest, FixedBoolChangesWaitForTheNextStart)
{
    EXPECT_TRUE(GetBoolOption(u"MouseThread$"));
    SetBoolOption(u"MouseThread$", false);
    EXPECT_TRUE(IsRestartNeeded());
    // The accessor already returns the pending value, while the struct below still holds the
    // running one.
    EXPECT_FALSE(GetBoolOption(u"MouseThread$"));
    EXPECT_TRUE(GetOptions().mouseThread.value); // the mouse timer keeps running until then
    ClearRestartNeeded();
    // The request is compared with the pending value, not the running one, which is still true;
    // asking for the same again therefore needs no restart.
    SetBoolOption(u"MouseThread$", false);
    EXPECT_FALSE(IsRestartNeeded());

    // The writer writes the pending value under the plain key, which reads back.
    WriteBytes(VhCfg(), "ClientLogin=5\r\n");
    ASSERT_TRUE(SaveBaseConfigFile());
    // The line breaks on both sides make this match a whole line, so a key written with its $
    // would fail.
    EXPECT_NE(ReadBytes(VhCfg()).find("\r\nMouseThread=off\r\n"), std::string::npos);
    // Plays the next start: start values first, then the saved file over them. Only now does the
    // running value become false.
    InitOptionsAtStartup();
    LoadConfigFile(nullptr, 1);
    EXPECT_FALSE(GetOptions().mouseThread.value);
}

TEST_F(OptionsTest, FontsFollowTheCurrentLanguage)
{
    // Has to be set before the reset, which picks the font defaults by language.
    GetOptions().languageIndex = 1; // Korean
    ResetOptionDefaults();
    EXPECT_EQ(GetFontOption(u"ChatFontNumber"), 0);
    EXPECT_EQ(GetFontOptionDefault(u"ChatFontNumber"), 0);
    SetFontOption(u"ChatFontNumber", 3);
    // Starts as false, so the test also fails if the key is not listed at all.
    bool written = false;
    for (const TypedOptionLine& line : ListTypedOptions()) {
        if (std::string(line.key) == "ChatFontNumber")
            written = line.differsFromDefault;
    }
    EXPECT_TRUE(written);
}

} // namespace
