// The introduction movie: frames doubled into the back buffer at their place and pace, the end by the
// last frame, a click or a key, movie files that are broken, and the movie's sound on the client's
// sound device.
#include "app/movie_gump.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/movie_player.h"
#include "app/options.h"
#include "app/report.h"
#include "audio/sound_effects.h"
#include "data/string_table.h"
#include "gump/gump_manager.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "platform/clock.h"
#include "platform/movie_decoder.h"
#include "platform/movie_sound.h"
#include "platform/shared_library.h"
#include "platform/sound_device.h"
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

TEST_F(MovieTest, FramesWhoseTimeHasPassedArePassedOverSoTheMovieKeepsItsPace)
{
    spec_.frames = 10;
    WriteMovie();
    auto* gump = new CMovieGump("intro.bik");
    ASSERT_TRUE(gump->IsPlaying());
    // Drawn every 250 ms, a movie of 10 frames a second shows the frame its time has come to, and
    // ends after one second as it would when drawn at every frame.
    std::vector<uint32_t> shown;
    while (GetMovieGump() && shown.size() < 20) {
        Draw(gump);
        if (!GetMovieGump())
            break;
        shown.push_back(GetMovieFrameNumber());
        EXPECT_EQ(ScreenPixel(100, 100), As555(Pattern(static_cast<int>(shown.back()), 50, 0)));
        clock_.Advance(250);
    }
    EXPECT_EQ(shown, (std::vector<uint32_t> { 0, 2, 5, 7, 9 }));
    EXPECT_NE(GetMainMenuGump(), nullptr);
}

TEST_F(MovieTest, AStepDecodesABoundedShareOfFramesAndPassesOverLateOnesUpToAKeyFrame)
{
    // 120 frames a second drawn every 250 ms: 30 frames fall due between two draws. A step decodes
    // four frames of this size at most.
    spec_.frames = 100;
    spec_.framesPerSecond = 120;
    spec_.keyFrameInterval = 25;
    spec_.width = 512;
    spec_.height = 512;
    spec_.pixel = [](int frame, int x, int) { return static_cast<uint32_t>(frame * 2 + x) << 16; };
    WriteMovie();
    std::string error;
    std::unique_ptr<platform::MovieDecoder> movie
        = platform::OpenMovieFile((install_ / "MUSIC" / "intro.bik").string(), 512, 512, nullptr, error);
    ASSERT_TRUE(movie) << error;
    ASSERT_FALSE(movie->ReadsAhead());
    std::vector<uint16_t> screen(512 * 512);
    uint32_t now = 0;
    std::vector<uint32_t> shown;
    std::vector<uint64_t> decoded;
    while (shown.size() < 20) {
        const uint64_t before = movie->FramesDecoded();
        if (!movie->DecodeFrame(now))
            break;
        decoded.push_back(movie->FramesDecoded() - before);
        shown.push_back(movie->CurrentFrame());
        // What shows is the frame of that number, decoded from its key frame on.
        movie->CopyFrame(screen.data(), 512 * 2, 512, 0, 0, platform::kMovieFormat555);
        EXPECT_EQ(screen[0] >> 10, (shown.back() * 2 & 0xFF) >> 3) << "frame " << shown.back();
        if (movie->CurrentFrame() + 1 == movie->FrameCount())
            break;
        now += 250;
    }
    // From the key frame before the one due (25, 50, 75), four at a time; the last frame at the end.
    EXPECT_EQ(shown, (std::vector<uint32_t> { 0, 28, 53, 78, 82, 86, 90, 94, 98, 99 }));
    EXPECT_EQ(decoded, (std::vector<uint64_t> { 0, 4, 4, 4, 4, 4, 4, 4, 4, 1 }));
}

