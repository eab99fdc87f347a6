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

bool MovieDecoder::ReadAhead()
{
    nextReady_ = DecodeNext();
    if (nextReady_)
        ++decoded_;
    return nextReady_;
}

bool MovieDecoder::Prime() { return ReadAhead(); }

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
    TakeNext();
    pixelsFormat_ = 0;
    convertFailed_ = false;
    if (hasCurrent_) {
        ++index_;
    } else {
        start_ = now;
        if (sound_)
            sound_->Start();
    }
    hasCurrent_ = true;
    if (!ReadAhead())
        countKnown_ = true;
}

bool MovieDecoder::DecodeFrame(uint32_t now)
{
    if (!nextReady_)
        return false;
    Advance(now);
    for (int decoded = 1; decoded < kMaxFramesPerStep && FrameDue(now); ++decoded)
        Advance(now);
    return true;
}

void MovieDecoder::CopyFrame(uint16_t* destination, size_t pitchBytes, int height, int x, int y, uint32_t flags)
{
    if (!hasCurrent_ || !destination || height <= 0 || convertFailed_)
        return;
    const uint32_t format = (flags & 0xFF) == kMovieFormat565 ? kMovieFormat565 : kMovieFormat555;
    if (pixelsFormat_ != format) {
        if (!pixels_)
            pixels_.reset(new uint16_t[static_cast<size_t>(width_) * height_]);
        if (!ConvertCurrent(format, pixels_.get())) {
            convertFailed_ = true;
            return;
        }
        pixelsFormat_ = format;
    }
    // Only the destination's rows and columns that the picture covers are visited.
    const int shift = (flags & kMovieCopyDoubled) == kMovieCopyDoubled ? 1 : 0;
    const int64_t destinationWidth = static_cast<int64_t>(pitchBytes / 2);
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + (static_cast<int64_t>(width_) << shift), destinationWidth);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + (static_cast<int64_t>(height_) << shift), height);
    for (int64_t dy = top; dy < bottom; ++dy) {
        const uint16_t* row = pixels_.get() + static_cast<size_t>((dy - y) >> shift) * width_;
        uint16_t* out = destination + static_cast<size_t>(dy) * (pitchBytes / 2);
        for (int64_t dx = left; dx < right; ++dx)
            out[dx] = row[(dx - x) >> shift];
    }
}

} // namespace platform
