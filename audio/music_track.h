#pragma once
// One playing digital music track: its own looping stereo buffer fed from an MP3 file, with the
// fades in and out. Tracks are created on the main thread and served on the music thread under
// the digital player's lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/mpeg_audio_decoder.h"
#include "platform/sound_device.h"

constexpr uint32_t kTrackBufferBytes = 131072;
constexpr int kTrackSampleRate = 44100;

// A source of 16-bit stereo PCM.
class CAudioSource {
public:
    virtual ~CAudioSource() = default;
    virtual bool Open(const std::string& path) = 0;
    // Bytes written (whole stereo frames), 0 at the end of the data, negative on error.
    virtual int Read(uint8_t* buffer, int bytes) = 0;
    virtual void Rewind() = 0;

    int m_sampleRate = -1;
    bool m_loop = false;
};

// An MP3 file, mapped and decoded as it is read. A one-channel file is widened to stereo.
class CMp3FileSource final : public CAudioSource {
public:
    CMp3FileSource();
    ~CMp3FileSource() override;
    bool Open(const std::string& path) override;
    int Read(uint8_t* buffer, int bytes) override;
    void Rewind() override;
    void Close();
    // setting 0: the loop flag.
    void SetLoop(int setting, bool value);
    // Opens on bytes already in memory (not copied; they must outlive the source).
    bool OpenMemory(const uint8_t* data, size_t size);

private:
    int m_file = -1;
    void* m_view = nullptr;
    size_t m_viewSize = 0;
    std::unique_ptr<CMpegAudioDecoder> m_decoder;
    size_t m_inputSize = 0;
    size_t m_inputOffset = 0;
    std::vector<uint8_t> m_mono;
    bool m_oneChannel = false;
};

// Where the decoder's input starts: after any ID3v2 tags, at the first byte 0xFF that begins a run
// of four frames of one version, layer, sampling rate and channel count, each beginning where the
// one before ends (a run of two or three counts when it ends exactly at the end of the data).
// SIZE_MAX when none is found in the file's first megabyte.
size_t FindFirstMpegFrame(const uint8_t* data, size_t size);

class CMusicTrack {
public:
    enum State : int { kSteady = 0, kFadingIn = 1, kFadingOut = 2 };

    // Creates the buffer (silent, playing, looping); Ok() is false when it could not be made.
    explicit CMusicTrack(platform::SoundDevice& device);
    ~CMusicTrack();
    CMusicTrack(const CMusicTrack&) = delete;
    CMusicTrack& operator=(const CMusicTrack&) = delete;
    bool Ok() const { return m_buffer != nullptr; }

    // Opens a CONFIG.TXT entry "name[,option]" under `folder` (the digital music folder); false with
    // the reason in `error`.
    bool Open(const std::string& folder, std::string_view entry, std::string& error);
    // Takes a source that is already open (tests).
    void SetSource(std::unique_ptr<CAudioSource> source);
    // Tops up the buffer and sets the fade level; true when the track has ended and must be removed.
    bool Update(uint32_t now);
    // Starts the fade out at `now`.
    void FadeOut(uint32_t now);

    int m_state = kSteady;
    int64_t m_writePosition = -1;
    std::unique_ptr<platform::SoundBuffer> m_buffer;
    int64_t m_stateTime = -1;
    std::unique_ptr<CAudioSource> m_source;
    int32_t m_volume = 0;
    // Bytes of silence written after a non-looping source ended; the track goes once the whole
    // buffer holds silence, so its last second is heard.
    uint32_t m_silenceWritten = 0;
    bool m_ended = false;

private:
    // Fills one part; false when the source ended or failed.
    bool FillPart(uint8_t* part, uint32_t bytes, uint32_t& filled);
};
