#include "platform/movie_sound.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

namespace {
    constexpr uint32_t kBlock = 4; // one 16-bit stereo frame
    // Frames asked of the source at a time; the buffer's parts are filled in such steps.
    constexpr int kChunkFrames = 4096;
}

// What the feeding thread and the owner share. The thread holds a share of it, so a thread that
// outlives its owner never meets freed state.
struct MovieSound::Feed {
    std::mutex lock;
    // Guarded by lock.
    std::unique_ptr<SoundBuffer> buffer;
    std::unique_ptr<MovieSoundSource> source;
    uint32_t writePosition = 0;
    bool sourceEnded = false;
    uint32_t silenceWritten = 0;
    uint64_t framesWritten = 0;
    bool finished = false;
    std::vector<int16_t> chunk;

    // Fills one part of the buffer: the sound while it lasts, silence after it.
    void Fill(uint8_t* part, uint32_t bytes)
    {
        uint32_t done = 0;
        while (done < bytes) {
            if (sourceEnded) {
                std::memset(part + done, 0, bytes - done);
                silenceWritten += bytes - done;
                return;
            }
            const int want = static_cast<int>(std::min<uint32_t>((bytes - done) / kBlock, kChunkFrames));
            chunk.resize(static_cast<size_t>(want) * 2);
            const int got = std::clamp(source->Read(chunk.data(), want), 0, want);
            std::memcpy(part + done, chunk.data(), static_cast<size_t>(got) * kBlock);
            done += static_cast<uint32_t>(got) * kBlock;
            framesWritten += static_cast<uint64_t>(got);
            if (got < want)
                sourceEnded = true;
        }
    }

    void FillRange(uint32_t offset, uint32_t bytes)
    {
        LockedSoundRange range;
        if (!buffer->Lock(offset, bytes, range))
            return;
        Fill(range.part1, range.bytes1);
        if (range.part2)
            Fill(range.part2, range.bytes2);
        buffer->Unlock(range, range.bytes1, range.bytes2);
    }

    bool Service()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!buffer || finished)
            return false;
        uint32_t play = 0, write = 0;
        buffer->GetCurrentPosition(play, write);
        // Everything from where the last write ended round to the play cursor has been played.
        const uint32_t size = buffer->Size();
        const uint32_t bytes = play >= writePosition ? play - writePosition : play + size - writePosition;
        if (bytes > 0) {
            FillRange(writePosition, bytes);
            writePosition = play;
        }
        // Once silence fills the whole buffer, the last sample of the sound has been heard.
        if (sourceEnded && silenceWritten >= size) {
            buffer->Stop();
            finished = true;
            return false;
        }
        return true;
    }
};

MovieSound::MovieSound(SoundDevice& device, std::unique_ptr<MovieSoundSource> source)
    : feed_(std::make_shared<Feed>())
{
    feed_->source = std::move(source);
    if (!feed_->source)
        return;
    feed_->buffer = device.CreateBuffer({ 2, device.OutputRate() }, kBufferBytes);
    if (!feed_->buffer)
        return;
    // The whole buffer holds the start of the sound before the first frame is shown, so the first
    // sample is heard with it.
    std::lock_guard<std::mutex> guard(feed_->lock);
    feed_->FillRange(0, kBufferBytes);
}

MovieSound::~MovieSound()
{
    thread_.StopAndWait();
    std::lock_guard<std::mutex> guard(feed_->lock);
    if (feed_->buffer)
        feed_->buffer->Stop();
    feed_->buffer.reset();
    feed_->source.reset();
}

bool MovieSound::Ok() const { return feed_->buffer != nullptr; }

void MovieSound::Start()
{
    if (started_ || !Ok())
        return;
    started_ = true;
    std::shared_ptr<Feed> feed = feed_;
    const bool running = thread_.Start([feed](const StopToken& stop) {
        while (!stop.WaitForStop(kServiceMs))
            if (!feed->Service())
                return;
    });
    // Unfed, the buffer would loop its first stretch of sound: without a thread the movie is silent.
    if (running)
        feed_->buffer->Play(true);
}

bool MovieSound::Service() { return feed_->Service(); }

uint64_t MovieSound::FramesWritten() const
{
    std::lock_guard<std::mutex> guard(feed_->lock);
    return feed_->framesWritten;
}

bool MovieSound::IsPlaying() const
{
    std::lock_guard<std::mutex> guard(feed_->lock);
    return feed_->buffer && feed_->buffer->IsPlaying();
}

SoundFormat MovieSound::Format() const
{
    std::lock_guard<std::mutex> guard(feed_->lock);
    return feed_->buffer ? feed_->buffer->Format() : SoundFormat {};
}

} // namespace platform
