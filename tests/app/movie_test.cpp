// The introduction movie: frames doubled into the back buffer at their place and pace, the end by the
// last frame, a click or a key, and movie files that are broken.
#include "app/movie_gump.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/movie_player.h"
#include "app/options.h"
#include "data/string_table.h"
#include "gump/gump_manager.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "platform/clock.h"
#include "render/back_buffer.h"
#include "render/unicode_fonts.h"
#include "settings_test_support.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/movie_writer.h"
#include "testkit/datakit/string_table_writer.h"

namespace {

using namespace settings_test;

// Frame n: red n x 8, green 0xF8 in the left 8 columns; exact in 5-5-5.
uint32_t Pattern(int frame, int x, int) { return static_cast<uint32_t>((frame * 8) & 0xF8) << 16 | (x < 8 ? 0xF800u : 0) | 0x40; }
uint16_t As555(uint32_t rgb) { return static_cast<uint16_t>((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31)); }

class MovieTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        platform::SetClockSource(&clock_);
        ResetMoviePlayerForTest();
        CreateBackBuffer(640, 480);
        fs::create_directories(install_ / "MUSIC");
        spec_.frames = 3;
        spec_.framesPerSecond = 10;
        spec_.pixel = Pattern;
    }
    void TearDown() override
    {
        while (CGump* g = TopLevelGumpList())
            delete g;
        ResetMoviePlayerForTest();
        platform::SetClockSource(nullptr);
        SettingsFixture::TearDown();
    }
    void WriteMovie(const std::string& name = "intro.bik")
    {
        ASSERT_TRUE(datakit::WriteMovieFile((install_ / "MUSIC" / name).string(), spec_));
    }
    uint16_t ScreenPixel(int x, int y)
    {
        uint16_t pixel = 0;
        CopyScreenRectOut({ x, y, x + 1, y + 1 }, &pixel, 1);
        return pixel;
    }
    void Draw(CGump* gump) { gump->Draw({ 0, 0, 640, 480 }); }

    platform::FakeClock clock_ { 5000 };
    datakit::MovieSpec spec_;
};

TEST_F(MovieTest, FramesAreShownDoubledAtTheirPaceAndTheLoginScreenFollows)
{
    WriteMovie();
    GetOptions().music = true;
    auto* gump = new CMovieGump("intro.bik");
    ASSERT_TRUE(gump->IsPlaying());
    EXPECT_TRUE(IsMoviePlaying());
    EXPECT_FALSE(GetOptions().music); // the music stops for the movie
    EXPECT_EQ(KeyboardFocusGump(), gump);

    Draw(gump);
    EXPECT_EQ(GetMovieFrameNumber(), 0u);
    EXPECT_EQ(ScreenPixel(0, 53), 0); // above the area
    EXPECT_EQ(ScreenPixel(0, 54), As555(Pattern(0, 0, 0)));
    EXPECT_EQ(ScreenPixel(15, 54), As555(Pattern(0, 7, 0))); // doubled: source column 7
    EXPECT_EQ(ScreenPixel(16, 55), As555(Pattern(0, 8, 0)));
    EXPECT_EQ(ScreenPixel(639, 373), As555(Pattern(0, 319, 159)));
    EXPECT_EQ(ScreenPixel(0, 374), 0); // below it

    // A redraw before the next frame is due shows the same frame.
    clock_.Advance(99);
    Draw(gump);
    EXPECT_EQ(GetMovieFrameNumber(), 0u);
    clock_.Advance(1);
    Draw(gump);
    EXPECT_EQ(GetMovieFrameNumber(), 1u);
    EXPECT_EQ(ScreenPixel(100, 100), As555(Pattern(1, 50, 0)));
    clock_.Advance(100);
    Draw(gump); // the last frame
    EXPECT_TRUE(gump->IsFinished());
    EXPECT_EQ(GetMainMenuGump(), nullptr);

    Draw(gump); // deletes it
    EXPECT_EQ(GetMovieGump(), nullptr);
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_TRUE(GetOptions().music);
    EXPECT_NE(GetMainMenuGump(), nullptr);
}

