#pragma once
// A movie's sound: its sound track, decoded to 16-bit stereo at the sound device's own rate, streamed
// into a looping buffer of the device by a thread of its own, so the sound goes on while the main
// loop is busy. The buffer is filled before the movie starts and begins to play with its first
// frame; from then on both keep to real time.
//
// Threads: the owner (the main thread) creates, starts and destroys; the feeding thread and the owner
// may both call Service, which is serialised.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound_device.h"
#include "platform/worker_thread.h"

namespace platform {

// The decoded sound track of a movie file.
class MovieSoundSource {
public:
    virtual ~MovieSoundSource() = default;
    // Up to `frames` interleaved stereo frames into `out`; fewer only at the end of the sound.
    virtual int Read(int16_t* out, int frames) = 0;
};

class MovieSound {
public:
    // Buffer size: about three quarters of a second at 44100 samples a second. The feeding thread
    // tops it up every kServiceMs, so the sound outlasts any pause of the main loop shorter than that.
    static constexpr uint32_t kBufferBytes = 131072;
    static constexpr uint32_t kServiceMs = 10;

    // Creates a stopped buffer on `device` and fills it with the start of the sound; Ok() is false
    // when the device refuses the buffer.
    MovieSound(SoundDevice& device, std::unique_ptr<MovieSoundSource> source);
    // Stops the thread and the sound, and releases the buffer.
    ~MovieSound();
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    bool Ok() const;
    // Plays from the first sample on, and starts the feeding thread; once only.
    void Start();
    // Writes the next stretch of the sound over what has been played; false once the sound has
    // played to its end (the buffer is then stopped).
    bool Service();

    // Frames of the sound track written to the buffer so far (the silence after its end not counted).
    uint64_t FramesWritten() const;
    bool IsPlaying() const;
    SoundFormat Format() const;

private:
    struct Feed;
    std::shared_ptr<Feed> feed_;
    WorkerThread thread_;
    bool started_ = false;
};

} // namespace platform
