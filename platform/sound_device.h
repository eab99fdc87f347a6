#pragma once
// The sound device: looping 16-bit PCM ring buffers that play at their own rate, level, pan and
// pitch, mixed in software into one stereo output. Owners stream into a buffer by cursors: the
// play cursor is where the mixer reads next, the write cursor lies a little ahead of it, and the
// bytes from the write cursor round to the play cursor are free to be written.
//
// Units: levels in hundredths of a decibel (0 unattenuated, -10000 silent), pan -10000 (left)
// to 10000 (right) as the attenuation of the other side, frequency in samples per second with
// 0 meaning the buffer's own rate.
//
// The product plays through SDL's audio output; tests install the SilentSoundDevice, which mixes
// only when told to advance and records what every buffer played.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/zeroed_array.h"

namespace platform {

struct SoundFormat {
    int channels = 1; // 1 or 2
    int samplesPerSecond = 22050;
    int BlockAlign() const { return channels * 2; }
};

constexpr int32_t kSoundLevelSilent = -10000;
constexpr int32_t kSoundPanLimit = 10000;

class SoundDevice;

// Where a locked range lies: one part, or two when the range wraps round the end.
struct LockedSoundRange {
    uint8_t* part1 = nullptr;
    uint32_t bytes1 = 0;
    uint8_t* part2 = nullptr;
    uint32_t bytes2 = 0;
};

// One buffer. Owned by its creator; it leaves the mixer when destroyed. Every member may be
// called from any thread, but one buffer has one writer at a time.
class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    uint32_t Size() const { return size_; }
    const SoundFormat& Format() const { return format_; }

    // Both cursors in bytes, block-aligned.
    void GetCurrentPosition(uint32_t& play, uint32_t& write) const;
    // A range to write: `bytes` from `offset` (wrapping). Only what Unlock commits reaches the
    // ring; false when the range is larger than the buffer.
    bool Lock(uint32_t offset, uint32_t bytes, LockedSoundRange& range);
    // Commits the first `written1` bytes of part 1 and `written2` of part 2.
    void Unlock(const LockedSoundRange& range, uint32_t written1, uint32_t written2);

    bool Play(bool looping);
    void Stop();
    bool IsPlaying() const;
    // Lost buffers exist only where a test loses them; restoring keeps the contents.
    bool IsLost() const;
    bool Restore();

    bool SetVolume(int32_t level);
    int32_t GetVolume() const;
    bool SetPan(int32_t pan);
    int32_t GetPan() const;
    bool SetFrequency(uint32_t frequency);
    uint32_t GetFrequency() const;

private:
    friend class SoundDevice;
    SoundBuffer(SoundDevice* device, const SoundFormat& format, uint32_t size, int index);

    // Mixer side (device lock held).
    void MixInto(float* stereo, int frames, int outputRate, std::vector<int16_t>* capture);
    uint32_t PlayByte() const;
    uint32_t Margin() const;
    // The device's lock, or a lock of its own once the device is gone.
    std::mutex& Guard() const;

    SoundDevice* device_;
    const SoundFormat format_;
    const uint32_t size_;
    const uint32_t frames_;
    const int index_;
    // Guarded by the device's lock. The ring and the staging area start as untouched zero pages
    // (silence): a voice that never plays never costs their memory.
    ZeroedArray<uint8_t> ring_;
    uint64_t position_ = 0; // frames, 32.32 fixed point
    bool playing_ = false;
    bool looping_ = false;
    bool lost_ = false;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    uint32_t frequency_ = 0;
    mutable std::mutex orphanLock_;
    // Written by the owner only, between Lock and Unlock.
    ZeroedArray<uint8_t> staging_;
    // Owner side: no range has been locked since the buffer was made, so both the ring and the
    // staging area still hold the silence they were made with.
    bool neverLocked_ = true;
    friend void ZeroSoundBuffer(SoundBuffer& buffer);
};

// Writes silence over the whole of a buffer. A new buffer is silent already and is left as it is.
void ZeroSoundBuffer(SoundBuffer& buffer);

// A source mixed after the buffers (the MIDI synthesiser): adds `frames` stereo frames, at the
// device's output rate, to `stereo` (interleaved left, right, full scale 1.0). Runs on the
// mixing thread, outside the device lock.
using SoundStreamSource = std::function<void(float* stereo, int frames)>;

