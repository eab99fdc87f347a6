#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/report.h"
#include "app/shared_random.h"
#include "audio/sound_effects.h"
#include "audio/sound_lock.h"
#include "audio/sound_voice.h"
#include "data/data_files.h"
#include "platform/message_box.h"
#include "platform/named_marker.h"
#include "testkit/datakit/datakit.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"

namespace {

// Sounds 1..20 hold 100 samples (sample i of sound n is n * 100 + i); 30 holds a header only; 31's
// index entry points past the end of sound.mul; 40 is two samples long.
std::vector<int16_t> SamplesOf(int id, size_t count)
{
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = static_cast<int16_t>(id * 100 + static_cast<int>(i));
    return s;
}

class SoundEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        ResetDataFilesForTest();
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", folder_.Path() });
        InitFileManager();
        datakit::WriteRequiredFiles(folder_);
        datakit::IdxMulPair sounds;
        for (int id = 1; id <= 20; ++id)
            sounds.Set(id, datakit::SoundRecord("s.wav", SamplesOf(id, 100)));
        sounds.Set(30, datakit::SoundRecord("empty.wav", {}));
        sounds.Set(31, datakit::SoundRecord("broken.wav", SamplesOf(31, 10)));
        sounds.Set(40, datakit::SoundRecord("short.wav", SamplesOf(40, 2)));
        folder().WritePair("soundidx.mul", "sound.mul", sounds);
        // Entry 31: offset far past the end of sound.mul.
        const std::string index = folder().PathOf("soundidx.mul");
        FILE* f = std::fopen(index.c_str(), "r+b");
        ASSERT_TRUE(f);
        std::fseek(f, 31 * 12, SEEK_SET);
        const uint8_t far[4] = { 0, 0, 0, 1 };
        std::fwrite(far, 1, 4, f);
        std::fclose(f);
        BuildCachePath();
        MapDataFiles();

        ConfigOptions& options = GetOptions();
        options.sound = true;
        options.soundVol = 255;
        options.reverseSpeakers.value = false;
        SeedSharedRandom(1);
        InitSound();
        CreateSoundDevice();
        device_ = silent_.Device();
        ASSERT_TRUE(device_);
        UpdateSound(); // new voices have no sound and become free
    }
    void TearDown() override
    {
        ShutdownSound();
        ResetDataFilesForTest();
    }
    const datakit::InstallFolder& folder() const { return folder_; }
    CSoundVoice& Voice(int i) { return *GetSoundVoice(i); }

    worldkit::WorldEnvironment env_;
    datakit::TempInstallFolder folder_;
    platform::ScopedSilentSound silent_;
    platform::MessageBoxRecorder boxes_;
    platform::SilentSoundDevice* device_ = nullptr;
};

// The pointer timer and the sound work share one busy flag; outside a session the timer still runs.
TEST(SoundLockTest, ThePointerTimerSkipsItsStepWhileSoundWorkHoldsTheLock)
{
    InitSoundLock();
    LockSound();
    EXPECT_FALSE(TryEnterSoundTimer());
    UnlockSound();
    ASSERT_TRUE(TryEnterSoundTimer());
    EXPECT_FALSE(TryEnterSoundTimer());
    LeaveSoundTimer();
    DeleteSoundLock();
    LockSound(); // does nothing once retired
    EXPECT_TRUE(TryEnterSoundTimer());
    LeaveSoundTimer();
}

TEST(SoundVolumeLawTest, LevelIsALinearPartOfTheRangeScaledByTheVolume)
{
    struct Case {
        int32_t level;
        int volume;
        int32_t expected;
    } cases[] = { { 0, 255, 0 }, { -2500, 255, -2500 }, { 0, 128, -2490 }, { -5000, 255, -5000 }, { -5000, 0, -5000 },
        { -2200, 255, -2200 }, { -2200, 0, -5000 }, { -10000, 255, -10000 } };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeVoiceVolume(c.level, static_cast<float>(c.volume) / 255.0f), c.expected)
            << c.level << " at " << c.volume;
}

// A client running on the same machine holds its markers under their plain names. This program's
// fixtures go through the report facility and the data-file set-up, which would take that client for
// a second copy of this one and end the process with code 3; the program has markers of its own.
TEST(AudioTestProgram, AClientRunningBesideItIsNotASecondCopyOfIt)
{
    platform::NamedMarker otherClient;
    const std::string programNamespace = platform::GetMarkerNamespace();
    platform::SetMarkerNamespace("");
    // AlreadyExisted: a client is running here indeed.
    const platform::MarkerResult held = otherClient.Create("report");
    platform::SetMarkerNamespace(programNamespace);
    ASSERT_NE(held, platform::MarkerResult::Failed);
    ResetReportFacilityForTest();
    ReportInit();
    EXPECT_EQ(GetOtherInstanceCount(), 0u);
    BuildCachePath();
    ResetReportFacilityForTest();
    ResetDataFilesForTest();
}

