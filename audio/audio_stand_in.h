#pragma once
// The least of audio and music that the main window and the frame tick call before the audio part
// is built: voice servicing, the music fade step, the end-of-track notice and the two switches.
// The audio part replaces this file with the same names.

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
