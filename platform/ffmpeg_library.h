#pragma once
// FFmpeg's functions as the movie decoder calls them: looked up in libavformat, libavcodec,
// libavutil, libswscale and libswresample when the first movie opens (shared_library.h). The
// program does not link them: they bring well over a hundred libraries with them, which took most
// of every start before the window showed, for a movie that plays once if at all.
// Only the platform layer includes this (it alone sees FFmpeg's headers).

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform::ffmpeg {

// Every function the decoder calls, with the library that holds it.
#define VH_FFMPEG_FUNCTIONS(X)                                                                                         \
    X(AvUtil, av_log_set_level)                                                                                        \
    X(AvUtil, av_frame_alloc)                                                                                          \
    X(AvUtil, av_frame_free)                                                                                           \
    X(AvUtil, av_frame_unref)                                                                                          \
    X(AvUtil, av_frame_move_ref)                                                                                       \
    X(AvUtil, av_channel_layout_default)                                                                               \
    X(AvUtil, av_channel_layout_copy)                                                                                  \
    X(AvUtil, av_channel_layout_uninit)                                                                                \
    X(AvUtil, av_rescale_q)                                                                                            \
    X(AvUtil, av_rescale_rnd)                                                                                          \
    X(AvUtil, av_dict_set_int)                                                                                         \
    X(AvUtil, av_dict_free)                                                                                            \
    X(AvCodec, avcodec_alloc_context3)                                                                                 \
    X(AvCodec, avcodec_free_context)                                                                                   \
    X(AvCodec, avcodec_parameters_to_context)                                                                          \
    X(AvCodec, avcodec_parameters_alloc)                                                                               \
    X(AvCodec, avcodec_parameters_copy)                                                                                \
    X(AvCodec, avcodec_parameters_free)                                                                                \
    X(AvCodec, avcodec_open2)                                                                                          \
    X(AvCodec, avcodec_send_packet)                                                                                    \
    X(AvCodec, avcodec_receive_frame)                                                                                  \
    X(AvCodec, av_packet_alloc)                                                                                        \
    X(AvCodec, av_packet_free)                                                                                         \
    X(AvCodec, av_packet_unref)                                                                                        \
    X(AvCodec, av_packet_move_ref)                                                                                     \
    X(AvFormat, avformat_open_input)                                                                                   \
    X(AvFormat, av_find_input_format)                                                                                  \
    X(AvFormat, avformat_find_stream_info)                                                                             \
    X(AvFormat, avformat_close_input)                                                                                  \
    X(AvFormat, av_find_best_stream)                                                                                   \
    X(AvFormat, av_read_frame)                                                                                         \
    X(SwScale, sws_isSupportedInput)                                                                                   \
    X(SwScale, sws_getCachedContext)                                                                                   \
    X(SwScale, sws_scale)                                                                                              \
    X(SwScale, sws_freeContext)                                                                                        \
    X(SwResample, swr_alloc_set_opts2)                                                                                 \
    X(SwResample, swr_init)                                                                                            \
    X(SwResample, swr_free)                                                                                            \
    X(SwResample, swr_get_out_samples)                                                                                 \
    X(SwResample, swr_convert)

struct Functions {
#define VH_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    VH_FFMPEG_FUNCTIONS(VH_FFMPEG_MEMBER)
#undef VH_FFMPEG_MEMBER
};

// The functions, loaded on first use; null with the reason (the library that is missing, or the
// function it lacks) in `error`. What was found is kept: later calls only repeat the answer.
const Functions* Load(std::string& error);
// The functions once Load has given them; only code holding something Load's caller made calls it.
const Functions& Api();

} // namespace platform::ffmpeg