TEST_F(SoundEffectsTest, VoicesAreChosenFreeFirstThenTheLastOfTheQuietest)
{
    for (int id = 1; id <= 8; ++id)
        EXPECT_EQ(PlaySound(id, 0, 0, 0, 0, 0), id - 1);
    // All busy at level 0: the ninth takes the last of the equally quiet voices.
    EXPECT_EQ(PlaySound(9, 0, 0, 0, 0, 0), 7);
    // A quieter voice is taken before louder ones.
    ASSERT_TRUE(Voice(3).m_buffer->SetVolume(-3000));
    EXPECT_EQ(PlaySound(10, 0, 0, 0, 0, 0), 3);
    EXPECT_EQ(Voice(3).m_soundId, 10u);
}

TEST_F(SoundEffectsTest, ASoundThatPlaysIsNotStartedTwiceUnlessDuplicatesAreAllowed)
{
    ASSERT_EQ(PlaySound(5, 0, 0, 0, 0, 0), 0);
    const uint32_t read = Voice(0).m_readPosition;
    const uint32_t silence = Voice(0).m_silenceWritten;
    ASSERT_GT(read, 0u);
    // The same id: the playing voice's index, and it goes on from where it was with its own pan.
    EXPECT_EQ(PlaySound(5, 2000, -1000, 1, 0, 0), 0);
    EXPECT_EQ(Voice(0).m_readPosition, read);
    EXPECT_EQ(Voice(0).m_silenceWritten, silence);
    EXPECT_EQ(Voice(0).m_buffer->GetPan(), 0);
    EXPECT_EQ(Voice(0).m_loop, 0u);
    EXPECT_EQ(PlaySound(5, 0, 0, 0, 0, 1), 1);
}

TEST_F(SoundEffectsTest, SoundsThatCannotPlayStartNothing)
{
    struct Case {
        int id;
        const char* why;
    } cases[] = { { 1488, "past the last id" }, { -1, "negative" }, { 30, "header only" }, { 25, "no record" },
        { 31, "record outside sound.mul" } };
    for (const Case& c : cases)
        EXPECT_EQ(PlaySound(c.id, 0, 0, 0, 0, 0), -1) << c.why;
    // The broken record is reported once, however often it is asked for.
    EXPECT_EQ(PlaySound(31, 0, 0, 0, 0, 0), -1);
    EXPECT_NE(GetLastReportText().find("Sound 31"), std::string::npos);
    for (int i = 0; i < kSoundVoiceCount; ++i)
        EXPECT_TRUE(Voice(i).IsFree());

    SetSoundEnabled(false);
    EXPECT_EQ(PlaySound(1, 0, 0, 0, 0, 0), -1);
    SetSoundEnabled(true);
    EXPECT_EQ(PlaySound(1, 0, 0, 0, 0, 0), 0);
}

TEST_F(SoundEffectsTest, PitchVariesAroundTheRecordedRate)
{
    EXPECT_EQ(PlaySound(1, 0, 0, 0, 1, 0), 0);
    EXPECT_EQ(Voice(0).m_buffer->GetFrequency(), 22048u); // r is always 0
    for (int i = 0; i < 20; ++i) {
        const int voice = PlaySound(2, 0, -1000, 0, 14, 1);
        const int f = static_cast<int>(Voice(voice).m_buffer->GetFrequency());
        EXPECT_GE(f, 22048 - 22048 * 13 / 100);
        EXPECT_LE(f, 22048 + 22048 * 13 / 100);
    }
}

TEST_F(SoundEffectsTest, PlacedSoundsTakeLevelAndPanFromTheirPlaceBesideThePlayer)
{
    CPlayerMobile player(0x1000, 400, 0);
    player.m_x = 100;
    player.m_y = 100;
    struct Case {
        int x, y;
        bool reverse;
        int32_t level, pan;
    } cases[] = {
        { 100, 100, false, 0, 0 }, { 109, 100, false, -1250, 625 }, // 9 cells to the screen-right
        { 109, 100, true, -1250, -625 }, { 100, 109, false, -1250, -625 }, // 9 cells down the y axis: screen-left
        { 140, 100, false, -2500, 2500 }, // 18 cells or more: the bottom level; 36 of (dx - dy): full pan
        { 91, 109, false, -1250, -1250 }, { 6000, 100, false, -2500, 2500 }, // across the wrap column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        GetOptions().reverseSpeakers.value = c.reverse;
        const int voice = PlaySoundAt(1, { c.x, c.y, 0 }, 1.0f, 0, 0, 1);
        ASSERT_GE(voice, 0);
        EXPECT_EQ(Voice(voice).RequestedLevel(), c.level);
        EXPECT_EQ(Voice(voice).m_buffer->GetVolume(), c.level);
        EXPECT_EQ(Voice(voice).m_buffer->GetPan(), c.pan);
    }
    GetOptions().reverseSpeakers.value = false;
}

