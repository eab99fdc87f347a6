/*
 * Chooses the background music from a stack of normal, combat and override requests and plays the
 * top one, digitally if the digital player takes the track and otherwise as a MIDI file.
 * PushMusicRequest and UpdateCombatMusic edit the stack and then call Apply, which compares the
 * new top with the one last applied and either calls PlayMusic or silences both players.
 * OnMusicFinished bypasses the stack and moves a separate rotation on. The open device, volume and
 * current track are shared through g_music; InitMusic creates both players, so it has to run
 * before the rest.
 */
#include "audio/music_requests.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/exiting_flag.h"
#include "app/file_manager.h"
#include "app/hook_trace.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/report.h"
#include "app/shared_random.h"
#include "audio/digital_music.h"
#include "audio/sound_effects.h"
#include "audio/sound_lock.h"
#include "data/map.h"
#include "platform/clock.h"
#include "platform/input_messages.h"
#include "platform/message_queue.h"
#include "platform/midi_output.h"
#include "platform/path_resolve.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint16_t kNoTrack = 0xFFFF;
constexpr uint32_t kTenSecondsMs = 10000;
// Counted in calls of UpdateCombatMusic, not in milliseconds.
constexpr int kCombatCheckPeriod = 36;
constexpr int kCombatPlacesTrack = 51;
constexpr int kFirstCombatTrack = 38;
constexpr int kLastCombatTrack = 40;
constexpr int kPeaceRotationLength = 9;

// [previous kind][new kind]: whether a change of the stack's top restarts the music at once.
constexpr int kRestartTable[3][3] = { { 0, 1, 1 }, { 1, 0, 1 }, { 1, 1, 1 } };

// A midiDevice of 0 means no device is open, and a playingTrack of -1 means silence.
// savedMidiVolume is 64 bits wide so that -1 can mean "not read" beside every possible 32-bit
// volume word.
struct MusicState {
    bool on = true;
    uint8_t volume = 255;
    uint32_t midiDevice = 0;
    int16_t playingTrack = -1;
    uint32_t lastStart = 0;
    int16_t nextRotation = 0;
    int combatCountdown = 0;
    int64_t savedMidiVolume = -1;
    bool volumeApplied = false;
    std::unique_ptr<platform::MidiOutput> midi;
};

MusicState g_music;
CMusicRequestStack g_stack;

// The slots' MIDI pieces: 0 the start-up piece, 1..8 the peaceful rotation, 38..40 combat, 42
// death; the others are region and event music. 49..56 repeat 3, 19, 5, 2, 1, 41, 40 and 29;
// 57..66 are empty.
const std::array<std::string, kMusicTrackCount>& MidiTable()
{
    // Built once, on first use, and never changed, so the pointers GetMidiFileName hands out stay
    // valid while the program runs.
    static const std::array<std::string, kMusicTrackCount> table = [] {
        std::array<std::string, kMusicTrackCount> names;
        char name[16];
        for (int i = 0; i <= 48; ++i) {
            if (i == 0)
                std::snprintf(name, sizeof name, "start.mid");
            else if (i <= 8)
                std::snprintf(name, sizeof name, "peace%d.mid", i);
            else if (i >= kFirstCombatTrack && i <= kLastCombatTrack)
                std::snprintf(name, sizeof name, "combat%d.mid", i - kFirstCombatTrack + 1);
            else if (i == 42)
                std::snprintf(name, sizeof name, "death.mid");
            else
                std::snprintf(name, sizeof name, "region%02d.mid", i);
            names[static_cast<size_t>(i)] = name;
        }
        const int repeats[] = { 3, 19, 5, 2, 1, 41, 40, 29 };
        // Runs after the loop above because it copies names already filled in: slot 49 takes slot
        // 3's peace3.mid, and slot 54 takes slot 41's region41.mid.
        for (int i = 0; i < 8; ++i)
            names[static_cast<size_t>(49 + i)] = names[static_cast<size_t>(repeats[i])];
        return names;
    }();
    return table;
}

