#pragma once
// The movie decoder: reads a video file one frame at a time, keeps the movie's own frame pace on
// the tick clock and copies the current frame, at its size or doubled, into a 16-bit buffer with a
// pitch. The product decodes with FFmpeg's libavformat and libavcodec (any format they read, Bink
// included). Given the sound device, a movie plays its sound track through it (movie_sound.h),
// starting with the first frame.
//
// A movie is opened for the area it is shown in: a picture larger than that area is scaled down to
// fit it, keeping its shape, when its frame is converted for showing.
//
// Threads: the owner calls every function from one thread. A large picture is decoded by a thread
// of the decoder's own (see kStepPixels), which ends when the decoder is destroyed.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/movie_sound.h"

namespace platform {

// Copy flags: the top bits choose the size, the low bits the pixel format of the destination.
constexpr uint32_t kMovieCopyDoubled = 0xC0000000;
constexpr uint32_t kMovieCopyOwnSize = 0x80000000;
constexpr uint32_t kMovieFormat555 = 9;
constexpr uint32_t kMovieFormat565 = 10;

// Movies larger than this in either direction are refused: a file claiming more is broken or
// hostile (the client's own movie is 320 x 160). A picture larger than the area it is shown in is
// scaled down to fit it.
constexpr int kMaxMovieSide = 4096;

class MovieDecoder {
public:
    // The decoding a frame step does itself: frames of this many pixels together, one frame at
    // least. Pictures larger than this are decoded by a thread of their own, from the first frame
    // on and a frame ahead of the one shown: one frame of such a picture can take the decoder
    // longer than a frame step may take (a 4096 x 4096 one over a tenth of a second).
    static constexpr int64_t kStepPixels = 1024 * 1024;
    // The longest a frame step waits for that thread's frame; meanwhile the shown frame stays.
    static constexpr uint32_t kStepWaitMs = 20;

    virtual ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // The picture as it is shown: the file's own size, or less where that does not fit the area.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The picture as the file holds it.
    int SourceWidth() const { return sourceWidth_; }
    int SourceHeight() const { return sourceHeight_; }
    // True when a thread of the decoder's own decodes the frames.
    bool ReadsAhead() const { return reader_.joinable(); }
    // True once DecodeFrame has made a frame current.
    bool HasFrame() const { return hasCurrent_; }
    // Zero-based number of the frame DecodeFrame last made current (0 before the first).
    uint32_t CurrentFrame() const { return index_; }
    // The movie's frames: exact once the last one has been found (a file that breaks off ends at its
    // last whole frame); until then, the file's own count while the current frame is below it, and
    // else at least one more than the current.
    uint32_t FrameCount() const;
    // True when the next frame is due at tick `now`; the first frame is due at once, and stays due
    // until it has come.
    bool FrameDue(uint32_t now) const;
    // Makes a later frame current, and starts the pace, and the sound, with the first; false when
    // there is none. The frame aimed at is the one whose time has come (the next one at least, the
    // file's last at most), so the pictures keep to the movie's pace and to its sound however
    // seldom they are drawn. Frames whose time has passed unshown are passed over undecoded where
    // a later key frame lets the decoder start again from it; the others are decoded on the way,
    // within the step's bound (kStepPixels), and past that the pictures fall behind rather than
    // catch up. With the reading thread, the call takes the latest frame it has ready up to the one
    // aimed at, waiting kStepWaitMs at most when it has none; it is true without a new frame when
    // none came in time (and before the first has come, none is current yet).
    bool DecodeFrame(uint32_t now);
    // Copies the current frame with its top-left at (x, y), clipped to the destination of
    // pitchBytes / 2 x height pixels; nothing before the first frame. The frame is converted to the
    // destination's pixel layout (and scaled) when it is first copied.
    void CopyFrame(uint16_t* destination, size_t pitchBytes, int height, int x, int y, uint32_t flags);
    // Frames decoded since the movie opened.
    uint64_t FramesDecoded() const { return decoded_.load(); }

