#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/file_manager.h"
#include "app/report.h"
#include "audio/digital_music.h"
#include "platform/clock.h"
#include "platform/sound_device.h"
#include "testkit/datakit/datakit.h"

namespace fs = std::filesystem;

namespace {

// Stereo frames whose left sample counts up from 1 (and wraps at `frames`); the right is its negation.
class CountingSource final : public CAudioSource {
public:
    CountingSource(int frames, bool loop)
        : frames_(frames)
    {
        m_sampleRate = 44100;
        m_loop = loop;
    }
    bool Open(const std::string&) override { return true; }
    int Read(uint8_t* buffer, int bytes) override
    {
        int written = 0;
        while (written + 4 <= bytes && position_ < frames_) {
            const int16_t value = static_cast<int16_t>(position_ + 1);
            const int16_t frame[2] = { value, static_cast<int16_t>(-value) };
            std::memcpy(buffer + written, frame, 4);
            written += 4;
            ++position_;
        }
        return written;
    }
    void Rewind() override { position_ = 0; }

private:
    int frames_;
    int position_ = 0;
};

class DigitalMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", folder_.Path() });
        InitFileManager();
        fs::create_directories(folder_.PathOf("MUSIC/DIGITAL"));
        clock_.SetTicks(1000);
    }
    void TearDown() override { ShutdownFileManager(); }
    void WriteFile(const std::string& name, const std::string& text)
    {
        std::ofstream(folder_.PathOf(name), std::ios::binary) << text;
    }
    void CopyFixture(const char* fixture, const std::string& name)
    {
        fs::copy_file(
            std::string(VH_MPEG_FIXTURES) + "/" + fixture, folder_.PathOf(name), fs::copy_options::overwrite_existing);
    }
    // Mixes `ms` and serves the tracks once, as the music thread would.
    void Run(CDigitalMusicPlayer& player, uint32_t ms)
    {
        device_.Advance(ms);
        clock_.Advance(ms);
        player.ServiceTracks();
    }

    datakit::TempInstallFolder folder_;
    platform::SilentSoundDevice device_;
    platform::FakeClock clock_;
    platform::ScopedFakeClock useClock_ { clock_ };
};

TEST(MusicConfigTest, LinesListFilesUnderTrackNumbers)
{
    // A line whose first token starts with no digit lists its files under track 0.
    const std::string text = "# comment\n\n7\n7 a.mp3 b.mp3,loop\r\n7 c\n12 town1.mp3,loop town2.mp3\n"
                             "8 tab\tbelongs  two\n9 high\xA0\xFF\n+3 plus.mp3\nvolume 5\n-1 minus.mp3\n"
                             "x7 seven.mp3\n- dash.mp3\n4x four.mp3";
    MusicTrackTable table;
    ParseMusicConfig(text, table);
    const MusicTrackTable expected = {
        { -1, { "minus.mp3" } },
        { 0, { "5", "seven.mp3", "dash.mp3" } },
        { 3, { "plus.mp3" } },
        { 4, { "four.mp3" } },
        { 7, { "a.mp3", "b.mp3,loop", "c" } },
        { 8, { "tab\tbelongs", "two" } },
        { 9, { "high" } },
        { 12, { "town1.mp3,loop", "town2.mp3" } },
    };
    EXPECT_EQ(table, expected);

    // A line past 511 characters goes on as a line of its own.
    table.clear();
    ParseMusicConfig("4 " + std::string(509, 'x') + "5 next.mp3\n", table);
    EXPECT_EQ(table[5], std::vector<std::string> { "next.mp3" });
    EXPECT_EQ(table[4].size(), 1u);
}

