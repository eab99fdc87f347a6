#pragma once
// Sound effects: the sound device, eight streaming voices, PlaySound and PlaySoundAt with their
// rules, the looping background sound with its cross-fade, and the Sound and SoundVol settings.
// Everything here runs on the main thread.

#include <cstdint>

#include "platform/sound_device.h"

class CSoundVoice;

constexpr int kSoundVoiceCount = 8;
constexpr int kHighestSoundId = 1487;

// A map position for PlaySoundAt (z is not used).
struct SoundPosition {
    int x = 0;
    int y = 0;
    int z = 0;
};

// The sound state at start-up: the settings copied, the slots and the background pair empty.
void InitSound();
// Opens the device and its eight voices; sound stays unavailable when there is no output.
void CreateSoundDevice();
// Releases the voices, then the device.
void ShutdownSound();
// The device (the movie player streams its own sound into it); null before CreateSoundDevice or
// without output.
platform::SoundDevice* DirectSoundObject();

// Plays a sound: pan -10000..10000, level in hundredths of a decibel before the volume law, loop
// nonzero to loop, pitchPercent n > 0 to vary the pitch by up to n-1 percent, allowDuplicate
// nonzero to start a second copy of a sound that plays. The voice 0..7, or -1 when nothing started.
int PlaySound(int id, int pan, int level, int loop, int pitchPercent, int allowDuplicate);
// The same, placed at a map position relative to the player (scale multiplies the distance
// attenuation).
int PlaySoundAt(int id, const SoundPosition& position, float scale, int loop, int pitchPercent, int allowDuplicate);
// PlaySound(id, pan, level, 0, 0, 0) while the Sound setting is on.
void PlaySoundIfEnabled(int id, int pan, int level);
// Changes the looping background sound (0 and 0xFFFF: none); the old one fades out.
void SetBackgroundSound(uint16_t id);
// The service step: every voice, then one fade step of the background pair.
void UpdateSound();
void SetSoundVolume(int volume);
void SetSoundEnabled(bool on);

// Read access for tests and the benchmark.
struct BackgroundSound {
    uint16_t id = 0;
    int voice = -1;
    int32_t level = -10000;
};
struct BackgroundSoundPair {
    BackgroundSound current;
    BackgroundSound previous;
};
BackgroundSoundPair GetBackgroundSounds();
CSoundVoice* GetSoundVoice(int index);
bool IsSoundEnabled();
int GetSoundVolume();
