// The movie decoder over FFmpeg: libavformat splits the file, libavcodec decodes its best video
// stream, libswscale turns each picture into the two 16-bit layouts the back buffer may use. The
// sound track has a reader of its own (ffmpeg_movie_sound.cpp).
#include "platform/movie_decoder.h"

#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "platform/ffmpeg_handles.h"

namespace platform {
namespace {

using namespace ffmpeg;

struct ScaleFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

class FfmpegMovieDecoder final : public MovieDecoder {
public:
    bool Open(const std::string& path, SoundDevice* sound, std::string& error)
    {
        // The library's own chatter about broken files would flood the terminal; the client reports
        // a movie that cannot play in one line of its own.
        av_log_set_level(AV_LOG_QUIET);
        AVFormatContext* raw = nullptr;
        if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
            error = "cannot be opened as a movie";
            return false;
        }
        format_.reset(raw);
        if (avformat_find_stream_info(format_.get(), nullptr) < 0) {
            error = "holds no readable streams";
            return false;
        }
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) {
            error = "holds no video the decoder knows";
            return false;
        }
        // The pictures' reader passes over the sound track, which has a reader of its own.
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (static_cast<int>(i) != stream_)
                format_->streams[i]->discard = AVDISCARD_ALL;
        AVStream* stream = format_->streams[stream_];
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_ || avcodec_parameters_to_context(codec_.get(), stream->codecpar) < 0
            || avcodec_open2(codec_.get(), codec, nullptr) < 0) {
            error = "video cannot be decoded";
            return false;
        }
        width_ = codec_->width;
        height_ = codec_->height;
        if (width_ <= 0 || height_ <= 0 || width_ > kMaxMovieSide || height_ > kMaxMovieSide) {
            error = "has an unusable picture size";
            return false;
        }
        if (stream->nb_frames > 0 && stream->nb_frames < INT32_MAX)
            countHint_ = static_cast<uint32_t>(stream->nb_frames);
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            const int64_t perThousand = static_cast<int64_t>(rate.num) * 1000 / rate.den;
            // Between 1 and 120 frames a second: anything else is a broken header.
            if (perThousand >= 1000 && perThousand <= 120000)
                framesPerSecondTimes1000_ = static_cast<uint32_t>(perThousand);
        }
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!frame_ || !packet_) {
            error = "out of memory";
            return false;
        }
        if (!Prime()) {
            error = "holds no whole frame";
            return false;
        }
        OpenSound(sound, path);
        return true;
    }

protected:
    bool DecodeNext(std::unique_ptr<uint16_t[]>& pixels555, std::unique_ptr<uint16_t[]>& pixels565) override
    {
        if (!ReceiveFrame())
            return false;
        // The stream may change its picture size mid-way; such a frame is taken as the movie's end.
        if (frame_->width != width_ || frame_->height != height_)
            return false;
        const size_t count = static_cast<size_t>(width_) * height_;
        if (!pixels555)
            pixels555.reset(new uint16_t[count]);
        if (!pixels565)
            pixels565.reset(new uint16_t[count]);
        return Convert(AV_PIX_FMT_RGB555LE, scale555_, pixels555.get())
            && Convert(AV_PIX_FMT_RGB565LE, scale565_, pixels565.get());
    }

private:
    // The next decoded picture of the video stream; false at the end or where the stream breaks.
    bool ReceiveFrame()
    {
        for (;;) {
            const int got = avcodec_receive_frame(codec_.get(), frame_.get());
            if (got == 0)
                return true;
            if (got != AVERROR(EAGAIN) || drained_)
                return false;
            if (av_read_frame(format_.get(), packet_.get()) < 0) {
                drained_ = true;
                if (avcodec_send_packet(codec_.get(), nullptr) < 0)
                    return false;
                continue;
            }
            const bool ours = packet_->stream_index == stream_;
            const int sent = ours ? avcodec_send_packet(codec_.get(), packet_.get()) : 0;
            av_packet_unref(packet_.get());
            if (sent < 0 && sent != AVERROR(EAGAIN))
                return false;
        }
    }

    bool Convert(AVPixelFormat target, std::unique_ptr<SwsContext, ScaleFreer>& scale, uint16_t* out)
    {
        SwsContext* context = sws_getCachedContext(scale.release(), width_, height_,
            static_cast<AVPixelFormat>(frame_->format), width_, height_, target, SWS_POINT, nullptr, nullptr, nullptr);
        scale.reset(context);
        if (!context)
            return false;
        uint8_t* planes[4] = { reinterpret_cast<uint8_t*>(out), nullptr, nullptr, nullptr };
        int pitches[4] = { width_ * 2, 0, 0, 0 };
        return sws_scale(context, frame_->data, frame_->linesize, 0, height_, planes, pitches) == height_;
    }

    FormatHandle format_;
    CodecHandle codec_;
    FrameHandle frame_;
    PacketHandle packet_;
    std::unique_ptr<SwsContext, ScaleFreer> scale555_, scale565_;
    int stream_ = -1;
    bool drained_ = false;
};

} // namespace

std::unique_ptr<MovieDecoder> OpenMovieFile(const std::string& path, SoundDevice* sound, std::string& error)
{
    auto decoder = std::make_unique<FfmpegMovieDecoder>();
    if (!decoder->Open(path, sound, error))
        return nullptr;
    return decoder;
}

} // namespace platform