bool IsPlayingNow()
{
    if (CDigitalMusicPlayer* player = GetDigitalMusicPlayer(); player && player->IsPlaying())
        return true;
    return g_music.midi && g_music.midiDevice != 0 && g_music.midi->IsPlaying(g_music.midiDevice);
}

// Harmless when nothing is open. It leaves playingTrack alone; StopBothPlayers is the one that
// clears it.
void CloseMidiDevice()
{
    if (g_music.midi && g_music.midiDevice != 0)
        g_music.midi->Close(g_music.midiDevice);
    g_music.midiDevice = 0;
}

void FadeOutDigital()
{
    if (CDigitalMusicPlayer* player = GetDigitalMusicPlayer())
        player->StopAll();
}

void StopBothPlayers()
{
    FadeOutDigital();
    CloseMidiDevice();
    // Without this, PlayMusic would take a request for the track just stopped as already playing
    // and start nothing.
    g_music.playingTrack = -1;
}

// The music volume goes to the MIDI output (both halves of its volume word) and the digital player.
void ApplyMusicVolume()
{
    const int volume = g_music.volume;
    uint32_t word = 0;
    // The value read is discarded; the call only tests whether the output has a volume to set. A
    // volume of 255 gives a half of 0xFF00 and the word 0xFF00FF00.
    if (g_music.midi && g_music.midi->GetVolume(word)) {
        const uint32_t half = static_cast<uint32_t>(volume) * 256;
        g_music.midi->SetVolume(half | (half << 16));
    }
    if (CDigitalMusicPlayer* player = GetDigitalMusicPlayer())
        player->SetVolume(volume);
}

void TakeMusicVolumeSetting() { g_music.volume = static_cast<uint8_t>(GetOptions().musicVol & 0xFF); }

// The places with their own combat piece: facet 4, and two stretches of facet 3.
bool InCombatPlace(const CPlayerMobile& player)
{
    const int facet = GetCurrentFacet();
    if (facet == 4)
        return true;
    if (facet != 3)
        return false;
    const int x = player.m_x, y = player.m_y;
    // Lower bounds are inclusive and upper bounds exclusive. The two rectangles overlap for x 263
    // to 279 and y 623 to 711.
    return (x >= 0 && x < 280 && y >= 0 && y < 712) || (x >= 263 && x < 460 && y >= 623 && y < 1176);
}

bool InWarMode(const CPlayerMobile& player) { return player.m_warMode != 0; }

} // namespace

// ---- The request stack --------------------------------------------------------------------------

CMusicRequestStack& GetMusicRequestStack() { return g_stack; }

// The result points into m_requests, so use it before the next Remove, which shifts the elements.
CMusicRequestStack::Request* CMusicRequestStack::Find(int kind)
{
    for (Request& request : m_requests)
        if (request.kind == kind)
            return &request;
    return nullptr;
}

// Drops every request of the kind. The sound doesn't change until Apply runs.
void CMusicRequestStack::Remove(int kind)
{
    m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(),
                         [kind](const Request& request) { return request.kind == kind; }),
        m_requests.end());
}

void CMusicRequestStack::Apply()
{
    const Request* top = Top();
    if (!top) {
        m_currentKind = kNormal;
        m_currentTrack = -1;
        StopBothPlayers();
        return;
    }
    // The same track under another kind plays on without a break; only the kind is noted, for the
    // next lookup in kRestartTable.
    if (top->track == m_currentTrack) {
        m_currentKind = top->kind;
        return;
    }
    if (top->track == -1)
        StopBothPlayers();
    else
        PlayMusic(top->track, 1, kRestartTable[m_currentKind][top->kind]);
    // Updated only now because the lookup above needs the old kind as its row. The new top is
    // recorded whatever PlayMusic returned.
    m_currentKind = top->kind;
    m_currentTrack = top->track;
}