TEST_F(DigitalMusicTest, NewTracksFadeInOverTwoSecondsWhileTheOldFadeOut)
{
    CDigitalMusicPlayer player(&device_);
    player.SetVolume(255);
    player.StartTrackWithSource(std::make_unique<CountingSource>(44100, true));
    struct Step {
        uint32_t ms;
        std::vector<int32_t> levels;
    } steps[] = {
        { 0, { -1010 } }, // fading in: from the volume less 1000
        { 1000, { -510 } },
        { 1002, { -10 } }, // steady at 255's level after 2002 ms
        { 1000, { -10 } },
    };
    for (const Step& s : steps) {
        Run(player, s.ms);
        EXPECT_EQ(player.TrackLevelsForTest(), s.levels) << clock_.TickCount();
    }

    player.StartTrackWithSource(std::make_unique<CountingSource>(44100, true));
    Run(player, 0);
    EXPECT_EQ(player.TrackLevelsForTest(), (std::vector<int32_t> { -10, -1010 }));
    Run(player, 500); // 10 hundredths of a decibel every 2 ms out, 1 every 2 ms in
    EXPECT_EQ(player.TrackLevelsForTest(), (std::vector<int32_t> { -2510, -760 }));
    // A third within two seconds: three sound at once, two of them fading out.
    player.StartTrackWithSource(std::make_unique<CountingSource>(44100, true));
    Run(player, 0);
    EXPECT_EQ(player.TrackLevelsForTest(), (std::vector<int32_t> { -2510, -760, -1010 }));
    Run(player, 1000);
    EXPECT_EQ(player.TrackLevelsForTest(), (std::vector<int32_t> { -7510, -5010, -510 })); // out from its own volume
    Run(player, 504); // the first is gone 2002 ms into its fade
    EXPECT_EQ(player.TrackLevelsForTest(), (std::vector<int32_t> { -7530, -258 }));
    EXPECT_TRUE(player.IsPlaying());

    player.StopAll();
    EXPECT_FALSE(player.IsPlaying()); // although they are heard for two more seconds
    EXPECT_EQ(player.TrackCount(), 2u);
    Run(player, 2004);
    EXPECT_EQ(player.TrackCount(), 0u);
}

TEST_F(DigitalMusicTest, TheVolumeSetsSteadyTracksBetweenMinus2500AndMinus10)
{
    CDigitalMusicPlayer player(&device_);
    player.StartTrackWithSource(std::make_unique<CountingSource>(44100, true));
    Run(player, 0); // the fade starts at the track's first service
    Run(player, 2004);
    for (const auto& [volume, level] : { std::pair { 255, -10 }, { 0, -2500 }, { 128, -1250 } }) {
        player.SetVolume(volume);
        EXPECT_EQ(player.TrackLevelsForTest(), std::vector<int32_t> { level }) << volume;
        Run(player, 15);
        EXPECT_EQ(player.TrackLevelsForTest(), std::vector<int32_t> { level }) << volume;
    }
}

TEST_F(DigitalMusicTest, ALoopingSourceGoesOnWithoutAGapAndAnEndedOneIsHeardToItsEnd)
{
    device_.SetCapture(true);
    CDigitalMusicPlayer player(&device_);
    CMusicTrack* looping = player.StartTrackWithSource(std::make_unique<CountingSource>(1000, true));
    uint32_t play = 0, write = 0;
    looping->m_buffer->GetCurrentPosition(play, write);
    player.ServiceTracks(); // the first service writes from the write cursor
    for (int i = 0; i < 100; ++i)
        Run(player, 15);
    const std::vector<int16_t>& played = device_.PlayedBy(device_.BuffersCreated() - 1);
    const size_t first = write / 4;
    ASSERT_GT(played.size() / 2, first + 3000);
    for (size_t frame = first; frame < played.size() / 2; ++frame)
        ASSERT_EQ(played[frame * 2], static_cast<int16_t>((frame - first) % 1000 + 1)) << frame;

    // A source that ends: every frame is played, then the track leaves once its ring is silent.
    player.StopAll();
    Run(player, 2100);
    device_.ClearCapture();
    CMusicTrack* once = player.StartTrackWithSource(std::make_unique<CountingSource>(5000, false));
    once->m_buffer->GetCurrentPosition(play, write);
    player.ServiceTracks();
    int passes = 0;
    while (player.TrackCount() > 0 && passes++ < 400)
        Run(player, 15);
    EXPECT_EQ(player.TrackCount(), 0u);
    const std::vector<int16_t>& tail = device_.PlayedBy(device_.BuffersCreated() - 1);
    ASSERT_GE(tail.size() / 2, write / 4 + 5000);
    EXPECT_EQ(tail[(write / 4 + 4999) * 2], 5000);
}