// The area is 320 x 160 shown doubled: a larger picture is scaled down to fit it, keeping its
// shape, and shown from the area's top-left corner.
TEST_F(MovieTest, PicturesLargerThanTheAreaAreShownScaledToItAndOnlyHugeOnesAreRefused)
{
    struct Case {
        int width, height;
        bool opens;
        int shownWidth, shownHeight; // on the screen, doubled
    } cases[] = {
        { 4096, 4096, true, 320, 320 },
        { 1024, 8, true, 640, 4 },
        { 8, 1024, true, 2, 320 },
        { 4097, 8, false, 0, 0 },
        { 8, 4097, false, 0, 0 },
    };
    // Red on the left half, blue on the right.
    struct Halves {
        int width;
        uint32_t operator()(int, int x, int) const { return x < width / 2 ? 0xF80000u : 0x0000F8u; }
    };
    constexpr int kTop = CMovieGump::kAreaY;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        spec_.width = c.width;
        spec_.height = c.height;
        spec_.frames = 1;
        spec_.pixel = Halves { c.width };
        spec_.uncompressed = true;
        WriteMovie("sized.bik");
        auto* gump = new CMovieGump("sized.bik");
        EXPECT_EQ(gump->IsPlaying(), c.opens);
        if (!c.opens) {
            EXPECT_NE(GetLastReportText().find("unusable picture size"), std::string::npos) << GetLastReportText();
        }
        // The largest picture's first frame comes from the decoder's thread, a few draws later.
        const int right = std::max(c.shownWidth - 1, 0), bottom = kTop + std::max(c.shownHeight - 1, 0);
        for (int draws = 0; c.opens && GetMovieGump() && ScreenPixel(right, bottom) == 0 && draws < 1000; ++draws)
            Draw(GetMovieGump());
        if (c.opens) {
            ASSERT_NE(GetMovieGump(), nullptr);
            EXPECT_NE(ScreenPixel(right, bottom), 0);
            if (c.shownWidth < 640) {
                EXPECT_EQ(ScreenPixel(right + 1, kTop), 0);
            }
            EXPECT_EQ(ScreenPixel(0, bottom + 1), 0);
            if (c.shownWidth >= 8) {
                // Colours may blend at the seam only.
                const uint16_t left = ScreenPixel(0, kTop), far = ScreenPixel(right, kTop);
                EXPECT_GE(left >> 10 & 31, 28) << std::hex << left;
                EXPECT_LE(left & 31, 3) << std::hex << left;
                EXPECT_GE(far & 31, 28) << std::hex << far;
                EXPECT_LE(far >> 10 & 31, 3) << std::hex << far;
            }
        }
        // A one-frame movie is over, and a movie refused never began: the next draw ends it.
        if (GetMovieGump())
            Draw(GetMovieGump());
        EXPECT_EQ(GetMovieGump(), nullptr);
        delete GetMainMenuGump();
    }
}

TEST_F(MovieTest, ALargePictureIsDecodedByAThreadFromItsFirstFrameAndPlaysToItsLastFrame)
{
    // Over a million pixels; each frame one shade, so a scaled frame still tells its number.
    spec_.width = 2048;
    spec_.height = 1024;
    spec_.frames = 4;
    spec_.framesPerSecond = 10;
    spec_.pixel = [](int frame, int, int) { return static_cast<uint32_t>(frame * 64 + 32) << 16; };
    spec_.uncompressed = true;
    WriteMovie();
    const fs::path path = install_ / "MUSIC" / "intro.bik";
    std::string error;
    std::unique_ptr<platform::MovieDecoder> movie = platform::OpenMovieFile(path.string(), 320, 160, nullptr, error);
    ASSERT_TRUE(movie) << error;
    EXPECT_TRUE(movie->ReadsAhead());
    EXPECT_EQ(movie->Width(), 320);
    EXPECT_EQ(movie->Height(), 160);
    std::vector<uint16_t> screen(640 * 480);
    std::vector<uint32_t> shown;
    uint32_t now = 0;
    // Each step waits for the thread a little at most, so a slow machine takes more steps; the
    // pace starts with the first frame shown.
    for (int step = 0; step < 5000 && movie->DecodeFrame(now); ++step) {
        if (!movie->HasFrame())
            continue;
        movie->CopyFrame(screen.data(), 640 * 2, 480, 0, 54, platform::kMovieCopyDoubled | platform::kMovieFormat555);
        const uint32_t number = movie->CurrentFrame();
        if (shown.empty() || shown.back() != number) {
            shown.push_back(number);
            EXPECT_NEAR(screen[100 * 640 + 100] >> 10, (number * 64 + 32) >> 3, 1) << "frame " << number;
        }
        if (number + 1 == movie->FrameCount())
            break;
        now += 100;
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.front(), 0u);
    EXPECT_EQ(shown.back(), 3u);
    movie.reset();

    // Cut before its first frame, such a file opens (nothing is decoded while it opens) and ends
    // at its first frame step without a picture.
    const std::string bytes = ReadBytes(path);
    const size_t frames = bytes.find("movi");
    ASSERT_NE(frames, std::string::npos);
    fs::resize_file(path, frames + 4);
    auto* gump = new CMovieGump("intro.bik");
    EXPECT_TRUE(gump->IsPlaying());
    for (int draws = 0; GetMovieGump() && draws < 1000; ++draws)
        Draw(GetMovieGump());
    EXPECT_EQ(GetMovieGump(), nullptr);
    EXPECT_NE(GetMainMenuGump(), nullptr);
}