    // The movie's sound track, decoded to stereo at `rate` samples a second; null with `problem`
    // empty when the file has none, and with the reason when it has one that cannot be played.
    virtual std::unique_ptr<MovieSoundSource> OpenSoundTrack(int rate, std::string& problem) = 0;
    // The movie's sound, null when it plays silent.
    MovieSound* Sound() const { return sound_.get(); }
    // Why a movie with a sound track plays silent; empty when it has its sound or has none.
    const std::string& SoundProblem() const { return soundProblem_; }

protected:
    MovieDecoder() = default;

    // Decoded frames are held in numbered slots: the one shown, and the one being decoded.
    static constexpr int kSlots = 2;

    // Decodes the frame after the one read last into `slot`, with its number in `number`; frames
    // numbered below `wanted` are passed over undecoded where a later key frame up to `wanted` lets
    // the decoder start again. False at the end of the movie or where the stream breaks. One thread
    // at a time calls it.
    virtual bool ReadFrame(int slot, uint32_t wanted, uint32_t& number) = 0;
    // Lets go of the frame in `slot`.
    virtual void ReleaseFrame(int slot) = 0;
    // Converts the frame in `slot` into Width() x Height() pixels of RGB 5-5-5 or 5-6-5
    // (kMovieFormat555, kMovieFormat565), rows `pitch` pixels apart (a multiple of 32, with more
    // room after the last row); false when it cannot.
    virtual bool ConvertFrame(int slot, uint32_t format, uint16_t* pixels, int pitch) = 0;

    // The file's picture size and the area it is shown in (no bound where either side is 0 or less).
    void SetPictureSize(int sourceWidth, int sourceHeight, int areaWidth, int areaHeight);
    // Reads the first frame; false when there is none (the file is no movie). A large picture's
    // reading thread starts instead, and reads it: a file whose first frame fails then ends at its
    // first frame step.
    bool Prime();
    // Opens the sound track for `device` (nothing without one).
    void OpenSound(SoundDevice* device);
    // Ends the reading thread; the library's side calls it before its own state goes.
    void StopReading();

    uint32_t countHint_ = 0; // what the file says, 0 when it says nothing
    uint32_t framesPerSecondTimes1000_ = 15000;

private:
    struct Ready {
        int slot;
        uint32_t number;
    };

    // The number of the frame whose time has come at `now`, within [next, last in the file].
    uint32_t Target(uint32_t now) const;
    void Show(const Ready& frame);
    void ReturnSlot(int slot);
    void ReadLoop();
    bool TakeFromReader(uint32_t target, bool first, Ready& taken);

    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<MovieSound> sound_;
    std::string soundProblem_;
    // The converter writes whole blocks of pixels, past the end of a narrow row.
    static constexpr int kPixelsSlack = 64;
    // The current frame in the layout it was last copied in (0: not converted yet).
    std::unique_ptr<uint16_t[]> pixels_;
    int pixelsPitch_ = 0;
    uint32_t pixelsFormat_ = 0;
    bool convertFailed_ = false;
    bool hasCurrent_ = false;
    bool hasPrimed_ = false;
    bool countKnown_ = false;
    int current_ = -1;
    Ready primed_ { -1, 0 };
    uint32_t index_ = 0;
    uint32_t start_ = 0;
    std::atomic<uint64_t> decoded_ { 0 };

    // Shared with the reading thread, under lock_.
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<int> free_;
    std::deque<Ready> ready_;
    uint32_t wanted_ = 0;
    bool readerEnded_ = false;
    bool stop_ = false;
    std::thread reader_;
};

// Opens a movie file to be shown in an area of areaWidth x areaHeight pixels (before any doubling),
// with its sound through `sound` when that is given; null with the reason in `error` when it cannot
// be read as a movie. Pictures larger than maxSide in either direction are refused (the fuzz target
// keeps each input's work small with a lower bound).
std::unique_ptr<MovieDecoder> OpenMovieFile(const std::string& path, int areaWidth, int areaHeight, SoundDevice* sound,
    std::string& error, int maxSide = kMaxMovieSide);

} // namespace platform