TEST_F(DigitalMusicTest, EntriesPlayOnlyMp3FilesInsideTheMusicFolder)
{
    CopyFixture("l3_44k_joint_128.mp3", "MUSIC/DIGITAL/x.MP3");
    CopyFixture("l3_22k_joint_64.mp3", "MUSIC/DIGITAL/low.mp3");
    CopyFixture("l3_44k_joint_128.mp3", "MUSIC/outside.mp3");
    WriteFile("MUSIC/DIGITAL/music.ogg", "OggS");
    CDigitalMusicPlayer player(&device_);
    struct Case {
        const char* entry;
        bool plays;
    } cases[] = { { "x.MP3", true }, { "X", true }, { "low,loop", true }, { "music.ogg", false },
        { "missing.mp3", false }, { "../outside.mp3", false }, { "/etc/passwd", false } };
    for (const Case& c : cases) {
        CMusicTrack* track = player.StartTrackFile(c.entry);
        EXPECT_EQ(track != nullptr, c.plays) << c.entry;
        if (!c.plays) {
            EXPECT_NE(GetLastReportText().find("Music: "), std::string::npos) << c.entry;
        }
    }
    // The buffer plays at the file's own rate; ",loop" loops it.
    CMusicTrack* low = player.StartTrackFile("low.mp3,lop");
    ASSERT_TRUE(low);
    EXPECT_EQ(low->m_buffer->GetFrequency(), 22050u);
    EXPECT_TRUE(low->m_source->m_loop);
}

