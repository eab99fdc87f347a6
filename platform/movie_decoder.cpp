#include "platform/movie_decoder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace platform {

MovieDecoder::~MovieDecoder() { StopReading(); }

void MovieDecoder::SetPictureSize(int sourceWidth, int sourceHeight, int areaWidth, int areaHeight)
{
    sourceWidth_ = width_ = sourceWidth;
    sourceHeight_ = height_ = sourceHeight;
    if (areaWidth <= 0 || areaHeight <= 0 || (sourceWidth <= areaWidth && sourceHeight <= areaHeight))
        return;
    // The smaller of the two scales, so the whole picture shows; a side never shrinks to nothing.
    const int64_t w = sourceWidth, h = sourceHeight;
    if (w * areaHeight >= h * areaWidth) {
        width_ = areaWidth;
        height_ = static_cast<int>(std::max<int64_t>(1, h * areaWidth / w));
    } else {
        height_ = areaHeight;
        width_ = static_cast<int>(std::max<int64_t>(1, w * areaHeight / h));
    }
}

uint32_t MovieDecoder::FrameCount() const
{
    if (countKnown_)
        return index_ + 1;
    return countHint_ > index_ ? countHint_ : index_ + 2;
}

bool MovieDecoder::FrameDue(uint32_t now) const
{
    if (!hasCurrent_)
        return !countKnown_ && (hasPrimed_ || reader_.joinable());
    if (countKnown_)
        return false;
    // The due time of frame n is n frame periods after the first; 64-bit so long movies never wrap.
    const uint64_t due = (static_cast<uint64_t>(index_) + 1) * 1000000 / framesPerSecondTimes1000_;
    return static_cast<uint32_t>(now - start_) >= due;
}

uint32_t MovieDecoder::Target(uint32_t now) const
{
    const uint64_t elapsed = static_cast<uint32_t>(now - start_);
    uint64_t due = elapsed * framesPerSecondTimes1000_ / 1000000;
    // The same rounding as FrameDue: frame n is due at whole milliseconds.
    if ((due + 1) * 1000000 / framesPerSecondTimes1000_ <= elapsed)
        ++due;
    uint64_t target = std::max<uint64_t>(due, static_cast<uint64_t>(index_) + 1);
    // The file's last frame is shown rather than passed over.
    if (countHint_ > index_ + 1)
        target = std::min<uint64_t>(target, countHint_ - 1);
    return static_cast<uint32_t>(std::min<uint64_t>(target, UINT32_MAX));
}

void MovieDecoder::OpenSound(SoundDevice* device)
{
    if (!device)
        return;
    std::unique_ptr<MovieSoundSource> source = OpenSoundTrack(device->OutputRate(), soundProblem_);
    if (!source)
        return;
    sound_ = std::make_unique<MovieSound>(*device, std::move(source));
    if (!sound_->Ok()) {
        sound_.reset();
        soundProblem_ = "the sound device has no buffer for it";
    }
}

bool MovieDecoder::Prime()
{
    for (int slot = kSlots - 1; slot >= 0; --slot)
        free_.push_back(slot);
    if (static_cast<int64_t>(sourceWidth_) * sourceHeight_ > kStepPixels) {
        // Even the first frame of such a picture would hold up the opening.
        reader_ = std::thread([this] { ReadLoop(); });
        return true;
    }
    const int slot = free_.back();
    free_.pop_back();
    uint32_t number = 0;
    if (!ReadFrame(slot, 0, number)) {
        ReleaseFrame(slot);
        free_.push_back(slot);
        return false;
    }
    ++decoded_;
    primed_ = { slot, number };
    hasPrimed_ = true;
    return true;
}

void MovieDecoder::StopReading()
{
    if (!reader_.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    // A frame being decoded is finished first; the thread uses the library's side, so it never
    // outlives it.
    reader_.join();
}

void MovieDecoder::ReadLoop()
{
    for (;;) {
        int slot = -1;
        uint32_t wanted = 0;
        {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait(guard, [this] { return stop_ || !free_.empty(); });
            if (stop_)
                return;
            slot = free_.back();
            free_.pop_back();
            wanted = wanted_;
        }
        uint32_t number = 0;
        const bool read = ReadFrame(slot, wanted, number);
        if (!read)
            ReleaseFrame(slot);
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (read) {
                ++decoded_;
                ready_.push_back({ slot, number });
            } else {
                free_.push_back(slot);
                readerEnded_ = true;
            }
        }
        changed_.notify_all();
        if (!read)
            return;
    }
}

void MovieDecoder::ReturnSlot(int slot)
{
    ReleaseFrame(slot);
    {
        std::lock_guard<std::mutex> guard(lock_);
        free_.push_back(slot);
    }
    changed_.notify_all();
}

