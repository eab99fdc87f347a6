#include "testkit/datakit/movie_writer.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace datakit {
namespace {

struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    ~Writer()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

bool Drain(Writer& w)
{
    while (avcodec_receive_packet(w.codec, w.packet) == 0) {
        av_packet_rescale_ts(w.packet, w.codec->time_base, w.stream->time_base);
        w.packet->stream_index = w.stream->index;
        if (av_interleaved_write_frame(w.format, w.packet) < 0)
            return false;
    }
    return true;
}

} // namespace

bool WriteMovieFile(const std::string& path, const MovieSpec& spec, std::string* error)
{
    Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0 || !w.format)
        return Fail(error, "no AVI muxer");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (!codec)
        return Fail(error, "no FFV1 encoder");
    w.stream = avformat_new_stream(w.format, nullptr);
    w.codec = avcodec_alloc_context3(codec);
    if (!w.stream || !w.codec)
        return Fail(error, "out of memory");
    w.codec->width = spec.width;
    w.codec->height = spec.height;
    w.codec->time_base = AVRational { 1, spec.framesPerSecond };
    w.codec->framerate = AVRational { spec.framesPerSecond, 1 };
    w.codec->pix_fmt = AV_PIX_FMT_0RGB32;
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.codec, codec, nullptr) < 0)
        return Fail(error, "the encoder refuses the picture");
    w.stream->time_base = w.codec->time_base;
    if (avcodec_parameters_from_context(w.stream->codecpar, w.codec) < 0)
        return Fail(error, "stream parameters");
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail(error, "cannot create the file");
    if (avformat_write_header(w.format, nullptr) < 0)
        return Fail(error, "cannot write the header");
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!w.frame || !w.packet)
        return Fail(error, "out of memory");
    w.frame->format = w.codec->pix_fmt;
    w.frame->width = spec.width;
    w.frame->height = spec.height;
    if (av_frame_get_buffer(w.frame, 0) < 0)
        return Fail(error, "out of memory");
    for (int n = 0; n < spec.frames; ++n) {
        if (av_frame_make_writable(w.frame) < 0)
            return Fail(error, "frame");
        for (int y = 0; y < spec.height; ++y) {
            // 0RGB32 is one native 32-bit word per pixel: 0xAARRGGBB.
            auto* row = reinterpret_cast<uint32_t*>(w.frame->data[0] + static_cast<ptrdiff_t>(y) * w.frame->linesize[0]);
            for (int x = 0; x < spec.width; ++x)
                row[x] = 0xFF000000u | (spec.pixel(n, x, y) & 0xFFFFFF);
        }
        w.frame->pts = n;
        if (avcodec_send_frame(w.codec, w.frame) < 0 || !Drain(w))
            return Fail(error, "encoding");
    }
    if (avcodec_send_frame(w.codec, nullptr) < 0 || !Drain(w))
        return Fail(error, "encoding");
    if (av_write_trailer(w.format) < 0)
        return Fail(error, "cannot finish the file");
    return true;
}

MovieSpec DemoIntroMovie()
{
    MovieSpec spec;
    spec.frames = 200;
    spec.framesPerSecond = 25;
    spec.pixel = [](int frame, int x, int y) -> uint32_t {
        // The sun rises from behind the hills while the sky brightens; colours step in eights, so
        // the picture keeps large flat areas.
        const double t = frame / 199.0;
        const int sunX = 160, sunY = static_cast<int>(150 - 110 * t);
        const int hill = 120 + static_cast<int>(12 * std::sin(x / 28.0)) + static_cast<int>(6 * std::sin(x / 9.0));
        if (y >= hill)
            return (y - hill) / 8 % 2 ? 0x284818u : 0x305820u;
        const int dx = x - sunX, dy = y - sunY;
        if (dx * dx + dy * dy < 18 * 18)
            return 0xF8D040u;
        const int band = y / 16;
        const int r = std::min(248, static_cast<int>(40 + 160 * t) + band * 8) & 0xF8;
        const int g = std::min(248, static_cast<int>(24 + 96 * t) + band * 8) & 0xF8;
        const int b = std::min(248, static_cast<int>(96 + 64 * t)) & 0xF8;
        return static_cast<uint32_t>(r << 16 | g << 8 | b);
    };
    return spec;
}

} // namespace datakit