TEST_F(SoundEffectsTest, TheVoicePlaysItsSampleOnceAndIsFreedWhenSilenceFillsItsRing)
{
    device_->SetCapture(true);
    const int voice = PlaySound(7, 0, 0, 0, 0, 0);
    ASSERT_EQ(voice, 0);
    const std::vector<int16_t> expected = SamplesOf(7, 100);
    // The buffer plays from its start; the sample begins at the write cursor.
    uint32_t playByte = 0, writeByte = 0;
    Voice(0).m_buffer->GetCurrentPosition(playByte, writeByte);
    for (int step = 0; step < 200 && !Voice(0).IsFree(); ++step) {
        device_->Advance(20);
        UpdateSound();
    }
    EXPECT_TRUE(Voice(0).IsFree());
    EXPECT_EQ(Voice(0).m_buffer->GetFrequency(), 0u);
    // Freed once the fills have written silence over the whole ring: the sample is heard once, and
    // the free voice's ring, still playing, holds nothing but silence.
    device_->Advance(1600);
    const std::vector<int16_t>& played = device_->PlayedBy(0);
    const size_t start = writeByte / 2;
    ASSERT_GE(played.size(), start + 32768);
    EXPECT_EQ(std::vector<int16_t>(played.begin() + static_cast<std::ptrdiff_t>(start),
                  played.begin() + static_cast<std::ptrdiff_t>(start + 100)),
        expected);
    for (size_t i = start + 100; i < played.size(); ++i)
        ASSERT_EQ(played[i], 0) << i;
}

TEST_F(SoundEffectsTest, ALoopingSampleShorterThanTheBufferRepeatsWithoutAGap)
{
    device_->SetCapture(true);
    ASSERT_EQ(PlaySound(40, 0, 0, 1, 0, 0), 0);
    uint32_t playByte = 0, writeByte = 0;
    Voice(0).m_buffer->GetCurrentPosition(playByte, writeByte);
    for (int step = 0; step < 100; ++step) {
        device_->Advance(20);
        UpdateSound();
    }
    EXPECT_FALSE(Voice(0).IsFree());
    const std::vector<int16_t>& played = device_->PlayedBy(0);
    const size_t start = writeByte / 2;
    ASSERT_GT(played.size(), start + 40000);
    for (size_t i = start; i < start + 40000; ++i)
        ASSERT_EQ(played[i], 4000 + static_cast<int>((i - start) % 2)) << i;
}

TEST_F(SoundEffectsTest, TheBackgroundCrossFadesAndAReturningSoundFadesBackOnItsOwnVoice)
{
    SetBackgroundSound(3);
    BackgroundSoundPair bg = GetBackgroundSounds();
    ASSERT_EQ(bg.current.voice, 0);
    EXPECT_EQ(bg.current.level, -5000);
    EXPECT_TRUE(Voice(0).m_loop);
    struct Step {
        int updates;
        int32_t current;
    } fadeIn[] = { { 1, -4980 }, { 9, -4800 }, { 130, -2200 }, { 10, -2200 } };
    for (const Step& s : fadeIn) {
        for (int i = 0; i < s.updates; ++i)
            UpdateSound();
        EXPECT_EQ(GetBackgroundSounds().current.level, s.current);
        EXPECT_EQ(Voice(0).m_buffer->GetVolume(), s.current);
    }

    SetBackgroundSound(4);
    bg = GetBackgroundSounds();
    EXPECT_EQ(bg.current.id, 4);
    EXPECT_EQ(bg.current.voice, 1);
    EXPECT_EQ(bg.previous.id, 3);
    EXPECT_EQ(bg.previous.voice, 0);
    for (int i = 0; i < 50; ++i)
        UpdateSound();
    bg = GetBackgroundSounds();
    EXPECT_EQ(bg.previous.level, -2200 - 50 * 20);
    EXPECT_EQ(bg.current.level, -5000 + 50 * 20);

    // 3 again before it has faded out: it fades back in on voice 0, not restarted; 4 fades out.
    const uint32_t read = Voice(0).m_readPosition;
    SetBackgroundSound(3);
    bg = GetBackgroundSounds();
    EXPECT_EQ(bg.current.id, 3);
    EXPECT_EQ(bg.current.voice, 0);
    EXPECT_EQ(bg.previous.id, 4);
    EXPECT_EQ(Voice(0).m_readPosition, read);
    for (int i = 0; i < 40; ++i)
        UpdateSound();
    bg = GetBackgroundSounds();
    EXPECT_EQ(bg.current.level, -3200 + 40 * 20);
    EXPECT_EQ(bg.previous.level, -4000 - 40 * 20);
    // Once down at -5000 the old one is stopped and dropped.
    for (int i = 0; i < 10; ++i)
        UpdateSound();
    bg = GetBackgroundSounds();
    EXPECT_EQ(bg.previous.voice, -1);
    EXPECT_EQ(bg.previous.id, 0);
    EXPECT_FALSE(Voice(1).m_buffer->IsPlaying());
}