void MovieDecoder::Show(const Ready& frame)
{
    if (current_ >= 0)
        ReturnSlot(current_);
    current_ = frame.slot;
    index_ = frame.number;
    pixelsFormat_ = 0;
    convertFailed_ = false;
}

// The latest frame the reading thread has ready up to `target` (the first it reads, for the `first`
// frame), waiting within the step's wait when it has none; older ready frames are let go unshown.
// False when none came; countKnown_ is set once the thread has found the end and nothing is left.
bool MovieDecoder::TakeFromReader(uint32_t target, bool first, Ready& taken)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepWaitMs);
    bool took = false;
    std::vector<int> passed;
    {
        std::unique_lock<std::mutex> guard(lock_);
        wanted_ = target;
        changed_.wait_until(guard, deadline, [this] { return !ready_.empty() || readerEnded_; });
        if (first && !ready_.empty())
            target = ready_.front().number;
        while (!ready_.empty() && ready_.front().number <= target) {
            if (took)
                passed.push_back(taken.slot);
            taken = ready_.front();
            ready_.pop_front();
            took = true;
        }
        if (!took && readerEnded_ && ready_.empty())
            countKnown_ = true;
    }
    for (int slot : passed)
        ReturnSlot(slot);
    return took;
}

bool MovieDecoder::DecodeFrame(uint32_t now)
{
    if (!hasCurrent_) {
        Ready first {};
        if (hasPrimed_) {
            first = primed_;
            hasPrimed_ = false;
        } else if (!reader_.joinable() || !TakeFromReader(0, true, first)) {
            return reader_.joinable() && !countKnown_;
        }
        Show(first);
        hasCurrent_ = true;
        start_ = now;
        if (sound_)
            sound_->Start();
        return true;
    }
    if (countKnown_)
        return false;
    const uint32_t target = Target(now);
    if (reader_.joinable()) {
        Ready taken {};
        if (TakeFromReader(target, false, taken))
            Show(taken);
        return !countKnown_;
    }
    const int64_t bound = std::max<int64_t>(1, kStepPixels / (static_cast<int64_t>(sourceWidth_) * sourceHeight_));
    for (int64_t decoded = 0; decoded < bound && index_ < target; ++decoded) {
        int slot = -1;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (free_.empty())
                break;
            slot = free_.back();
            free_.pop_back();
        }
        uint32_t number = 0;
        if (!ReadFrame(slot, target, number)) {
            ReturnSlot(slot);
            countKnown_ = true;
            // The frame shown last in this step, if any, is the movie's last.
            return decoded > 0;
        }
        ++decoded_;
        Show({ slot, number });
    }
    return true;
}

void MovieDecoder::CopyFrame(uint16_t* destination, size_t pitchBytes, int height, int x, int y, uint32_t flags)
{
    if (!hasCurrent_ || current_ < 0 || !destination || height <= 0 || convertFailed_)
        return;
    const uint32_t format = (flags & 0xFF) == kMovieFormat565 ? kMovieFormat565 : kMovieFormat555;
    if (pixelsFormat_ != format) {
        if (!pixels_) {
            pixelsPitch_ = (width_ + 31) & ~31;
            pixels_.reset(new uint16_t[static_cast<size_t>(pixelsPitch_) * height_ + kPixelsSlack]);
        }
        if (!ConvertFrame(current_, format, pixels_.get(), pixelsPitch_)) {
            convertFailed_ = true;
            return;
        }
        pixelsFormat_ = format;
    }
    // Only the destination's rows and columns that the picture covers are visited; a row that
    // repeats the one above (doubled) is copied from it whole.
    const int shift = (flags & kMovieCopyDoubled) == kMovieCopyDoubled ? 1 : 0;
    const size_t pitch = pitchBytes / 2;
    const int64_t destinationWidth = static_cast<int64_t>(pitch);
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + (static_cast<int64_t>(width_) << shift), destinationWidth);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + (static_cast<int64_t>(height_) << shift), height);
    if (left >= right)
        return;
    const size_t span = static_cast<size_t>(right - left) * 2;
    for (int64_t dy = top; dy < bottom; ++dy) {
        uint16_t* out = destination + static_cast<size_t>(dy) * pitch;
        if (dy > top && ((dy - y) >> shift) == ((dy - 1 - y) >> shift)) {
            std::memcpy(out + left, out - pitch + left, span);
            continue;
        }
        const uint16_t* row = pixels_.get() + static_cast<size_t>((dy - y) >> shift) * pixelsPitch_;
        if (shift == 0) {
            std::memcpy(out + left, row + (left - x), span);
            continue;
        }
        for (int64_t dx = left; dx < right; ++dx)
            out[dx] = row[(dx - x) >> shift];
    }
}

} // namespace platform
