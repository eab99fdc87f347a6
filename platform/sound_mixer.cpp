/*
 * Mixes PCM ring buffers of differing rates into one stereo 16-bit stream. A writer fills a
 * staging area through Lock, and Unlock copies it into the ring; Mix then has each buffer resample
 * its ring into a float scratch block, lets the stream source add to it, and converts the sum to
 * 16 bits. Buffer state is guarded by the device's lock, which Mix holds while it reads the rings,
 * and the stream source has a separate lock.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sound_device.h"

namespace platform {

namespace {
    constexpr uint32_t kMinFrequency = 100;
    constexpr uint32_t kMaxFrequency = 200000;

    // Hundredths of a decibel to a linear factor; the bottom of the range is silence.
    float LevelToGain(int32_t level)
    {
        if (level <= kSoundLevelSilent)
            return 0.0f;
        // Dividing by 2000 turns hundredths of a decibel into an amplitude exponent: -2000 (20 dB
        // down) gives 0.1, and 0 gives 1.
        return std::pow(10.0f, static_cast<float>(level) / 2000.0f);
    }
}

// ---- SoundBuffer ----------------------------------------------------------------------------------

SoundBuffer::SoundBuffer(SoundDevice* device, const SoundFormat& format, uint32_t size, int index)
    : device_(device)
    , format_(format)
    , size_(size)
    , frames_(size / static_cast<uint32_t>(format.BlockAlign()))
    , index_(index)
    , ring_(size)
    , staging_(size)
{
}

SoundBuffer::~SoundBuffer()
{
    if (device_)
        device_->Remove(this);
}

std::mutex& SoundBuffer::Guard() const { return device_ ? device_->lock_ : orphanLock_; }

uint32_t SoundBuffer::PlayByte() const
{
    // The upper 32 bits of the position are whole frames, so frame 100 of a stereo buffer is byte
    // 400. The caller holds the lock.
    return static_cast<uint32_t>(position_ >> 32) * static_cast<uint32_t>(format_.BlockAlign());
}

uint32_t SoundBuffer::Margin() const
{
    // The mixer reads one period ahead (plus the sample it interpolates towards); a quarter period
    // more keeps a writer clear of it when the output rate and the buffer's rate do not divide.
    const int period = device_ ? device_->PeriodFrames() : 0;
    const int outputRate = device_ ? device_->OutputRate() : format_.samplesPerSecond;
    const uint64_t rate = frequency_ ? frequency_ : static_cast<uint32_t>(format_.samplesPerSecond);
    // Scales the lead to the buffer's rate, rounding up: a period of 441 at 44100 gives 441 + 110
    // + 2 = 553 output frames, or 277 frames of a 22050 buffer. The cap at half the buffer keeps
    // the write cursor from lapping the play cursor in short buffers.
    const uint64_t lead = (static_cast<uint64_t>(period + period / 4 + 2) * rate + outputRate - 1) / outputRate;
    const uint64_t bytes = std::min<uint64_t>(lead * format_.BlockAlign(), size_ / 2);
    return static_cast<uint32_t>(bytes - bytes % format_.BlockAlign());
}

void SoundBuffer::GetCurrentPosition(uint32_t& play, uint32_t& write) const
{
    std::lock_guard<std::mutex> guard(Guard());
    play = PlayByte();
    write = (play + Margin()) % size_;
}

// Hands out staging memory, so the mixer goes on reading the old ring until Unlock. In a 1200-byte
// buffer, 500 bytes from offset 1000 become 200 at the end and 300 at the start. The staging area
// may hold older data, so the writer must fill whatever it commits.
bool SoundBuffer::Lock(uint32_t offset, uint32_t bytes, LockedSoundRange& range)
{
    range = {};
    if (bytes > size_ || offset >= size_)
        return false;
    neverLocked_ = false;
    range.part1 = staging_.data() + offset;
    range.bytes1 = std::min(bytes, size_ - offset);
    if (bytes > range.bytes1) {
        range.part2 = staging_.data();
        range.bytes2 = bytes - range.bytes1;
    }
    return true;
}

void SoundBuffer::Unlock(const LockedSoundRange& range, uint32_t written1, uint32_t written2)
{
    written1 = std::min(written1, range.bytes1);
    written2 = std::min(written2, range.bytes2);
    std::lock_guard<std::mutex> guard(Guard());
    if (range.part1 && written1) {
        // The ring offset is recovered from the pointer, so the range must come from this buffer's
        // own Lock. Part 2 needs no offset because it starts at the front.
        const size_t offset = static_cast<size_t>(range.part1 - staging_.data());
        std::memcpy(ring_.data() + offset, range.part1, written1);
    }
    if (range.part2 && written2)
        std::memcpy(ring_.data(), range.part2, written2);
}

bool SoundBuffer::Play(bool looping)
{
    std::lock_guard<std::mutex> guard(Guard());
    if (lost_)
        return false;
    // The position is left alone, so a stopped buffer resumes where Stop left it, and a playing
    // one only changes its looping.
    playing_ = true;
    looping_ = looping;
    return true;
}

void SoundBuffer::Stop()
{
    std::lock_guard<std::mutex> guard(Guard());
    playing_ = false;
}

bool SoundBuffer::IsPlaying() const
{
    std::lock_guard<std::mutex> guard(Guard());
    return playing_;
}

bool SoundBuffer::IsLost() const
{
    std::lock_guard<std::mutex> guard(Guard());
    return lost_;
}

bool SoundBuffer::Restore()
{
    std::lock_guard<std::mutex> guard(Guard());
    // The buffer stays stopped; the owner must call Play again.
    lost_ = false;
    return true;
}

bool SoundBuffer::SetVolume(int32_t level)
{
    // Levels out of range are refused rather than clamped, and the old one stays.
    if (level > 0 || level < kSoundLevelSilent)
        return false;
    std::lock_guard<std::mutex> guard(Guard());
    volume_ = level;
    return true;
}

int32_t SoundBuffer::GetVolume() const
{
    std::lock_guard<std::mutex> guard(Guard());
    return volume_;
}

bool SoundBuffer::SetPan(int32_t pan)
{
    if (pan > kSoundPanLimit || pan < -kSoundPanLimit)
        return false;
    std::lock_guard<std::mutex> guard(Guard());
    pan_ = pan;
    return true;
}

int32_t SoundBuffer::GetPan() const
{
    std::lock_guard<std::mutex> guard(Guard());
    return pan_;
}

bool SoundBuffer::SetFrequency(uint32_t frequency)
{
    if (frequency != 0 && (frequency < kMinFrequency || frequency > kMaxFrequency))
        return false;
    std::lock_guard<std::mutex> guard(Guard());
    // Margin uses this rate as well, so a change also moves the write cursor.
    frequency_ = frequency;
    return true;
}

uint32_t SoundBuffer::GetFrequency() const
{
    std::lock_guard<std::mutex> guard(Guard());
    return frequency_;
}

void ZeroSoundBuffer(SoundBuffer& buffer)
{
    // Writing zeros over a buffer that is zero throughout touched all of its memory (each voice's,
    // as it is made at start-up).
    if (buffer.neverLocked_)
        return;
    LockedSoundRange range;
    if (!buffer.Lock(0, buffer.Size(), range))
        return;
    std::memset(range.part1, 0, range.bytes1);
    // Locking the whole buffer from offset 0 never wraps, so there is no second part to commit.
    buffer.Unlock(range, range.bytes1, 0);
}

void SoundBuffer::MixInto(float* stereo, int frames, int outputRate, std::vector<int16_t>* capture)
{
    if (!playing_ || lost_ || frames_ == 0)
        return;
    const uint64_t rate = frequency_ ? frequency_ : static_cast<uint32_t>(format_.samplesPerSecond);
    // Source frames per output frame in 32.32 fixed point: 22050 into 44100 gives a step of one
    // half, 0x80000000.
    const uint64_t step = (rate << 32) / static_cast<uint64_t>(outputRate);
    const uint64_t end = static_cast<uint64_t>(frames_) << 32;

    const float gain = LevelToGain(volume_);
    // Pan only weakens the opposite side: pan 1000 leaves the right at full gain and lowers the
    // left by 10 dB, to about 0.316.
    const float left = gain * (pan_ > 0 ? LevelToGain(-pan_) : 1.0f);
    const float right = gain * (pan_ < 0 ? LevelToGain(pan_) : 1.0f);
    // A silent buffer skips the sample arithmetic but still advances, so its cursors and its end
    // stay on time.
    const bool audible = left > 0.0f || right > 0.0f;
    const int16_t* samples = reinterpret_cast<const int16_t*>(ring_.data());
    const bool isStereo = format_.channels == 2;
    constexpr float kScale = 1.0f / 32768.0f;

    for (int i = 0; i < frames; ++i) {
        const uint32_t index = static_cast<uint32_t>(position_ >> 32);
        if (audible) {
            // The last frame blends towards the first when looping; a single pass holds the last
            // frame, so the start does not leak into its end.
            const uint32_t next = index + 1 < frames_ ? index + 1 : (looping_ ? 0 : index);
            const float t = static_cast<float>(static_cast<uint32_t>(position_)) * (1.0f / 4294967296.0f);
            if (isStereo) {
                const float l0 = samples[2 * index], l1 = samples[2 * next];
                const float r0 = samples[2 * index + 1], r1 = samples[2 * next + 1];
                stereo[2 * i] += (l0 + (l1 - l0) * t) * kScale * left;
                stereo[2 * i + 1] += (r0 + (r1 - r0) * t) * kScale * right;
            } else {
                const float s0 = samples[index], s1 = samples[next];
                const float v = (s0 + (s1 - s0) * t) * kScale;
                stereo[2 * i] += v * left;
                stereo[2 * i + 1] += v * right;
            }
        }
        position_ += step;
        // Every source frame the position leaves behind counts as played.
        if (capture) {
            // A step can cross no frame or several: moving from 7.0 to 9.5 records frames 7 and 8.
            // The position has not been wrapped yet, hence the modulo below.
            const uint64_t crossed = (position_ >> 32) - index;
            for (uint64_t k = 0; k < crossed; ++k) {
                const uint32_t at = static_cast<uint32_t>((index + k) % frames_);
                capture->push_back(samples[at * format_.channels]);
                if (isStereo)
                    capture->push_back(samples[at * 2 + 1]);
            }
        }
        if (position_ >= end) {
            if (!looping_) {
                playing_ = false;
                // Rewound so that the next Play starts from the beginning; the rest of this block
                // gets nothing from the buffer.
                position_ = 0;
                return;
            }
            // Keeps the fraction across the loop: in 100 frames, 100.5 becomes 0.5. The remainder
            // also copes with a step longer than a very short buffer.
            position_ %= end;
        }
    }
}

// ---- SoundDevice ----------------------------------------------------------------------------------

SoundDevice::SoundDevice(int outputRate, int periodFrames)
    : outputRate_(outputRate)
    , periodFrames_(periodFrames)
{
}

// The derived part is already destroyed here, so a backend must stop calling Mix in its own
// destructor.
SoundDevice::~SoundDevice()
{
    std::lock_guard<std::mutex> guard(lock_);
    // Buffers that outlive the device no longer reach it.
    for (SoundBuffer* buffer : buffers_)
        buffer->device_ = nullptr;
    buffers_.clear();
}

std::unique_ptr<SoundBuffer> SoundDevice::CreateBuffer(const SoundFormat& format, uint32_t bytes)
{
    if ((format.channels != 1 && format.channels != 2) || format.samplesPerSecond <= 0 || bytes == 0
        || bytes % static_cast<uint32_t>(format.BlockAlign()) != 0 || RefuseBuffer())
        return nullptr;
    std::lock_guard<std::mutex> guard(lock_);
    // The caller owns the buffer and the device keeps only a plain pointer, which the buffer's
    // destructor takes back through Remove.
    std::unique_ptr<SoundBuffer> buffer(new SoundBuffer(this, format, bytes, createdCount_++));
    buffers_.push_back(buffer.get());
    return buffer;
}

void SoundDevice::Remove(SoundBuffer* buffer)
{
    // Waits for a mix in progress, so the mixer cannot touch a buffer once its destructor gets
    // past this call.
    std::lock_guard<std::mutex> guard(lock_);
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

bool SoundDevice::PlayPrimary()
{
    // Runs before lock_ is taken, so an override may use methods that take it.
    if (!StartOutput())
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    primaryPlaying_ = true;
    return true;
}

bool SoundDevice::StopPrimary()
{
    std::lock_guard<std::mutex> guard(lock_);
    primaryPlaying_ = false;
    return true;
}

bool SoundDevice::IsPrimaryPlaying() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return primaryPlaying_;
}

void SoundDevice::SetStreamSource(SoundStreamSource source)
{
    std::lock_guard<std::mutex> guard(sourceLock_);
    source_ = std::move(source);
}

// Takes no lock itself; the caller must hold the device's, as inside ForEachBuffer.
void SoundDevice::MarkLost(SoundBuffer& buffer)
{
    buffer.lost_ = true;
    buffer.playing_ = false;
}

// The lock is not recursive, so f must not create or destroy buffers or call their locking
// methods.
void SoundDevice::ForEachBuffer(const std::function<void(SoundBuffer&)>& f)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (SoundBuffer* buffer : buffers_)
        f(*buffer);
}

void SoundDevice::Mix(int16_t* out, int frames)
{
    if (frames <= 0)
        return;
    // Cleared for each block because the buffers and the source add to what is there. The scratch
    // block has no lock, so only one thread may mix at a time.
    mixScratch_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (SoundBuffer* buffer : buffers_)
            buffer->MixInto(mixScratch_.data(), frames, outputRate_, CaptureOf(buffer->index_));
    }
    {
        // Taken after lock_ is released, so a slow source does not block calls on buffers. The
        // source must not call SetStreamSource, which would wait for this lock.
        std::lock_guard<std::mutex> guard(sourceLock_);
        if (source_)
            source_(mixScratch_.data(), frames);
    }
    for (size_t i = 0; i < mixScratch_.size(); ++i) {
        // Limits the sum before narrowing, which would otherwise wrap loud peaks: two sounds at
        // 0.75 add up to 49152 and come out as 32767.
        const float v = std::clamp(mixScratch_[i] * 32768.0f, -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
}

} // namespace platform
