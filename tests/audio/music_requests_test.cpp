#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/report.h"
#include "audio/digital_music.h"
#include "audio/music_requests.h"
#include "audio/sound_effects.h"
#include "platform/clock.h"
#include "platform/input_messages.h"
#include "platform/message_queue.h"
#include "platform/midi_output.h"
#include "platform/shared_library.h"
#include "platform/sound_device.h"
#include "testkit/datakit/music_writer.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"

namespace fs = std::filesystem;

namespace {

// An install folder with every MIDI slot, and MP3 files for tracks 5 and 7.
class MusicRequestsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new datakit::TempInstallFolder();
        datakit::WriteMidiSlots(*folder_);
        datakit::WriteDigitalMusic(*folder_, "5 five.mp3\n7 seven.mp3\n");
        for (const char* name : { "five.mp3", "seven.mp3" })
            fs::copy_file(std::string(VH_MPEG_FIXTURES) + "/l3_44k_joint_128.mp3",
                folder_->PathOf(std::string("MUSIC/DIGITAL/") + name));
        std::ofstream(folder_->PathOf("music/region44.mid")) << "RIFF....";
    }
    static void TearDownTestSuite() { delete folder_; }

    void SetUp() override
    {
        SetReportEcho(false);
        ShutdownFileManager();
        FileManager::SetCommandLine({ "vhclient", "-r", folder_->Path() });
        InitFileManager();
        ConfigOptions& options = GetOptions();
        options.music = true;
        options.sound = true;
        options.musicVol = 255;
        options.combatMusic = true;
        clock_.SetTicks(100000);
        clock_.SetCalendarSeconds(4); // the start-up piece is slot 4
        platform::MainMessageQueue().Clear();
        InitSound();
        CreateSoundDevice();
        InitMusic();
        midi_ = silentMidi_.Output();
        ASSERT_TRUE(midi_);
    }
    void TearDown() override
    {
        ShutdownMusic();
        ShutdownSound();
        platform::MainMessageQueue().Clear();
        ShutdownFileManager();
    }

    int16_t Playing() const { return GetMusicState().playingTrack; }
    bool DigitalPlaying() const { return GetDigitalMusicPlayer()->IsPlaying(); }
    std::string LastOpened()
    {
        std::string opened;
        for (const std::string& request : midi_->TakeRequests())
            if (request.starts_with("open "))
                opened = fs::path(request.substr(5)).filename().string();
        return opened;
    }
    void Wait(uint32_t ms) { clock_.Advance(ms); }
    // Plays `ms` of sound, then hands the window procedure's completion notices to the music.
    void Listen(uint32_t ms)
    {
        silentSound_.Device()->Advance(ms);
        clock_.Advance(ms);
        clock_.SetCalendarSeconds(4); // slot 0 keeps standing for slot 4
        platform::WindowMessage message;
        while (platform::MainMessageQueue().Take(message))
            if (message.id == platform::MM_MCINOTIFY && IsMusicNotificationCurrent(message.wParam, message.lParam))
                OnMusicFinished();
    }

    static datakit::TempInstallFolder* folder_;
    worldkit::WorldEnvironment env_;
    platform::ScopedSilentSound silentSound_;
    platform::ScopedSilentMidi silentMidi_;
    platform::FakeClock clock_;
    platform::ScopedFakeClock useClock_ { clock_ };
    platform::SilentMidiOutput* midi_ = nullptr;
};

datakit::TempInstallFolder* MusicRequestsTest::folder_ = nullptr;

TEST_F(MusicRequestsTest, StartUpPlaysAPeacefulPieceChosenByTheTimeOfDay)
{
    EXPECT_EQ(Playing(), 4);
    EXPECT_EQ(LastOpened(), "peace4.mid");
    EXPECT_TRUE(GetMusicState().volumeApplied);
}

TEST_F(MusicRequestsTest, ADigitalStartUpTrackFadesInFromTheMusicVolume)
{
    ShutdownMusic();
    datakit::WriteDigitalMusic(*folder_, "0 five.mp3\n5 five.mp3\n7 seven.mp3\n");
    InitMusic();
    datakit::WriteDigitalMusic(*folder_, "5 five.mp3\n7 seven.mp3\n");
    CDigitalMusicPlayer* player = GetDigitalMusicPlayer();
    ASSERT_TRUE(player->IsPlaying());
    EXPECT_EQ(Playing(), 0);
    player->ServiceTracks();
    // From 10 dB below the volume of 255 (-10), not from the player's initial volume of 0.
    EXPECT_EQ(player->TrackLevelsForTest(), std::vector<int32_t> { -1010 });
}

