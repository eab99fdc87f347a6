#pragma once
// Owning handles for FFmpeg's objects, shared by the movie decoder's picture and sound sides.
// Only the platform layer includes this (it alone sees FFmpeg's headers).

#include <memory>

#include "platform/ffmpeg_library.h"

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

using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecCloser>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;

} // namespace platform::ffmpeg
