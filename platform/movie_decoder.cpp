#include "platform/movie_decoder.h"

#include <algorithm>
#include <utility>

namespace platform {

uint32_t MovieDecoder::FrameCount() const
{
    if (countKnown_)
        return index_ + 1;
    return std::max(countHint_, index_ + 2);
}

bool MovieDecoder::Prime()
{
    nextReady_ = DecodeNext(next555_, next565_);
    return nextReady_;
}

bool MovieDecoder::FrameDue(uint32_t now) const
{
    if (!hasCurrent_)
        return nextReady_;
    if (!nextReady_)
        return false;
    // The due time of frame n is n frame periods after the first; 64-bit so long movies never wrap.
    const uint64_t due = (static_cast<uint64_t>(index_) + 1) * 1000000 / framesPerSecondTimes1000_;
    return static_cast<uint32_t>(now - start_) >= due;
}

void MovieDecoder::OpenSound(SoundDevice* device, const std::string& path)
{
    if (!device)
        return;
    std::unique_ptr<MovieSoundSource> source = OpenMovieSoundTrack(path, device->OutputRate(), soundProblem_);
    if (!source)
        return;
    sound_ = std::make_unique<MovieSound>(*device, std::move(source));
    if (!sound_->Ok()) {
        sound_.reset();
        soundProblem_ = "the sound device has no buffer for it";
    }
}

void MovieDecoder::Advance(uint32_t now)
{
    std::swap(current555_, next555_);
    std::swap(current565_, next565_);
    if (hasCurrent_) {
        ++index_;
    } else {
        start_ = now;
        if (sound_)
            sound_->Start();
    }
    hasCurrent_ = true;
    nextReady_ = DecodeNext(next555_, next565_);
    if (!nextReady_)
        countKnown_ = true;
}

bool MovieDecoder::DecodeFrame(uint32_t now)
{
    if (!nextReady_)
        return false;
    Advance(now);
    while (FrameDue(now))
        Advance(now);
    return true;
}

void MovieDecoder::CopyFrame(uint16_t* destination, size_t pitchBytes, int height, int x, int y, uint32_t flags)
{
    if (!hasCurrent_ || !destination || height <= 0)
        return;
    const uint16_t* source = (flags & 0xFF) == kMovieFormat565 ? current565_.get() : current555_.get();
    if (!source)
        return;
    const int destinationWidth = static_cast<int>(pitchBytes / 2);
    const size_t pitch = pitchBytes / 2;
    const int scale = (flags & kMovieCopyDoubled) == kMovieCopyDoubled ? 2 : 1;
    for (int sy = 0; sy < height_; ++sy) {
        const uint16_t* row = source + static_cast<size_t>(sy) * width_;
        for (int repeat = 0; repeat < scale; ++repeat) {
            const int dy = y + sy * scale + repeat;
            if (dy < 0 || dy >= height)
                continue;
            uint16_t* out = destination + static_cast<size_t>(dy) * pitch;
            for (int sx = 0; sx < width_; ++sx)
                for (int r = 0; r < scale; ++r) {
                    const int dx = x + sx * scale + r;
                    if (dx >= 0 && dx < destinationWidth)
                        out[dx] = row[sx];
                }
        }
    }
}

} // namespace platform
