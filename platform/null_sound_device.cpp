/*
 * Mixes sound without hardware: frames are produced when a caller advances the device, and the
 * samples can be kept for inspection. Advance turns milliseconds into frames, and AdvanceFrames
 * mixes them in steps of at most one period. With capture_ on, the mix gathers in output_, while
 * CaptureOf supplies one vector per buffer index. The newest instance is published through
 * g_liveSilent.
 */
#include <atomic>

#include "platform/sound_device.h"

namespace platform {

namespace {
    std::atomic<SilentSoundDevice*> g_liveSilent { nullptr };
}

SilentSoundDevice::SilentSoundDevice()
    : SoundDevice(kRate, kPeriod)
{
    g_liveSilent.store(this);
}

SilentSoundDevice::~SilentSoundDevice()
{
    SilentSoundDevice* self = this;
    // Clears the pointer only if it still names this device, so destroying an older one leaves a
    // newer one registered.
    g_liveSilent.compare_exchange_strong(self, nullptr);
}

SilentSoundDevice* GetLiveSilentSoundDevice() { return g_liveSilent.load(); }

void SilentSoundDevice::Advance(uint32_t ms)
{
    // Widened to 64 bits before multiplying so long spans do not overflow; a part frame is
    // dropped.
    AdvanceFrames(static_cast<int>(static_cast<uint64_t>(ms) * kRate / 1000));
}

void SilentSoundDevice::AdvanceFrames(int frames)
{
    std::vector<int16_t> out;
    while (frames > 0) {
        const int step = frames < kPeriod ? frames : kPeriod;
        out.assign(static_cast<size_t>(step) * 2, 0);
        Mix(out.data(), step);
        if (capture_)
            output_.insert(output_.end(), out.begin(), out.end());
        frames -= step;
    }
}

const std::vector<int16_t>& SilentSoundDevice::PlayedBy(int index)
{
    if (index >= static_cast<int>(played_.size()))
        played_.resize(static_cast<size_t>(index) + 1);
    return played_[static_cast<size_t>(index)];
}

void SilentSoundDevice::ClearCapture()
{
    output_.clear();
    for (auto& played : played_)
        played.clear();
}

void SilentSoundDevice::LoseAllBuffers()
{
    ForEachBuffer([](SoundBuffer& buffer) { MarkLost(buffer); });
}

bool SilentSoundDevice::RefuseBuffer()
{
    if (refuse_)
        return true;
    // Counts accepted buffers only; a refused one leaves the total alone.
    ++created_;
    return false;
}

std::vector<int16_t>* SilentSoundDevice::CaptureOf(int bufferIndex)
{
    if (!capture_)
        return nullptr;
    if (bufferIndex >= static_cast<int>(played_.size()))
        played_.resize(static_cast<size_t>(bufferIndex) + 1);
    return &played_[static_cast<size_t>(bufferIndex)];
}

// ---- The test factory ------------------------------------------------------------------------------

ScopedSilentSound::ScopedSilentSound()
{
    SetSoundDeviceFactory([] { return std::make_unique<SilentSoundDevice>(); });
}

ScopedSilentSound::~ScopedSilentSound() { SetSoundDeviceFactory(nullptr); }

} // namespace platform
