#pragma once
// The digital music player: plays the MP3 files that MUSIC\DIGITAL\CONFIG.TXT lists for a track
// number, each on its own buffer, streamed on a music thread of its own, and cross-fades changes
// over two seconds. The request logic lives in music_requests.h; this only plays what it starts.
//
// Threads: the main thread starts, stops and sets the volume; the music thread serves the tracks
// every 15 ms. The player's lock guards the playing set and the current track.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/music_track.h"
#include "platform/locks.h"
#include "platform/worker_thread.h"

// Track number to the file entries listed for it, in file order.
using MusicTrackTable = std::map<int, std::vector<std::string>>;

// Reads CONFIG.TXT's text into the table.
void ParseMusicConfig(std::string_view text, MusicTrackTable& table);

class CDigitalMusicPlayer {
public:
    // Reads the configuration; the music thread is started by StartThread.
    explicit CDigitalMusicPlayer(platform::SoundDevice* device);
    ~CDigitalMusicPlayer();
    CDigitalMusicPlayer(const CDigitalMusicPlayer&) = delete;
    CDigitalMusicPlayer& operator=(const CDigitalMusicPlayer&) = delete;

    bool StartThread();
    // Stops the thread (a bounded wait) and joins it.
    void StopThread();
    bool IsThreadRunning() const;
    // Music switched off: every track fades out and the thread ends once the last one has gone.
    void StopAllAndIdle();
    // Joins a thread that has ended by itself; cheap when there is none.
    void ReapThread();
    // Waits up to `ms` for the thread to end (it ends by itself after StopAllAndIdle); true when it has.
    bool WaitForThreadEnd(uint32_t ms) { return m_thread.Wait(ms); }

    // A random file of the track's list started; null when the track is not listed or the file
    // cannot be started (the caller then plays MIDI).
    CMusicTrack* PlayTrack(int track);
    CMusicTrack* StartTrackFile(std::string_view entry);
    void StopAll();
    // True when some track is not fading out.
    bool IsPlaying();
    void SetVolume(int volume);
    // One service pass (the music thread's, or a test's).
    void ServiceTracks();
    void LoadConfig();

    // Test access.
    void SetTableForTest(MusicTrackTable table) { m_table = std::move(table); }
    const MusicTrackTable& Table() const { return m_table; }
    // Adds a track with a source of the test's; returns it.
    CMusicTrack* StartTrackWithSource(std::unique_ptr<CAudioSource> source);
    size_t TrackCount();
    std::vector<int32_t> TrackLevelsForTest();
    CMusicTrack* CurrentTrack();

private:
    CMusicTrack* NewTrack();
    CMusicTrack* Insert(std::unique_ptr<CMusicTrack> track);
    // The music thread's body: a service pass every 15 ms until it is stopped or, idle, ends itself.
    void MusicThreadProc(const platform::StopToken& stop);

    platform::SoundDevice* m_device;
    platform::WorkerThread m_thread;
    platform::CriticalSection m_lock;
    // Guarded by m_lock: the thread is to end once no track is left, and it has.
    bool m_idleStop = false;
    bool m_idleExited = false;
    CMusicTrack* m_current = nullptr;
    int m_volume = 0;
    std::vector<std::unique_ptr<CMusicTrack>> m_tracks;
    MusicTrackTable m_table;
    std::string m_folder;
};

// The player instance: created with the sound device (false without one or without a thread),
// destroyed at shut-down.
bool CreateDigitalMusicPlayer(platform::SoundDevice* device);
void DestroyDigitalMusicPlayer();
CDigitalMusicPlayer* GetDigitalMusicPlayer();
