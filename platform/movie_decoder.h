#pragma once
// The movie decoder: reads a video file one frame at a time, keeps the movie's own frame pace on
// the tick clock and copies the current frame, at its size or doubled, into a 16-bit buffer with a
// pitch. The product decodes with FFmpeg's libavformat and libavcodec (any format they read, Bink
// included). Given the sound device, a movie plays its sound track through it (movie_sound.h),
// starting with the first frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/movie_sound.h"

namespace platform {

// Copy flags: the top bits choose the size, the low bits the pixel format of the destination.
constexpr uint32_t kMovieCopyDoubled = 0xC0000000;
constexpr uint32_t kMovieCopyOwnSize = 0x80000000;
constexpr uint32_t kMovieFormat555 = 9;
constexpr uint32_t kMovieFormat565 = 10;

// Movies larger than this in either direction are refused: no movie the client shows comes near it,
// and a file claiming more is broken or hostile.
constexpr int kMaxMovieSide = 4096;

class MovieDecoder {
public:
    virtual ~MovieDecoder() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Zero-based index of the frame DecodeFrame last made current (0 before the first).
    uint32_t CurrentFrame() const { return index_; }
    // The movie's frames: exact once the last one has been found (a file that breaks off ends at its
    // last whole frame); until then, the file's own count, and never less than the frames up to the
    // next one.
    uint32_t FrameCount() const;
    // True when the next frame is due at tick `now`; the first frame is due at once.
    bool FrameDue(uint32_t now) const;
    // Makes the next frame current (decoding it) and starts the pace, and the sound, with the first;
    // false when there is no next frame. Frames whose time has passed while an earlier one waited to
    // be shown are passed over, so the pictures keep to the movie's pace (and to its sound) however
    // seldom they are drawn.
    bool DecodeFrame(uint32_t now);
    // Copies the current frame with its top-left at (x, y), clipped to the destination of
    // pitchBytes / 2 x height pixels; nothing before the first frame.
    void CopyFrame(uint16_t* destination, size_t pitchBytes, int height, int x, int y, uint32_t flags);

    // The movie's sound, null when it plays silent.
    MovieSound* Sound() const { return sound_.get(); }
    // Why a movie with a sound track plays silent; empty when it has its sound or has none.
    const std::string& SoundProblem() const { return soundProblem_; }

protected:
    // Decodes the frame after the current one into `pixels` as RGB 5-5-5 or 5-6-5; false at the
    // end of the movie or where the stream breaks.
    virtual bool DecodeNext(std::unique_ptr<uint16_t[]>& pixels555, std::unique_ptr<uint16_t[]>& pixels565) = 0;

    int width_ = 0;
    int height_ = 0;
    uint32_t countHint_ = 0; // what the file says, 0 when it says nothing
    uint32_t framesPerSecondTimes1000_ = 15000;

    // Reads the first frame ahead; false when there is none (the file is no movie).
    bool Prime();
    // Opens the sound track of `path` for `device` (nothing without one).
    void OpenSound(SoundDevice* device, const std::string& path);

private:
    void Advance(uint32_t now);

    std::unique_ptr<MovieSound> sound_;
    std::string soundProblem_;
    std::unique_ptr<uint16_t[]> current555_, current565_, next555_, next565_;
    bool hasCurrent_ = false;
    bool nextReady_ = false;
    bool countKnown_ = false;
    uint32_t index_ = 0;
    uint32_t start_ = 0;
};

// Opens a movie file, with its sound through `sound` when that is given; null with the reason in
// `error` when it cannot be read as a movie.
std::unique_ptr<MovieDecoder> OpenMovieFile(const std::string& path, SoundDevice* sound, std::string& error);

} // namespace platform
