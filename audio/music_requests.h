#pragma once
// Music requests: which track plays (region, override, combat and death music, the start-up
// track and the rotation after a MIDI piece ends), the MIDI player, and the Music and MusicVol
// settings. A track plays from the digital player when its configuration lists it, else as MIDI.
// Everything here runs on the main thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kMusicTrackCount = 67;
// The MIDI completion notice's wParam, as the window procedure receives it.
constexpr uintptr_t kMusicNotifySuccessful = 1;

class CMusicRequestStack {
public:
    enum Kind : int { kNormal = 0, kCombat = 1, kOverride = 2 };
    struct Request {
        int kind;
        int16_t track; // -1 silence
    };

    // Plays what the top asks for.
    void Apply();
    const Request* Top() const { return m_requests.empty() ? nullptr : &m_requests.back(); }
    Request* Find(int kind);
    void Remove(int kind);
    void Append(int kind, int16_t track) { m_requests.push_back({ kind, track }); }
    bool TopIsOverride() const { return Top() && Top()->kind == kOverride; }

    std::vector<Request> m_requests; // oldest first; at most one of each kind
    int m_currentKind = kNormal;
    int16_t m_currentTrack = -1;
};
CMusicRequestStack& GetMusicRequestStack();

// Start-up, after the sound device: the settings, the MIDI player, the digital player and the
// start-up track.
void InitMusic();
// Exit: the digital player, the MIDI piece, the saved MIDI volume.
void ShutdownMusic();
// Plays track 0..66 (-1 stops): 1 when done or ignored by its rules, 0 when it failed.
// replaceOpen lets a MIDI piece replace an open one; force overrides the ten-second rule.
int PlayMusic(int track, int replaceOpen, int force);
void StopMusic();
// A server request: status 0 normal, 1 override; other statuses are ignored.
void PushMusicRequest(int track, int status);
// Once per world tick: combat music, then the music volume.
void UpdateMusicFade();
void UpdateCombatMusic();
// A MIDI piece has ended: the rotation moves on.
void OnMusicFinished();
// True for a completion notice of the MIDI piece still open (a notice of a piece closed or
// replaced since is stale).
bool IsMusicNotificationCurrent(uintptr_t wParam, intptr_t lParam);
void SetMusicVolume(int volume);
void SetMusicEnabled(bool on);

// The MIDI file of a track slot ("" for an empty slot or a number out of range).
const char* GetMidiFileName(int track);
// The full path of music\<name> under the install folder, else the client data folder; "" when
// neither holds it.
std::string BuildMidiPath(std::string_view name);
int PlayMidiFile(const char* name, int replaceOpen);

// Read access for tests.
struct MusicStateView {
    bool on;
    int volume;
    uint32_t midiDevice;
    int16_t playingTrack;
    int16_t nextRotation;
    bool volumeApplied;
};
MusicStateView GetMusicState();
