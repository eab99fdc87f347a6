#pragma once
// The least of audio and music that the main window and the frame tick call before the audio part
// is built: voice servicing, the music fade step, the end-of-track notice and the two switches.
// The audio part replaces this file with the same names.

#include <vector>

// Services every voice (after each window message, each network pump and in the world tick).
void UpdateSound();
// One music fade step per world tick.
void UpdateMusicFade();
// The music player's track ended: start the next one.
void OnMusicFinished();
// Store the Music and Sound settings.
void SetMusicEnabled(bool on);
void SetSoundEnabled(bool on);
// Applies the SoundVol setting to the voices.
void ApplySoundVolume(int volume);

// Sound effects (least form): recorded until the voices exist.
struct SoundPosition {
    int x = 0;
    int y = 0;
    int z = 0;
};
// Plays a sound unpositioned.
void PlaySound(int soundId, int a, int b, int c, int d, int e);
// Plays a sound at a world position relative to the player.
void PlaySoundAt(int soundId, SoundPosition position, float volumeScale, int a, int b, int c);
// Plays a sound unpositioned while sound is on.
void PlaySoundIfEnabled(int soundId, int a, int b);
struct PlayedSound {
    int soundId = 0;
    bool positioned = false;
    SoundPosition position;
};
std::vector<PlayedSound>& PlayedSoundsForTest();