// Status 0 sets the normal track, status 1 sets or clears the override, and other values are
// ignored.
void PushMusicRequest(int track, int status)
{
    // Narrowing to 16 bits makes 65535 and -1 the same request for silence.
    const int16_t wanted = static_cast<int16_t>(track);
    CMusicRequestStack& stack = g_stack;
    if (status == 0) {
        if (CMusicRequestStack::Request* normal = stack.Find(CMusicRequestStack::kNormal))
            normal->track = wanted;
        else
            stack.Append(CMusicRequestStack::kNormal, wanted);
        stack.Apply();
        return;
    }
    if (status != 1)
        return;
    // Silence with status 1 first takes away an override, which uncovers the request beneath it.
    // Only when there is no override does it silence the normal track.
    if (wanted == -1) {
        if (stack.Find(CMusicRequestStack::kOverride))
            stack.Remove(CMusicRequestStack::kOverride);
        else if (CMusicRequestStack::Request* normal = stack.Find(CMusicRequestStack::kNormal))
            normal->track = -1;
        else
            stack.Append(CMusicRequestStack::kNormal, -1);
        stack.Apply();
        return;
    }
    // The -1 for an empty stack can't match below, since a wanted -1 has already returned.
    const int16_t topTrack = stack.Top() ? stack.Top()->track : -1;
    if (wanted == topTrack) {
        // The same piece again: silence first, so it starts over from its beginning.
        stack.Remove(CMusicRequestStack::kOverride);
        // Applying a silent override sets m_currentTrack to -1, so the Apply at the end sees a
        // changed track instead of returning early.
        stack.Append(CMusicRequestStack::kOverride, -1);
        stack.Apply();
    }
    stack.Remove(CMusicRequestStack::kOverride);
    stack.Append(CMusicRequestStack::kOverride, wanted);
    stack.Apply();
}

// ---- Playing ------------------------------------------------------------------------------------

const char* GetMidiFileName(int track)
{
    if (track < 0 || track >= kMusicTrackCount)
        return "";
    return MidiTable()[static_cast<size_t>(track)].c_str();
}

// The install folder is tried before the client data folder, so its copy wins. An empty result
// means no regular file was found; the error code keeps file system failures from throwing.
std::string BuildMidiPath(std::string_view name)
{
    const std::string relative = "music/" + std::string(name);
    std::error_code ignored;
    const char* install = FileManager::GetInstallDir();
    if (auto path = platform::ResolveInstallPath(install && *install ? install : ".", relative);
        path && std::filesystem::is_regular_file(*path, ignored))
        return path->string();
    // Without a client data folder a missing piece is simply not found.
    if (const char* data = FileManager::GetClientDataDir(); data && *data) {
        if (auto path = platform::ResolveInstallPath(data, relative);
            path && std::filesystem::is_regular_file(*path, ignored))
            return path->string();
    }
    return {};
}

// Returns 1 when the piece started, and also when music is off, so that callers don't take that
// for a failure. Otherwise it returns 0, including when a device is open and replaceOpen is 0.
int PlayMidiFile(const char* name, int replaceOpen)
{
    if (!g_music.on)
        return 1;
    if (!name || !*name)
        return 0;
    if (g_music.midiDevice != 0) {
        if (!replaceOpen)
            return 0;
        CloseMidiDevice();
    }
    if (!g_music.midi)
        return 0;
    const std::string path = BuildMidiPath(name);
    if (path.empty()) {
        ReportError("Music: music/%s is not installed", name);
        return 0;
    }
    std::string error;
    g_music.midiDevice = g_music.midi->Open(path, error);
    // Asked for before the device is checked, so a problem is reported even if Open succeeded.
    if (const std::string problem = g_music.midi->TakeProblem(); !problem.empty())
        ReportError("Music: %s", problem.c_str());
    if (g_music.midiDevice == 0) {
        ReportError("Music: %s", error.c_str());
        return 0;
    }
    // The end of the piece reaches the window procedure as a completion notice naming the piece.
    const platform::WindowId window = GetMainWindow().Id();
    // The callback holds its own copy of the window id and only posts a message, so it never
    // touches g_music itself.
    const bool started = g_music.midi->Play(g_music.midiDevice, [window](uint32_t device) {
        platform::MainMessageQueue().Post(
            { window, platform::MM_MCINOTIFY, kMusicNotifySuccessful, static_cast<intptr_t>(device) });
    });
    if (!started) {
        ReportError("Music: %s could not be played", path.c_str());
        CloseMidiDevice();
        return 0;
    }
    return 1;
}

