#pragma once
// Owning handles for FFmpeg's objects, shared by the movie decoder's picture and sound sides.
// Only the platform layer includes this (it alone sees FFmpeg's headers).

#include <memory>
#include <mutex>
#include <string>

#include "platform/ffmpeg_library.h"
#include "platform/movie_sound.h"

namespace platform::ffmpeg {

// A handle exists only once the functions were loaded, so its closer finds them.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { Api().avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { Api().avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { Api().av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { Api().av_packet_free(&p); }
};
struct ParametersFreer {
    void operator()(AVCodecParameters* p) const { Api().avcodec_parameters_free(&p); }
};

using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecCloser>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using ParametersHandle = std::unique_ptr<AVCodecParameters, ParametersFreer>;

// One costly converter (a scaler, a resampler) kept from the last movie closed for the next one to
// take; a value without a context is not kept.
template <typename Converter> class KeptConverter {
public:
    Converter Take()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return std::move(kept_);
    }
    void Keep(Converter converter)
    {
        if (!converter.context)
            return;
        std::lock_guard<std::mutex> guard(lock_);
        kept_ = std::move(converter);
    }

private:
    std::mutex lock_;
    Converter kept_;
};

// What the pictures' reader learnt of a movie file that its sound track's reader needs: the file's
// format, and the best sound stream with its decoder and details.
struct SoundTrackInfo {
    const AVInputFormat* format = nullptr;
    int stream = AVERROR_STREAM_NOT_FOUND; // below 0: none, or none the decoder knows
    const AVCodec* codec = nullptr;
    ParametersHandle parameters;
    AVRational timeBase { 0, 1 };
};

// Opens the sound track of the movie file at `path`, converted to stereo at `rate` samples a second,
// with its own reader of the file. Null with `problem` empty when the file has no sound track, and
// with the reason when it has one that cannot be played.
std::unique_ptr<MovieSoundSource> OpenSoundTrack(
    const std::string& path, int rate, const SoundTrackInfo& track, std::string& problem);

} // namespace platform::ffmpeg