TEST_F(SoundEffectsTest, SoundOffAndOnFadesTheBackgroundInAgain)
{
    SetBackgroundSound(3);
    for (int i = 0; i < 200; ++i)
        UpdateSound();
    ASSERT_EQ(GetBackgroundSounds().current.level, -2200);
    SetSoundEnabled(false);
    EXPECT_FALSE(GetOptions().sound);
    EXPECT_FALSE(Voice(0).m_buffer->IsPlaying());
    EXPECT_EQ(GetBackgroundSounds().current.level, -5000);
    UpdateSound(); // nothing while off
    EXPECT_EQ(GetBackgroundSounds().current.level, -5000);
    SetSoundEnabled(true);
    EXPECT_EQ(GetBackgroundSounds().current.voice, 0);
    UpdateSound();
    EXPECT_TRUE(Voice(0).m_buffer->IsPlaying());
    EXPECT_EQ(GetBackgroundSounds().current.level, -4980);
}

TEST_F(SoundEffectsTest, VolumeChangesRescaleFromTheRequestedLevelWithoutCompounding)
{
    const int voice = PlaySound(1, 0, -1000, 1, 0, 0);
    SetSoundVolume(128);
    const int32_t half = Voice(voice).m_buffer->GetVolume();
    EXPECT_EQ(half, ComputeVoiceVolume(-1000, 128 / 255.0f));
    SetSoundVolume(128);
    SetSoundEnabled(true);
    EXPECT_EQ(Voice(voice).m_buffer->GetVolume(), half);
    SetSoundVolume(255);
    EXPECT_EQ(Voice(voice).m_buffer->GetVolume(), ComputeVoiceVolume(-1000, 1.0f));
}

TEST_F(SoundEffectsTest, ALostBufferFreesItsVoiceAndPlaysSilenceAgain)
{
    ASSERT_EQ(PlaySound(1, 0, 0, 1, 0, 0), 0);
    device_->LoseAllBuffers();
    UpdateSound();
    EXPECT_TRUE(Voice(0).IsFree());
    EXPECT_FALSE(Voice(0).m_buffer->IsLost());
    EXPECT_TRUE(Voice(0).m_buffer->IsPlaying());
    EXPECT_EQ(PlaySound(1, 0, 0, 0, 0, 0), 0);
}

TEST(SoundDeviceFailureTest, WithoutAnOutputNothingPlaysAndNothingIsShown)
{
    platform::SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
    platform::MessageBoxRecorder boxes;
    InitSound();
    CreateSoundDevice();
    EXPECT_EQ(DirectSoundObject(), nullptr);
    EXPECT_EQ(PlaySound(1, 0, 0, 0, 0, 0), -1);
    SetBackgroundSound(3);
    UpdateSound();
    SetSoundEnabled(false);
    SetSoundEnabled(true);
    ShutdownSound();
    EXPECT_TRUE(boxes.Boxes().empty());
    platform::SetSoundDeviceFactory(nullptr);

    // Voices whose buffers are refused show their box once each and are never used.
    platform::ScopedSilentSound silent;
    platform::SetSoundDeviceFactory([] {
        auto device = std::make_unique<platform::SilentSoundDevice>();
        device->SetRefuseBuffers(true);
        return std::unique_ptr<platform::SoundDevice>(std::move(device));
    });
    InitSound();
    CreateSoundDevice();
    ASSERT_EQ(boxes.Boxes().size(), 8u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Failed to create sound buffer ");
    EXPECT_EQ(boxes.Boxes()[0].caption, "DirectSound Error");
    EXPECT_EQ(PlaySound(1, 0, 0, 0, 0, 0), -1);
    UpdateSound();
    ShutdownSound();
}

} // namespace
