// The start-up rules that do not need a whole program: the splash's end, the window resize rule, the
// splash picture and the second guard.

#include <gtest/gtest.h>

#include "app/movie_gump.h"
#include "app/startup.h"
#include "data/language.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "platform/display.h"
#include "platform/exit_handlers.h"
#include "platform/named_marker.h"
#include "settings_test_support.h"
#include "testkit/datakit/iff_writer.h"

namespace {

using settings_test::ReadBytes;
using settings_test::WriteBytes;

// Runs the end of the splash against a scratch vh.cfg, then removes the gumps it opened and
// selects English again so that later tests start clean.
class SplashFinishedTest : public settings_test::SettingsFixture {
protected:
    void TearDown() override
    {
        // Takes the head of the list each time, which ends only because a deleted gump leaves the
        // list.
        while (CGump* g = TopLevelGumpList())
            delete g;
        SelectLanguage("enu");
        SettingsFixture::TearDown();
    }

    // Adds Korean and Japanese to the known languages and selects one.
    static void UseLanguage(const char* code)
    {
        const std::vector<uint8_t> codes = datakit::LanguageCodesFile({ "kor", "jpn" });
        LoadLanguageCodesFromBytes(codes.data(), codes.size());
        SelectLanguage(code);
    }
};

TEST_F(SplashFinishedTest, FirstLaunchWritesTheLanguageFontsTheWindowSizeAndClearsTheFlag)
{
    WriteBytes(VhCfg(), "ClientFirstLaunch=yes\n");
    LoadConfigFile("vh.cfg", 1);
    UseLanguage("kor");

    // 277 is the picture that GetSplashArtId gives for languages other than Japanese.
    OnSplashFinished(277);

    // The first launch plays the introduction; its end (here: no movie file) shows the login screen.
    ASSERT_NE(GetMovieGump(), nullptr);
    EXPECT_TRUE(GetMovieGump()->IsFinished());
    delete GetMovieGump();
    EXPECT_NE(GetMainMenuGump(), nullptr);
    EXPECT_EQ(GetOptions().languageIndex, 1);
    EXPECT_EQ(GetSession().speechHue, 52);
    EXPECT_FALSE(GetOptions().clientFirstLaunch);
    EXPECT_EQ(GetOptions().chatFontNumber, GetFontOptionDefault(u"ChatFontNumber"));
    // The file is read before any save, so these values must have been written by OnSplashFinished
    // itself.
    const std::string settings = ReadBytes(VhCfg());
    EXPECT_NE(settings.find("ClientFirstLaunch=no"), std::string::npos) << settings;
    EXPECT_NE(
        settings.find("ChatFontNumber=" + std::to_string(GetFontOptionDefault(u"ChatFontNumber"))), std::string::npos)
        << settings;
    EXPECT_NE(settings.find("GamePlayWindowSize=800x600"), std::string::npos) << settings;

    // The close rewrites the file from the option values; the first-launch writes survive it.
    ASSERT_TRUE(SaveConfigFiles());
    const std::string saved = ReadBytes(VhCfg());
    EXPECT_NE(saved.find("GamePlayWindowSize=800x600"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ClientFirstLaunch=no"), std::string::npos) << saved;
}

TEST_F(SplashFinishedTest, LaterLaunchOnlyRepairsAnOversizedFontForKoreanOrJapanese)
{
    struct Case {
        const char* language;
        bool repaired;
    };
    for (const Case& c : { Case { "jpn", true }, Case { "kor", true }, Case { "enu", false } }) {
        // Rewritten for each language, so a repair from the previous round cannot hide a missing
        // one. The file has no first-launch entry, which makes this a later launch.
        WriteBytes(VhCfg(), "ChatFontNumber=5\nBarkFontNumber=2\n");
        LoadConfigFile("vh.cfg", 1);
        UseLanguage(c.language);

        OnSplashFinished(277);

        const std::string settings = ReadBytes(VhCfg());
        // A repaired file no longer holds the old 5, so the search fails exactly when repaired is
        // true.
        EXPECT_EQ(settings.find("ChatFontNumber=5") == std::string::npos, c.repaired) << c.language << settings;
        // A font of 2 or less is left as it is.
        EXPECT_NE(settings.find("BarkFontNumber=2"), std::string::npos) << c.language << settings;
        // The flag and the window size belong to the first launch and must not appear here.
        EXPECT_EQ(settings.find("ClientFirstLaunch"), std::string::npos) << settings;
        EXPECT_EQ(settings.find("GamePlayWindowSize"), std::string::npos) << settings;
        if (c.repaired) {
            EXPECT_EQ(GetOptions().chatFontNumber, GetFontOptionDefault(u"ChatFontNumber")) << c.language;
        }
    }
}

// In these rows resizing is turned off just where the game window has the same size as the screen.
// A 640x480 window on a 640x400 screen keeps it.
TEST(WindowResizeRule, ScreenSizeAndGameWindowSizeDecide)
{
    struct Case {
        int screenWidth, screenHeight, gameWidth, gameHeight;
        bool allowed;
    };
    const Case cases[] = {
        { 640, 480, 640, 480, false },
        { 800, 600, 800, 600, false },
        { 800, 600, 640, 480, true },
        { 1024, 768, 800, 600, true },
        { 640, 400, 640, 480, true },
    };
    ConfigOptions& options = GetOptions();
    // The options are global, so they are copied and put back. EXPECT rather than ASSERT in the
    // loop makes sure the restoring line is reached.
    const ConfigOptions saved = options;
    for (const Case& c : cases) {
        // Set again for each row, so a false left by the row before cannot pass as this row's
        // result.
        options.allowWindowResize = true;
        options.gameWindowWidth = c.gameWidth;
        options.gameWindowHeight = c.gameHeight;
        ApplyWindowResizeRule(c.screenWidth, c.screenHeight);
        EXPECT_EQ(options.allowWindowResize, c.allowed) << c.screenWidth << "x" << c.screenHeight;
    }
    options = saved;
}

// The first three letters decide, in either case: "jpnx" still matches, while "jp" is too short. A
// null code gets the common picture.
TEST(SplashArt, JapaneseHasItsOwnPicture)
{
    EXPECT_EQ(GetSplashArtId("jpn"), 274);
    EXPECT_EQ(GetSplashArtId("JPN"), 274);
    EXPECT_EQ(GetSplashArtId("jpnx"), 274);
    EXPECT_EQ(GetSplashArtId("enu"), 277);
    EXPECT_EQ(GetSplashArtId("jp"), 277);
    EXPECT_EQ(GetSplashArtId(nullptr), 277);
}

// An exit hook that simply returns. The exit request then reaches the test as a
// ProcessExitRequested exception instead of ending the process.
void ThrowOnExit(int) { }

TEST(SecondGuard, TheClientMarkerIsHeldUntilClosedAndAnEightBitDesktopIsRefused)
{
    const std::string savedNamespace = platform::GetMarkerNamespace();
    // The process id keeps this test's marker apart from those of a running client or a parallel
    // test run.
    platform::SetMarkerNamespace("startup-guard-" + std::to_string(getpid()) + "-");
    platform::SetProcessExitHook(ThrowOnExit);
    platform::MessageBoxRecorder boxes;
    {
        // The first value is the colour depth in bits, the next two the screen size. The facts
        // apply only inside this block.
        platform::ScopedDisplayFacts facts({ 32, 1024, 768 });
        CheckSecondInstanceAndColour();
        EXPECT_TRUE(platform::NamedMarker::Exists("VhClientApp"));
        EXPECT_TRUE(boxes.Boxes().empty());
        CloseClientMapping();
        EXPECT_FALSE(platform::NamedMarker::Exists("VhClientApp"));
    }
    {
        platform::ScopedDisplayFacts facts({ 8, 1024, 768 });
        try {
            CheckSecondInstanceAndColour();
            // Reached only when the check returns normally, which would mean the 8-bit desktop was
            // accepted.
            ADD_FAILURE() << "an 8-bit desktop must end the start";
        } catch (const platform::ProcessExitRequested& exit) {
            EXPECT_EQ(exit.code, 1);
        }
        // The recorder was still empty after the 32-bit start, so this one box comes from the
        // refusal.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Error: Color Mode");
        CloseClientMapping();
    }
    // The hook and the namespace are shared by the whole process and must be put back for the
    // tests that follow.
    platform::SetProcessExitHook(nullptr);
    platform::SetMarkerNamespace(savedNamespace);
}

} // namespace