TEST_F(MovieTest, WithoutItsLibraryTheMovieIsSkippedWithOneLineNamingIt)
{
    WriteMovie();
    std::vector<std::string> lines;
    SetReportLineObserver([&](const char*, const char* text) { lines.emplace_back(text); });
    {
        const platform::ScopedMissingLibrary missing("libavformat");
        auto* gump = new CMovieGump("intro.bik");
        EXPECT_FALSE(gump->IsPlaying());
        Draw(gump);
        EXPECT_EQ(GetMovieGump(), nullptr);
        EXPECT_NE(GetMainMenuGump(), nullptr);
        delete GetMainMenuGump();
    }
    SetReportLineObserver(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // Named by its versioned name, the one a player's machine has without the development package.
    EXPECT_TRUE(std::regex_search(lines[0], std::regex("libavformat\\.so\\.[0-9]"))) << lines[0];
    EXPECT_NE(lines[0].find("intro.bik"), std::string::npos) << lines[0];

    // Once the library is there again, the movie plays.
    auto* gump = new CMovieGump("intro.bik");
    EXPECT_TRUE(gump->IsPlaying());
}

// The movie's sound on the silent test device, which mixes only when told to advance.
class MovieSoundTest : public MovieTest {
protected:
    static constexpr int kRate = platform::SilentSoundDevice::kRate;

    void SetUp() override
    {
        MovieTest::SetUp();
        GetOptions().sound = true;
        InitSound();
        CreateSoundDevice();
        device_ = silent_.Device();
        ASSERT_NE(device_, nullptr);
        device_->SetCapture(true);
        // The eight effect voices come first; the movie's buffer is the next one made.
        movieBuffer_ = device_->BuffersCreated();
    }
    void TearDown() override
    {
        MovieTest::TearDown();
        ShutdownSound();
    }

    // A sound track at the device's rate whose samples are never zero and tell their index apart.
    static datakit::MovieSoundSpec PcmTrack(double seconds)
    {
        datakit::MovieSoundSpec sound;
        sound.codec = datakit::MovieSoundSpec::Codec::kPcm;
        sound.sampleRate = kRate;
        sound.samples = static_cast<int64_t>(seconds * kRate);
        sound.sample = Sample;
        return sound;
    }
    static int16_t Sample(int64_t index, int channel)
    {
        const int16_t v = static_cast<int16_t>(1 + index % 20000);
        return channel == 0 ? v : static_cast<int16_t>(-v);
    }
    // Checks what the movie's buffer played against the track, `from` frames in, for `frames` frames.
    void ExpectPlayedTrack(int64_t from, int64_t frames)
    {
        const std::vector<int16_t>& played = device_->PlayedBy(movieBuffer_);
        ASSERT_GE(played.size(), static_cast<size_t>((from + frames) * 2));
        for (int64_t i = from; i < from + frames; ++i)
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_EQ(played[static_cast<size_t>(i * 2 + channel)], Sample(i, channel)) << "frame " << i;
    }
    // Draws the movie every `step` ms for `ms`, with the device and the sound kept in time.
    void Play(uint32_t ms, uint32_t step = 50)
    {
        for (uint32_t t = 0; t < ms && GetMovieGump(); t += step) {
            device_->Advance(step);
            if (platform::MovieSound* sound = GetMovieSound())
                sound->Service();
            clock_.Advance(step);
            if (CMovieGump* gump = GetMovieGump())
                Draw(gump);
        }
    }
    bool OutputIsSilent() const
    {
        const std::vector<int16_t>& out = device_->Output();
        return std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; });
    }

    platform::ScopedSilentSound silent_;
    platform::SilentSoundDevice* device_ = nullptr;
    int movieBuffer_ = 0;
};