TEST_F(MovieTest, AClickARightClickOrAKeyEndsItAtTheNextDraw)
{
    WriteMovie();
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        auto* gump = new CMovieGump("intro.bik");
        ASSERT_TRUE(gump->IsPlaying());
        Draw(gump);
        if (way == 0)
            gump->OnLeftButtonDown(10, 10);
        else if (way == 1)
            gump->OnRightButtonDown(10, 10);
        else
            gump->OnKey(27);
        Draw(gump);
        EXPECT_EQ(GetMovieGump(), nullptr);
        EXPECT_NE(GetMainMenuGump(), nullptr);
        delete GetMainMenuGump();
    }
}

TEST_F(MovieTest, ASecondMovieOrABrokenFileGoesStraightToTheLoginScreen)
{
    WriteMovie();
    InitMovieSound();
    auto* first = new CMovieGump("intro.bik");
    ASSERT_TRUE(first->IsPlaying());
    EXPECT_EQ(OpenMovie((install_ / "MUSIC" / "intro.bik").string(), 320, 160, true), -1);
    delete first;
    delete GetMainMenuGump();

    WriteBytes(install_ / "MUSIC" / "garbage.bik", std::string(5000, '\x5A'));
    const std::vector<std::string> broken = { "missing.bik", "garbage.bik" };
    for (const std::string& name : broken) {
        SCOPED_TRACE(name);
        auto* gump = new CMovieGump(name);
        EXPECT_FALSE(gump->IsPlaying());
        EXPECT_TRUE(gump->IsFinished());
        Draw(gump);
        EXPECT_EQ(GetMovieGump(), nullptr);
        EXPECT_NE(GetMainMenuGump(), nullptr);
        delete GetMainMenuGump();
    }
}

TEST_F(MovieTest, AMovieCutMidFrameEndsAtItsLastWholeFrame)
{
    spec_.frames = 12;
    WriteMovie("cut.bik");
    const fs::path path = install_ / "MUSIC" / "cut.bik";
    fs::resize_file(path, fs::file_size(path) * 6 / 10);
    auto* gump = new CMovieGump("cut.bik");
    int draws = 0;
    while (GetMovieGump() && draws < 50) {
        Draw(gump);
        clock_.Advance(100);
        ++draws;
    }
    EXPECT_EQ(GetMovieGump(), nullptr);
    EXPECT_LT(draws, 14);
    EXPECT_NE(GetMainMenuGump(), nullptr);
}

TEST_F(MovieTest, TheReplayShowsSubtitlesFromFrame127ByTheirTimeRange)
{
    spec_.frames = 140;
    spec_.framesPerSecond = 100;
    spec_.pixel = [](int, int, int) { return 0u; };
    WriteMovie();
    const datakit::InstallFolder folder(install_.string());
    datakit::WriteDemoUnicodeFonts(folder);
    datakit::StringTableContent table;
    table.charSize = 2;
    table.texts = { u"WWWW", u"MMMM" };
    table.times = { { 600, 680 }, { 681, 690 } }; // frames 46..126, then 127..136
    folder.Write("intro.enu", datakit::BuildStringTableFile(table));
    // Tables and fonts another test left loaded from its own install folder are not this one's.
    DestroyStringTables();
    UnloadUnicodeFonts();

    auto* gump = new CIntroMovieGump;
    ASSERT_TRUE(gump->IsPlaying());
    // Any lit pixel in the subtitle band under the movie area.
    auto subtitleShown = [&] {
        std::vector<uint16_t> band(640 * 60);
        CopyScreenRectOut({ 0, 395, 640, 455 }, band.data(), 640);
        return std::any_of(band.begin(), band.end(), [](uint16_t p) { return p != 0; });
    };
    std::vector<uint32_t> shown;
    for (int step = 0; step < 140 && GetMovieGump(); ++step) {
        Draw(gump);
        if (GetMovieGump() && subtitleShown())
            shown.push_back(GetMovieFrameNumber());
        clock_.Advance(10);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 127u);
    EXPECT_EQ(shown.back(), 136u);
    EXPECT_EQ(shown.size(), 10u);
}

} // namespace
