/*
 * Records sound effects in one process-wide list instead of playing them, and passes the voice,
 * fade, track-end and volume calls to the hook trace. The two switches write straight into the
 * options, where PlaySoundIfEnabled reads the sound setting on its next call.
 */
#include "audio/audio_stand_in.h"

#include <string>

#include "app/hook_trace.h"
#include "app/options.h"

void UpdateSound() { TraceHook("UpdateSound"); }
void UpdateMusicFade() { TraceHook("UpdateMusicFade"); }
void OnMusicFinished() { TraceHook("OnMusicFinished"); }
void SetMusicEnabled(bool on) { GetOptions().music = on; }
void SetSoundEnabled(bool on) { GetOptions().sound = on; }
void ApplySoundVolume(int volume) { TraceHook("ApplySoundVolume " + std::to_string(volume)); }

namespace {
std::vector<PlayedSound> g_played;
} // namespace

void PlaySound(int soundId, int, int, int, int, int) { g_played.push_back({ soundId, false, {} }); }

void PlaySoundIfEnabled(int soundId, int a, int b)
{
    if (GetOptions().sound)
        PlaySound(soundId, a, b, 0, 0, 0);
}

void PlaySoundAt(int soundId, SoundPosition position, float, int, int, int)
{
    // The volume scale and the three integers are dropped.
    g_played.push_back({ soundId, true, position });
}

std::vector<PlayedSound>& PlayedSoundsForTest() { return g_played; }