TEST_F(MovieSoundTest, TheSoundStartsWithTheFirstFrameAndReachesTheDeviceSampleForSample)
{
    spec_.frames = 10;
    spec_.sound = PcmTrack(1.0);
    WriteMovie();
    auto* gump = new CMovieGump("intro.bik");
    ASSERT_TRUE(gump->IsPlaying());
    platform::MovieSound* sound = GetMovieSound();
    ASSERT_NE(sound, nullptr);
    // Stereo at the device's own rate, and at full level: no setting scales the movie's sound.
    EXPECT_EQ(sound->Format().channels, 2);
    EXPECT_EQ(sound->Format().samplesPerSecond, kRate);

    device_->Advance(100);
    EXPECT_TRUE(device_->PlayedBy(movieBuffer_).empty()); // nothing before the first frame
    Draw(gump);
    EXPECT_TRUE(sound->IsPlaying());
    Play(300);
    EXPECT_EQ(GetMovieFrameNumber(), 3u);
    EXPECT_EQ(device_->PlayedBy(movieBuffer_).size(), static_cast<size_t>(kRate * 3 / 10 * 2));
    ExpectPlayedTrack(0, kRate * 3 / 10);
    EXPECT_FALSE(OutputIsSilent());
}

TEST_F(MovieSoundTest, TheFeedingThreadKeepsTheSoundGoingOnItsOwn)
{
    spec_.frames = 30;
    spec_.sound = PcmTrack(3.0);
    WriteMovie();
    auto* gump = new CMovieGump("intro.bik");
    platform::MovieSound* sound = GetMovieSound();
    ASSERT_NE(sound, nullptr);
    const uint64_t ahead = sound->FramesWritten(); // the buffer is full before the first frame
    EXPECT_EQ(ahead, platform::MovieSound::kBufferBytes / 4);
    Draw(gump);
    // Well over a buffer's length: only the thread tops it up.
    for (int step = 1; step <= 15; ++step) {
        device_->Advance(100);
        const uint64_t expected = ahead + static_cast<uint64_t>(step) * kRate / 10;
        for (int wait = 0; wait < 5000 && sound->FramesWritten() < expected; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(sound->FramesWritten(), expected);
    }
    ExpectPlayedTrack(0, kRate * 3 / 2);
}

TEST_F(MovieSoundTest, TheSoundStopsWhenTheMovieIsSkippedOrEnds)
{
    for (const bool skip : { true, false }) {
        SCOPED_TRACE(skip ? "skipped" : "ended");
        spec_.frames = 5;
        spec_.sound = PcmTrack(2.0); // outlasts the pictures
        WriteMovie();
        auto* gump = new CMovieGump("intro.bik");
        ASSERT_NE(GetMovieSound(), nullptr);
        Draw(gump);
        Play(200);
        if (skip) {
            gump->OnKey(27);
            Draw(gump);
        } else {
            Play(500);
        }
        ASSERT_EQ(GetMovieGump(), nullptr);
        EXPECT_EQ(GetMovieSound(), nullptr);
        device_->ClearCapture();
        device_->Advance(500);
        EXPECT_TRUE(device_->PlayedBy(movieBuffer_).empty());
        EXPECT_TRUE(OutputIsSilent());
        delete GetMainMenuGump();
        movieBuffer_ = device_->BuffersCreated();
    }
}

TEST_F(MovieSoundTest, ASoundShorterThanThePicturesEndsInSilenceAndItsBufferStops)
{
    spec_.frames = 20;
    spec_.sound = PcmTrack(0.25);
    WriteMovie();
    new CMovieGump("intro.bik");
    platform::MovieSound* sound = GetMovieSound();
    ASSERT_NE(sound, nullptr);
    Draw(GetMovieGump());
    Play(1500);
    EXPECT_EQ(sound->FramesWritten(), static_cast<uint64_t>(kRate / 4));
    ExpectPlayedTrack(0, kRate / 4);
    const std::vector<int16_t>& played = device_->PlayedBy(movieBuffer_);
    EXPECT_TRUE(std::all_of(played.begin() + kRate / 4 * 2, played.end(), [](int16_t v) { return v == 0; }));
    // Once silence fills the buffer the sound has been heard to its end.
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(sound->Service());
    EXPECT_TRUE(GetMovieGump()->IsPlaying()); // the pictures go on
}

// A tone of 441 Hz keeps its pitch whatever rate, channels and codec the track has.
TEST_F(MovieSoundTest, ATrackAtAnotherRateIsConvertedToTheDevicesAndKeepsItsPitch)
{
    struct Case {
        const char* name;
        datakit::MovieSoundSpec::Codec codec;
        int rate;
        int channels;
    };
    const Case cases[] = {
        { "MP2 22050 stereo", datakit::MovieSoundSpec::Codec::kMp2, 22050, 2 },
        { "MP2 48000 mono", datakit::MovieSoundSpec::Codec::kMp2, 48000, 1 },
        { "PCM 11025 mono", datakit::MovieSoundSpec::Codec::kPcm, 11025, 1 },
        // The resampler kept from the movie before: the same sound, sample for sample.
        { "PCM 11025 mono again", datakit::MovieSoundSpec::Codec::kPcm, 11025, 1 },
    };
    std::vector<int16_t> before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        datakit::MovieSoundSpec sound;
        sound.codec = c.codec;
        sound.sampleRate = c.rate;
        sound.channels = c.channels;
        sound.samples = c.rate;
        sound.sample = [rate = c.rate](int64_t i, int) {
            return static_cast<int16_t>(std::lround(8000 * std::sin(2 * 3.14159265358979 * 441.0 * i / rate)));
        };
        spec_.frames = 10;
        spec_.sound = sound;
        WriteMovie();
        new CMovieGump("intro.bik");
        ASSERT_NE(GetMovieSound(), nullptr);
        EXPECT_EQ(GetMovieSound()->Format().samplesPerSecond, kRate);
        Draw(GetMovieGump());
        Play(600);
        // Half a second from 100 ms on (past any decoder delay): 441 rises through zero, both sides.
        const std::vector<int16_t>& played = device_->PlayedBy(movieBuffer_);
        ASSERT_GE(played.size(), static_cast<size_t>(kRate * 6 / 10 * 2));
        for (int channel = 0; channel < 2; ++channel) {
            int rises = 0;
            for (int i = kRate / 10; i < kRate * 6 / 10; ++i)
                rises += played[static_cast<size_t>(i - 1) * 2 + channel] < 0
                    && played[static_cast<size_t>(i) * 2 + channel] >= 0;
            EXPECT_NEAR(rises, 220, 3) << "channel " << channel;
        }
        const std::vector<int16_t> start(played.begin(), played.begin() + kRate * 6 / 10 * 2);
        if (std::strstr(c.name, "again")) {
            EXPECT_EQ(start, before);
        }
        before = start;
        while (CGump* g = TopLevelGumpList())
            delete g;
        movieBuffer_ = device_->BuffersCreated();
        device_->ClearCapture();
    }
}