int PlayMusic(int track, int replaceOpen, int force)
{
    if (IsExiting())
        return 0;
    const uint32_t now = platform::GetTickCount32();
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
    // Within ten seconds an unforced change is dropped, yet still reported as 1.
    if (IsPlayingNow() && !force && now - g_music.lastStart < kTenSecondsMs)
        return 1;
    // -1 becomes 0xFFFF, which is kNoTrack; other negatives, such as -2 (65534), fail the range
    // check.
    const uint16_t number = static_cast<uint16_t>(track);
    if (number != kNoTrack && number >= kMusicTrackCount)
        return 0;
    int wanted = number == kNoTrack ? -1 : number;
    // This holds even with force set: restarting the same track needs playingTrack cleared first.
    if (!g_music.on || wanted == g_music.playingTrack)
        return 1;

    LockSound();
    // Both players stop before either starts, so digital and MIDI music don't overlap. This also
    // closes the MIDI device, so replaceOpen can't make PlayMidiFile refuse below.
    StopBothPlayers();
    if (wanted == -1) {
        UnlockSound();
        return 1;
    }
    int result = 0;
    CDigitalMusicPlayer* player = GetDigitalMusicPlayer();
    if (player && player->PlayTrack(wanted)) {
        TakeMusicVolumeSetting();
        ApplyMusicVolume();
        result = 1;
    } else {
        // Track 0 without an override becomes one of slots 0 to 8 by the clock: second 1000 leaves
        // 1, hence peace1.mid. The substitute, not 0, is what playingTrack records.
        if (wanted == 0 && !g_stack.TopIsOverride())
            wanted = static_cast<int>(platform::GetCalendarSeconds() % kPeaceRotationLength);
        result = PlayMidiFile(GetMidiFileName(wanted), replaceOpen);
    }
    UnlockSound();
    if (result == 0)
        return 0;
    // Covers a first piece that came from MIDI, since only the digital branch above has set the
    // volume by then.
    if (!g_music.volumeApplied) {
        TakeMusicVolumeSetting();
        ApplyMusicVolume();
        g_music.volumeApplied = true;
    }
    g_music.playingTrack = static_cast<int16_t>(wanted);
    g_music.lastStart = now;
    return result;
}

void StopMusic() { StopBothPlayers(); }

// ---- Start-up, shut-down and the per-tick steps -------------------------------------------------

void InitMusic()
{
    const ConfigOptions& options = GetOptions();
    g_music.volume = static_cast<uint8_t>(options.musicVol & 0xFF);
    g_music.on = options.music;
    g_music.playingTrack = -1;
    g_music.midiDevice = 0;
    g_music.nextRotation = 0;
    g_music.lastStart = 0;
    g_music.savedMidiVolume = -1;
    g_music.volumeApplied = false;
    g_music.combatCountdown = 0;
    g_stack = {};
    SeedSharedRandom(static_cast<uint32_t>(platform::GetCalendarSeconds()));

    g_music.midi = platform::CreateMidiOutput(DirectSoundObject());
    // Read before anything here sets the volume, so that ShutdownMusic can put the earlier level
    // back.
    if (uint32_t word = 0; g_music.midi && g_music.midi->GetVolume(word))
        g_music.savedMidiVolume = word;
    CreateDigitalMusicPlayer(DirectSoundObject());
    // The player starts at volume 0; without the setting applied first the start-up track would fade
    // in 25 dB too quiet and jump to its level once steady.
    if (CDigitalMusicPlayer* player = GetDigitalMusicPlayer())
        player->SetVolume(g_music.volume);
    if (g_music.on)
        PlayMusic(0, 1, 0);
}

void ShutdownMusic()
{
    DestroyDigitalMusicPlayer();
    // The device is closed and the volume restored while the MIDI output still exists; the reset
    // comes last.
    CloseMidiDevice();
    if (g_music.midi && g_music.savedMidiVolume >= 0)
        g_music.midi->SetVolume(static_cast<uint32_t>(g_music.savedMidiVolume));
    g_music.midi.reset();
}

