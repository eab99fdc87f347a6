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

// Movies larger than this in either direction are refused. The client shows its movie in an area
// of 640 x 320 (a 320 x 160 picture doubled); a picture much larger would be cut off, and each of its
// frames would take the main loop longer to decode than it may spend on a whole frame.
constexpr int kMaxMovieSide = 1024;

class MovieDecoder {
public:
    // Frames decoded in one frame step at most, however far the movie has fallen behind: on a
    // machine too slow for a movie it falls behind its pace rather than holding up the client.
    static constexpr int kMaxFramesPerStep = 3;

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
    // Makes the next frame current and starts the pace, and the sound, with the first; false when
    // there is no next frame. Frames whose time has passed while an earlier one waited to be shown
    // are passed over, up to kMaxFramesPerStep frames a call, so the pictures keep to the movie's
    // pace (and to its sound) however seldom they are drawn.
    bool DecodeFrame(uint32_t now);
    // Copies the current frame with its top-left at (x, y), clipped to the destination of
    // pitchBytes / 2 x height pixels; nothing before the first frame. The frame is converted to the
    // destination's pixel layout when it is first copied.
    void CopyFrame(uint16_t* destination, size_t pitchBytes, int height, int x, int y, uint32_t flags);
    // Frames decoded since the movie opened, the one read ahead included.
    uint64_t FramesDecoded() const { return decoded_; }

    // The movie's sound, null when it plays silent.
    MovieSound* Sound() const { return sound_.get(); }
    // Why a movie with a sound track plays silent; empty when it has its sound or has none.
    const std::string& SoundProblem() const { return soundProblem_; }

protected:
    // Decodes the frame after the one decoded last and holds it; false at the end of the movie or
    // where the stream breaks.
    virtual bool DecodeNext() = 0;
    // The frame DecodeNext holds becomes the current one.
    virtual void TakeNext() = 0;
    // Converts the current frame into width x height pixels of RGB 5-5-5 or 5-6-5 (kMovieFormat555,
    // kMovieFormat565); false when it cannot.
    virtual bool ConvertCurrent(uint32_t format, uint16_t* pixels) = 0;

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
    bool ReadAhead();

    std::unique_ptr<MovieSound> sound_;
    std::string soundProblem_;
    // The current frame in the layout it was last copied in (0: not converted yet).
    std::unique_ptr<uint16_t[]> pixels_;
    uint32_t pixelsFormat_ = 0;
    bool convertFailed_ = false;
    bool hasCurrent_ = false;
    bool nextReady_ = false;
    bool countKnown_ = false;
    uint32_t index_ = 0;
    uint32_t start_ = 0;
    uint64_t decoded_ = 0;
};

// Opens a movie file, with its sound through `sound` when that is given; null with the reason in
// `error` when it cannot be read as a movie.
std::unique_ptr<MovieDecoder> OpenMovieFile(const std::string& path, SoundDevice* sound, std::string& error);

} // namespace platform