TEST_F(MovieSoundTest, MoviesWithoutSoundOrWithoutADevicePlayTheirPictures)
{
    // No sound track: no buffer.
    WriteMovie("silent.bik");
    auto* gump = new CMovieGump("silent.bik");
    ASSERT_TRUE(gump->IsPlaying());
    EXPECT_EQ(GetMovieSound(), nullptr);
    EXPECT_EQ(device_->BuffersCreated(), movieBuffer_);
    Draw(gump);
    EXPECT_EQ(ScreenPixel(100, 100), As555(Pattern(0, 50, 0)));
    delete gump;
    delete GetMainMenuGump();

    // Before the sound is readied no movie opens.
    spec_.sound = PcmTrack(0.5);
    WriteMovie("sound.bik");
    ResetMoviePlayerForTest();
    EXPECT_EQ(OpenMovie((install_ / "MUSIC" / "sound.bik").string(), 320, 160, true), -1);

    // A device attached, then closed before the movie opens, is not used.
    InitMovieSound();
    ShutdownSound();
    ASSERT_EQ(OpenMovie((install_ / "MUSIC" / "sound.bik").string(), 320, 160, true), 0);
    EXPECT_EQ(GetMovieSound(), nullptr);
    CloseMovie();

    // No device at all: the movie plays silent.
    gump = new CMovieGump("sound.bik");
    ASSERT_TRUE(gump->IsPlaying());
    EXPECT_EQ(GetMovieSound(), nullptr);
    Draw(gump);
    EXPECT_EQ(ScreenPixel(100, 100), As555(Pattern(0, 50, 0)));
}