TEST_F(MusicRequestsTest, RequestsWithinTenSecondsWaitUnlessTheKindChanges)
{
    Wait(10000);
    PushMusicRequest(5, 0);
    EXPECT_EQ(Playing(), 5);
    EXPECT_TRUE(DigitalPlaying());
    // A second normal request 5 s later is recorded, but the first piece keeps playing.
    Wait(5000);
    PushMusicRequest(7, 0);
    EXPECT_EQ(Playing(), 5);
    EXPECT_EQ(GetMusicRequestStack().m_currentTrack, 7);
    // After 10 s a third track switches at once (here a MIDI piece; the MP3 fades out).
    Wait(5001);
    PushMusicRequest(9, 0);
    EXPECT_EQ(Playing(), 9);
    EXPECT_EQ(LastOpened(), "region09.mid");
    EXPECT_FALSE(DigitalPlaying());

    // An override is a change of kind: forced at once.
    Wait(100);
    PushMusicRequest(7, 1);
    EXPECT_EQ(Playing(), 7);
    // 0x1FFF: the override goes and what lies below plays again, forced.
    Wait(100);
    PushMusicRequest(-1, 1);
    EXPECT_EQ(Playing(), 9);
    EXPECT_EQ(GetMusicRequestStack().m_currentKind, CMusicRequestStack::kNormal);
    // Status 2 is ignored.
    PushMusicRequest(5, 2);
    EXPECT_EQ(Playing(), 9);
    EXPECT_EQ(GetMusicRequestStack().m_requests.size(), 1u);
}

TEST_F(MusicRequestsTest, TheSameOverrideAgainStartsThePieceFromItsBeginning)
{
    PushMusicRequest(5, 1);
    CMusicTrack* first = GetDigitalMusicPlayer()->CurrentTrack();
    ASSERT_TRUE(first);
    Wait(3000);
    PushMusicRequest(5, 1); // 0x1005 while override 5 is on top
    CMusicTrack* again = GetDigitalMusicPlayer()->CurrentTrack();
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_EQ(Playing(), 5);
    EXPECT_EQ(GetDigitalMusicPlayer()->TrackCount(), 2u); // the old one fades out
}

TEST_F(MusicRequestsTest, TrackZeroIsTheStartUpSlotOnlyForAnOverride)
{
    Wait(10000);
    clock_.SetCalendarSeconds(9 * 100 + 2);
    PushMusicRequest(0, 0);
    EXPECT_EQ(LastOpened(), "peace2.mid");
    EXPECT_EQ(Playing(), 2);
    Wait(100);
    PushMusicRequest(0, 1);
    EXPECT_EQ(LastOpened(), "start.mid");
    EXPECT_EQ(Playing(), 0);
}