void UpdateMusicFade()
{
    TraceHook("UpdateMusicFade");
    if (CDigitalMusicPlayer* player = GetDigitalMusicPlayer())
        player->ReapThread();
    // Comes before the volume step, so a piece started here gets its volume in the same call.
    UpdateCombatMusic();
    ApplyMusicVolume();
}

void UpdateCombatMusic()
{
    // At 0 the check runs and the counter restarts at 35, so the next 35 calls return here and the
    // 36th checks again.
    if (g_music.combatCountdown-- > 0)
        return;
    g_music.combatCountdown = kCombatCheckPeriod - 1;
    if (!g_music.on)
        return;

    CMusicRequestStack& stack = g_stack;
    // An override whose piece has ended, or never started, is dropped here, and the music beneath
    // it returns.
    if (!IsPlayingNow() && stack.TopIsOverride()) {
        stack.Remove(CMusicRequestStack::kOverride);
        stack.Apply();
    }
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    // Only leaving war mode ends a combat request. Switching the combat music option off or
    // changing place doesn't affect one already on the stack.
    if (stack.Find(CMusicRequestStack::kCombat)) {
        if (!InWarMode(*player)) {
            stack.Remove(CMusicRequestStack::kCombat);
            stack.Apply();
        }
        return;
    }
    if (!InWarMode(*player) || !GetOptions().combatMusic)
        return;
    // Outside those places a remainder of 0, 1 or 2 picks track 38, 39 or 40.
    const int track = InCombatPlace(*player) ? kCombatPlacesTrack : kFirstCombatTrack + NextSharedRandom() % 3;
    stack.Append(CMusicRequestStack::kCombat, static_cast<int16_t>(track));
    stack.Apply();
}

bool IsMusicNotificationCurrent(uintptr_t wParam, intptr_t lParam)
{
    // Comparing the device rejects a notice still queued for a piece closed since, and the test
    // for 0 rejects any notice while no device is open.
    return wParam == kMusicNotifySuccessful && g_music.midiDevice != 0
        && lParam == static_cast<intptr_t>(g_music.midiDevice);
}

void OnMusicFinished()
{
    TraceHook("OnMusicFinished");
    // UpdateCombatMusic removes the finished override at its next check.
    if (g_stack.TopIsOverride())
        return;
    if (PlayMusic(g_music.nextRotation, 0, 0) == 0)
        return;
    // In peace 8 steps to 9 and wraps to 0, and a leftover 39 also gives 0; in war mode 40 steps
    // to 41 and wraps to 38. Without a player the rotation runs through all the slots.
    int next = g_music.nextRotation + 1;
    if (const CPlayerMobile* player = GetPlayer()) {
        if (InWarMode(*player) && GetOptions().combatMusic) {
            if (next > kLastCombatTrack)
                next = kFirstCombatTrack;
        } else if (next >= kPeaceRotationLength) {
            next = 0;
        }
    } else if (next >= kMusicTrackCount) {
        next = 0;
    }
    g_music.nextRotation = static_cast<int16_t>(next);
}

void SetMusicVolume(int volume)
{
    // Only the low eight bits count, so 300 becomes 44. The options are left alone, and PlayMusic
    // reloads the volume from them when a digital track starts.
    g_music.volume = static_cast<uint8_t>(volume & 0xFF);
    ApplyMusicVolume();
}

void SetMusicEnabled(bool on)
{
    GetOptions().music = on;
    g_music.on = on;
    // Switching on starts nothing by itself; the next request or combat check does.
    if (on)
        return;
    CloseMidiDevice();
    // The tracks fade out; the music thread ends once they have gone.
    if (CDigitalMusicPlayer* player = GetDigitalMusicPlayer())
        player->StopAllAndIdle();
}

MusicStateView GetMusicState()
{
    return { g_music.on, g_music.volume, g_music.midiDevice, g_music.playingTrack, g_music.nextRotation,
        g_music.volumeApplied };
}
