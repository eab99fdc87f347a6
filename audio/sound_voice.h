#pragma once
// One sound-effect voice: a 64 KB looping mono buffer that plays for the client's whole life
// and has samples streamed into it straight from the mapped sound.mul record.

#include <cstdint>
#include <memory>

#include "platform/sound_device.h"

constexpr uint32_t kVoiceBufferBytes = 65536;
constexpr int kVoiceSampleRate = 22048;
// sound.mul records start with a header the voices skip.
constexpr uint32_t kSoundHeaderBytes = 40;
constexpr uint32_t kFreeVoice = 0xFFFF;

class CSoundVoice {
public:
    // Creates the buffer (silent, playing, looping); without one the voice is never used.
    explicit CSoundVoice(platform::SoundDevice& device);
    ~CSoundVoice();
    CSoundVoice(const CSoundVoice&) = delete;
    CSoundVoice& operator=(const CSoundVoice&) = delete;

    // Starts sound `id` at the start of the buffer's free space.
    void Play(int id, int pan, int level, int loop, uint32_t frequency);
    // Copies the sample (rewinding when looping, else silence after its end) into `destination`.
    void FillBuffer(uint8_t* destination, uint32_t bytes);
    // Tops up the buffer from the write cursor to the play cursor.
    void Stream();
    // The service step: streams, and frees the voice once its sample has played out.
    void Update();

    bool IsFree() const { return m_soundId == kFreeVoice; }
    // The level (before the volume law) the voice's sound was asked for; volume changes rescale
    // from it, so repeated changes never compound.
    int32_t RequestedLevel() const { return m_requestedLevel; }
    void SetRequestedLevel(int32_t level) { m_requestedLevel = level; }

    std::unique_ptr<platform::SoundBuffer> m_buffer;
    const uint8_t* m_sampleData = nullptr;
    uint32_t m_readPosition = 0;
    uint32_t m_length = 0;
    uint32_t m_soundId = 0;
    uint32_t m_silenceWritten = 0;
    uint32_t m_writeCursor = 0;
    uint32_t m_loop = 0;
    float m_volumeFactor = 1.0f;

private:
    // Finds the sample again in the mapped file: an edit server's write maps sound.mul anew.
    bool RefreshSampleData();
    void Free();

    int32_t m_requestedLevel = 0;
};

// Shows a sound error box: the text and one blank, caption "DirectSound Error", OK only.
void ShowSoundError(const char* text);

// The volume law: level (hundredths of a decibel) as a linear part of -5000..0, scaled by the
// factor SoundVol / 255: (1 - (1 + 0.0002 L) f) x -5000, truncated toward zero.
int32_t ComputeVoiceVolume(int32_t level, float factor);