// Byte surgery on the AVI files the data kit writes: the sound is stream 1, its chunks "01wb" in
// the "movi" list, its format in the "strf" chunk after the "auds" stream header.
void ZeroSoundChunks(std::string& avi)
{
    const size_t movi = avi.find("movi");
    const size_t index = avi.find("idx1");
    ASSERT_NE(movi, std::string::npos);
    int chunks = 0;
    for (size_t at = avi.find("01wb", movi); at != std::string::npos && at + 8 <= index;
         at = avi.find("01wb", at + 8)) {
        uint32_t size = 0;
        std::memcpy(&size, avi.data() + at + 4, 4);
        std::fill_n(avi.begin() + static_cast<std::ptrdiff_t>(at + 8), std::min<size_t>(size, index - at - 8), '\0');
        ++chunks;
    }
    ASSERT_GT(chunks, 10);
}

void MakeSoundFormatUnknown(std::string& avi)
{
    const size_t format = avi.find("strf", avi.find("auds"));
    ASSERT_NE(format, std::string::npos);
    avi[format + 8] = '\x77';
    avi[format + 9] = '\x77';
}

TEST_F(MovieSoundTest, ABrokenSoundTrackLeavesThePicturesPlaying)
{
    datakit::MovieSoundSpec sound;
    sound.sampleRate = 22050;
    sound.samples = 22050 * 2;
    sound.sample = [](int64_t i, int) { return static_cast<int16_t>(i % 64 * 100); };
    spec_.frames = 20;
    spec_.sound = sound;
    WriteMovie("good.bik");
    const std::string good = ReadBytes(install_ / "MUSIC" / "good.bik");
    struct Case {
        const char* name;
        void (*damage)(std::string&);
        bool hasSound;
    };
    const Case cases[] = {
        { "every sound packet zeroed", ZeroSoundChunks, true },
        { "a sound format no decoder knows", MakeSoundFormatUnknown, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string avi = good;
        c.damage(avi);
        WriteBytes(install_ / "MUSIC" / "broken.bik", avi);
        auto* gump = new CMovieGump("broken.bik");
        ASSERT_TRUE(gump->IsPlaying());
        EXPECT_EQ(GetMovieSound() != nullptr, c.hasSound);
        std::vector<uint32_t> shown;
        while (GetMovieGump() && shown.size() < 40) {
            Draw(gump);
            if (!GetMovieGump())
                break;
            shown.push_back(GetMovieFrameNumber());
            EXPECT_EQ(ScreenPixel(100, 100), As555(Pattern(static_cast<int>(shown.back()), 50, 0)));
            device_->Advance(100);
            if (platform::MovieSound* s = GetMovieSound())
                s->Service();
            clock_.Advance(100);
        }
        EXPECT_EQ(shown.size(), 20u);
        EXPECT_EQ(shown.back(), 19u);
        // What could not be decoded is heard as silence.
        EXPECT_TRUE(OutputIsSilent());
        delete GetMainMenuGump();
        device_->ClearCapture();
    }
}

} // namespace