TEST_F(DigitalMusicTest, MonoFilesAreWidenedAndTagsBeforeTheFirstFrameAreSkipped)
{
    std::ifstream in(std::string(VH_MPEG_FIXTURES) + "/l3_32k_mono_64.mp3", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An ID3v2 tag whose text holds 0xFF 0xFE and 0xFF 0xFB before the real first frame.
    std::vector<uint8_t> tagged = { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, 8, 0xFF, 0xFE, 0, 0, 0xFF, 0xFB, 0x90, 0 };
    tagged.insert(tagged.end(), file.begin(), file.end());
    // Junk with a false sync before the first frame.
    std::vector<uint8_t> junk = { 0, 1, 0xFF, 0xFB, 0x90, 0x64, 7 };
    junk.insert(junk.end(), file.begin(), file.end());

    for (const std::vector<uint8_t>* bytes : { &file, &tagged, &junk }) {
        CMp3FileSource source;
        ASSERT_TRUE(source.OpenMemory(bytes->data(), bytes->size()));
        EXPECT_EQ(source.m_sampleRate, 32000);
        std::vector<int16_t> pcm(8192);
        const int got = source.Read(reinterpret_cast<uint8_t*>(pcm.data()), 8192 * 2);
        ASSERT_EQ(got, 8192 * 2);
        int nonzero = 0;
        for (size_t i = 0; i < pcm.size(); i += 2) {
            ASSERT_EQ(pcm[i], pcm[i + 1]) << i;
            nonzero += pcm[i] != 0;
        }
        EXPECT_GT(nonzero, 1000);
    }
    const std::vector<uint8_t> none = { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, 2, 0xFF, 0xFB };
    CMp3FileSource source;
    EXPECT_FALSE(source.OpenMemory(none.data(), none.size()));
}

// Files that hold no run of playable frames are refused, so the request falls back to MIDI instead of
// playing them as full-scale noise: MPEG-2.5 (8000 Hz), which the decoder does not play, WAV files,
// random bytes, and a real stream cut after its first two frames with junk behind them.
TEST_F(DigitalMusicTest, FilesWithoutARunOfConsistentFramesAreRefused)
{
    auto load = [](const char* name) {
        std::ifstream in(std::string(VH_MPEG_FIXTURES) + "/" + name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::mt19937 random(5);
    std::vector<uint8_t> noise(200000);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    // Quiet 16-bit samples: half the bytes are 0xFF, so candidate headers abound.
    std::vector<uint8_t> quiet = load("s8_1.wav");
    quiet.resize(44);
    for (int i = 0; i < 20000; ++i) {
        const int sample = static_cast<int>(random() % 61) - 30;
        quiet.push_back(static_cast<uint8_t>(sample & 0xFF));
        quiet.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
    }
    const std::vector<uint8_t> real = load("l3_44k_joint_128.mp3");
    ASSERT_GT(real.size(), 2000u);
    // Its frames are 417 bytes, 418 with the padding bit (bit 1 of the third byte).
    const long twoFrames = 417 + 417 + ((real[417 + 2] >> 1) & 1);
    std::vector<uint8_t> cut(real.begin(), real.begin() + twoFrames);
    cut.insert(cut.end(), noise.begin(), noise.begin() + 5000);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = { { "mpeg25", load("l3_8k_mono_16.mp3") }, { "wav", load("s44_2.wav") }, { "quiet", quiet },
        { "noise", noise }, { "cut", cut } };
    for (const Case& c : cases) {
        ASSERT_GT(c.bytes.size(), 1000u) << c.name;
        CMp3FileSource source;
        EXPECT_FALSE(source.OpenMemory(c.bytes.data(), c.bytes.size())) << c.name;
        std::ofstream(folder_.PathOf(std::string("MUSIC/DIGITAL/") + c.name + ".mp3"), std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    WriteFile("MUSIC/DIGITAL/CONFIG.TXT", "1 mpeg25.mp3\n2 wav.mp3\n3 quiet.mp3\n4 noise.mp3\n5 cut.mp3\n");
    CDigitalMusicPlayer player(&device_);
    for (int track = 1; track <= 5; ++track)
        EXPECT_EQ(player.PlayTrack(track), nullptr) << track;

    // The whole stream, and a stream of just two frames, still open.
    const std::vector<uint8_t> two(real.begin(), real.begin() + twoFrames);
    for (const std::vector<uint8_t>* bytes : { &real, &two }) {
        CMp3FileSource source;
        EXPECT_TRUE(source.OpenMemory(bytes->data(), bytes->size())) << bytes->size();
    }
}

TEST_F(DigitalMusicTest, TheMusicThreadStopsWhenSwitchedOffAndJoinsAtShutDown)
{
    CopyFixture("l3_44k_joint_128.mp3", "MUSIC/DIGITAL/a.mp3");
    WriteFile("MUSIC/DIGITAL/CONFIG.TXT", "3 a.mp3,loop\n");
    ASSERT_TRUE(CreateDigitalMusicPlayer(&device_));
    CDigitalMusicPlayer* player = GetDigitalMusicPlayer();
    ASSERT_TRUE(player->IsThreadRunning());
    ASSERT_TRUE(player->PlayTrack(3));
    EXPECT_FALSE(player->PlayTrack(4));

    player->StopAllAndIdle();
    EXPECT_TRUE(player->IsThreadRunning()); // the fade goes on
    clock_.Advance(2100);
    ASSERT_TRUE(player->WaitForThreadEnd(5000));
    EXPECT_EQ(player->TrackCount(), 0u);
    player->ReapThread();

    // A new track brings the thread back; shut-down stops and joins it.
    ASSERT_TRUE(player->PlayTrack(3));
    EXPECT_TRUE(player->IsThreadRunning());
    DestroyDigitalMusicPlayer();
    EXPECT_EQ(GetDigitalMusicPlayer(), nullptr);
}

} // namespace