class SoundDevice {
public:
    virtual ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // A new silent buffer, stopped; null when `bytes` is not a positive multiple of the block
    // size or the device refuses it.
    std::unique_ptr<SoundBuffer> CreateBuffer(const SoundFormat& format, uint32_t bytes);
    // The primary buffer's state. Playing it makes sure the output runs; stopping it stops no
    // sound of its own (buffers that still play go on, as the music does while effects are off).
    bool PlayPrimary();
    bool StopPrimary();
    bool IsPrimaryPlaying() const;

    // One stream source at a time; an empty function removes it. Returns once the mixer no
    // longer runs the previous one.
    void SetStreamSource(SoundStreamSource source);

    int OutputRate() const { return outputRate_; }
    // Frames the mixer reads ahead in one step; the write cursor keeps this far (plus a little)
    // ahead of the play cursor.
    int PeriodFrames() const { return periodFrames_; }

protected:
    SoundDevice(int outputRate, int periodFrames);
    // Mixes `frames` frames of stereo 16-bit output and advances every playing buffer.
    void Mix(int16_t* out, int frames);
    // Starts the output when it is not running yet (backends start it when they open).
    virtual bool StartOutput() = 0;
    // Test double hooks.
    virtual bool RefuseBuffer() { return false; }
    virtual std::vector<int16_t>* CaptureOf(int /*bufferIndex*/) { return nullptr; }
    // Marks a buffer lost (stopped until restored); for the test double.
    static void MarkLost(SoundBuffer& buffer);
    // Calls f on every live buffer under the device lock.
    void ForEachBuffer(const std::function<void(SoundBuffer&)>& f);

private:
    friend class SoundBuffer;
    void Remove(SoundBuffer* buffer);

    const int outputRate_;
    const int periodFrames_;
    mutable std::mutex lock_;
    std::vector<SoundBuffer*> buffers_;
    int createdCount_ = 0;
    bool primaryPlaying_ = false;
    std::vector<float> mixScratch_;
    // The stream source; the mixing thread holds sourceLock_ while it runs it.
    std::mutex sourceLock_;
    SoundStreamSource source_;
};

// The device the client plays through: the installed factory's (tests), else SDL's default
// output. Null when no output can be opened.
std::unique_ptr<SoundDevice> OpenSoundDevice();
using SoundDeviceFactory = std::function<std::unique_ptr<SoundDevice>()>;
// Installs a factory for tests; empty restores the default.
void SetSoundDeviceFactory(SoundDeviceFactory factory);

// The silent test double: mixes only in Advance, and keeps what it mixed.
class SilentSoundDevice final : public SoundDevice {
public:
    static constexpr int kRate = 44100;
    static constexpr int kPeriod = 441; // 10 ms
    SilentSoundDevice();
    ~SilentSoundDevice() override;

    // Mixes `ms` milliseconds of output, in steps of one period.
    void Advance(uint32_t ms);
    void AdvanceFrames(int frames);
    // Every frame mixed so far, interleaved stereo, when capturing.
    const std::vector<int16_t>& Output() const { return output_; }
    // The source samples the mixer read from the buffer created `index`-th (0 first), before
    // level and pan, when capturing; interleaved when the buffer is stereo.
    const std::vector<int16_t>& PlayedBy(int index);
    void SetCapture(bool on) { capture_ = on; }
    void ClearCapture();
    // Later buffer creations fail while set.
    void SetRefuseBuffers(bool on) { refuse_ = on; }
    // Marks every buffer lost, as a device taken away from the program would.
    void LoseAllBuffers();
    int BuffersCreated() const { return created_; }

protected:
    bool StartOutput() override { return true; }
    bool RefuseBuffer() override;
    std::vector<int16_t>* CaptureOf(int bufferIndex) override;

private:
    bool capture_ = false;
    bool refuse_ = false;
    int created_ = 0;
    std::vector<int16_t> output_;
    std::vector<std::vector<int16_t>> played_;
};

// The SilentSoundDevice made last that still exists, or null.
SilentSoundDevice* GetLiveSilentSoundDevice();

// Installs a factory that hands out SilentSoundDevices for the life of a scope.
class ScopedSilentSound {
public:
    ScopedSilentSound();
    ~ScopedSilentSound();
    ScopedSilentSound(const ScopedSilentSound&) = delete;
    ScopedSilentSound& operator=(const ScopedSilentSound&) = delete;
    // The device the client opened through it, or null.
    SilentSoundDevice* Device() const { return GetLiveSilentSoundDevice(); }
};

} // namespace platform