TEST_F(MusicRequestsTest, TracksThatCannotPlayStopTheMusicAndSaySo)
{
    Wait(10000);
    struct Case {
        int track;
        int result;
        const char* report;
    } cases[] = {
        { 60, 0, nullptr }, // an empty slot
        { 67, 0, nullptr }, // out of range
        { 44, 0, "not a MIDI file" },
        { 6, 1, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        const std::string before = GetLastReportText();
        EXPECT_EQ(PlayMusic(c.track, 1, 1), c.result);
        if (c.report) {
            EXPECT_NE(GetLastReportText().find(c.report), std::string::npos) << GetLastReportText();
        } else if (c.result == 0) {
            EXPECT_EQ(GetLastReportText(), before);
        }
    }
    EXPECT_EQ(Playing(), 6);
    fs::rename(folder_->PathOf("music/peace3.mid"), folder_->PathOf("music/peace3.bak"));
    EXPECT_EQ(PlayMusic(3, 1, 1), 0);
    EXPECT_NE(GetLastReportText().find("music/peace3.mid is not installed"), std::string::npos);
    EXPECT_EQ(Playing(), -1);
    fs::rename(folder_->PathOf("music/peace3.bak"), folder_->PathOf("music/peace3.mid"));
}

TEST_F(MusicRequestsTest, TheEndOfAPieceMovesTheRotationOnAndWrapsAfterEight)
{
    CPlayerMobile player(0x1000, 400, 0);
    Wait(10000);
    // The rotation counter stands at 0: slot 0 is a random peaceful one (calendar 4), then 1, 2, ...
    const std::vector<int16_t> expected = { 4, 1, 2 };
    midi_->TakeRequests();
    for (int16_t track : expected) {
        const uint32_t device = GetMusicState().midiDevice;
        // Play on until the piece ends; its notice starts the next.
        for (int i = 0; i < 200 && GetMusicState().midiDevice == device; ++i)
            Listen(500);
        EXPECT_EQ(Playing(), track);
    }
    EXPECT_EQ(GetMusicState().nextRotation, 3);

    // A stale notice (of a piece already closed) moves nothing.
    EXPECT_FALSE(IsMusicNotificationCurrent(kMusicNotifySuccessful, GetMusicState().midiDevice + 100));
    EXPECT_FALSE(IsMusicNotificationCurrent(2, GetMusicState().midiDevice));

    // In war mode with combat music the counter runs on to 40 and then cycles 38..40.
    player.m_warMode = 1;
    struct Turn {
        int16_t counter, next;
        bool war;
    } turns[] = { { 8, 0, false }, { 40, 38, true }, { 38, 0, false } };
    for (const Turn& t : turns) {
        player.m_warMode = t.war;
        Wait(10001);
        PlayMusic(-1, 1, 1);
        // The counter is only reachable through the rotation itself: let it run to the value.
        while (GetMusicState().nextRotation != t.counter) {
            OnMusicFinished();
            Wait(10001);
            PlayMusic(-1, 1, 1);
        }
        OnMusicFinished();
        EXPECT_EQ(Playing(), t.counter);
        EXPECT_EQ(GetMusicState().nextRotation, t.next);
    }
}

TEST_F(MusicRequestsTest, CombatMusicComesWithWarModeAndGivesWayInPeace)
{
    CPlayerMobile player(0x1000, 400, 0);
    player.m_x = 1000;
    player.m_y = 1000;
    Wait(10000);
    PushMusicRequest(5, 0);
    Wait(1000);
    UpdateCombatMusic(); // the first call checks at once
    EXPECT_EQ(GetMusicRequestStack().m_requests.size(), 1u);
    player.m_warMode = 1;
    for (int i = 0; i < 35; ++i)
        UpdateCombatMusic();
    EXPECT_EQ(Playing(), 5); // checked only every 36th call
    UpdateCombatMusic();
    // Forced although the peaceful piece started a second ago.
    EXPECT_GE(Playing(), 38);
    EXPECT_LE(Playing(), 40);
    EXPECT_EQ(GetMusicRequestStack().m_currentKind, CMusicRequestStack::kCombat);

    player.m_warMode = 0;
    for (int i = 0; i < 36; ++i)
        UpdateCombatMusic();
    EXPECT_EQ(Playing(), 5);
    EXPECT_EQ(GetMusicRequestStack().m_requests.size(), 1u);
}

TEST_F(MusicRequestsTest, MusicVolumeGoesToBothPlayersAndMusicOffStopsThem)
{
    midi_->TakeRequests();
    SetMusicVolume(128);
    const std::vector<std::string> requests = midi_->TakeRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), "volume 80008000");

    Wait(10000);
    PushMusicRequest(5, 0);
    ASSERT_TRUE(DigitalPlaying());
    SetMusicEnabled(false);
    EXPECT_FALSE(GetOptions().music);
    EXPECT_FALSE(DigitalPlaying());
    EXPECT_EQ(GetMusicState().midiDevice, 0u);
    // Nothing starts while music is off; the playing track is left as it was.
    Wait(10000);
    EXPECT_EQ(PlayMusic(7, 1, 0), 1);
    EXPECT_EQ(Playing(), 5);
    SetMusicEnabled(true);
    EXPECT_EQ(PlayMusic(7, 1, 0), 1);
    EXPECT_EQ(Playing(), 7);
    EXPECT_TRUE(DigitalPlaying());
}

TEST_F(MusicRequestsTest, WithoutTheSynthesisersLibraryPiecesKeepTheirTimeInSilenceAfterOneLine)
{
    // The build's own sequencer, its library missing as though it were not installed.
    ShutdownMusic();
    platform::SetMidiOutputFactory(platform::CreateBuildMidiOutput);
    const platform::ScopedMissingLibrary missing("libfluidsynth");
    std::vector<std::string> lines;
    SetReportLineObserver([&](const char*, const char* text) { lines.emplace_back(text); });
    InitMusic();
    EXPECT_EQ(Playing(), 4);
    ASSERT_EQ(lines.size(), 1u);
    // Named by its versioned name, the one a player's machine has without the development package.
    EXPECT_TRUE(std::regex_search(lines[0], std::regex("libfluidsynth\\.so\\.[0-9]"))) << lines[0];

    // The piece ends in its time and the rotation moves on, without another line.
    const uint32_t device = GetMusicState().midiDevice;
    ASSERT_NE(device, 0u);
    for (int i = 0; i < 200 && GetMusicState().midiDevice == device; ++i)
        Listen(500);
    SetReportLineObserver(nullptr);
    EXPECT_NE(GetMusicState().midiDevice, device);
    EXPECT_NE(GetMusicState().midiDevice, 0u);
    EXPECT_EQ(GetMusicState().nextRotation, 1);
    EXPECT_EQ(lines.size(), 1u);
}

} // namespace
