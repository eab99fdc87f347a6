// The movie decoder over FFmpeg: libavformat splits the file, libavcodec decodes its best video
// stream, libswscale turns the picture shown into the 16-bit layout the back buffer uses. The
// sound track has a reader of its own (ffmpeg_movie_sound.cpp).
#include "platform/movie_decoder.h"

#include "platform/ffmpeg_handles.h"

namespace platform {
namespace {

using namespace ffmpeg;

struct ScaleFreer {
    void operator()(SwsContext* s) const { Api().sws_freeContext(s); }
};

// True when some video stream of the file declares a picture size the decoder would accept, or
// none declares one (the size is then learnt from the stream).
bool DeclaresUsableSize(const AVFormatContext& format)
{
    bool declared = false;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVCodecParameters* p = format.streams[i]->codecpar;
        if (p->codec_type != AVMEDIA_TYPE_VIDEO || p->width <= 0 || p->height <= 0)
            continue;
        if (p->width <= kMaxMovieSide && p->height <= kMaxMovieSide)
            return true;
        declared = true;
    }
    return !declared;
}

class FfmpegMovieDecoder final : public MovieDecoder {
public:
    explicit FfmpegMovieDecoder(const Functions& av)
        : av_(av)
    {
    }

    bool Open(const std::string& path, SoundDevice* sound, std::string& error)
    {
        // The library's own chatter about broken files would flood the terminal; the client reports
        // a movie that cannot play in one line of its own.
        av_.av_log_set_level(AV_LOG_QUIET);
        AVFormatContext* raw = nullptr;
        if (av_.avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
            error = "cannot be opened as a movie";
            return false;
        }
        format_.reset(raw);
        // Learning the streams decodes their first pictures: a file whose header already gives a
        // size too large is refused before that work.
        if (!DeclaresUsableSize(*format_)) {
            error = "has an unusable picture size";
            return false;
        }
        if (av_.avformat_find_stream_info(format_.get(), nullptr) < 0) {
            error = "holds no readable streams";
            return false;
        }
        const AVCodec* codec = nullptr;
        stream_ = av_.av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) {
            error = "holds no video the decoder knows";
            return false;
        }
        // The pictures' reader passes over the sound track, which has a reader of its own.
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (static_cast<int>(i) != stream_)
                format_->streams[i]->discard = AVDISCARD_ALL;
        AVStream* stream = format_->streams[stream_];
        codec_.reset(av_.avcodec_alloc_context3(codec));
        if (!codec_ || av_.avcodec_parameters_to_context(codec_.get(), stream->codecpar) < 0
            || av_.avcodec_open2(codec_.get(), codec, nullptr) < 0) {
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
        current_.reset(av_.av_frame_alloc());
        ahead_.reset(av_.av_frame_alloc());
        packet_.reset(av_.av_packet_alloc());
        if (!current_ || !ahead_ || !packet_) {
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
    bool DecodeNext() override
    {
        if (!ReceiveFrame())
            return false;
        // The stream may change its picture size mid-way, or its pixels to a layout that cannot be
        // converted; such a frame is taken as the movie's end.
        return ahead_->width == width_ && ahead_->height == height_
            && av_.sws_isSupportedInput(static_cast<AVPixelFormat>(ahead_->format)) > 0;
    }

    void TakeNext() override
    {
        av_.av_frame_unref(current_.get());
        av_.av_frame_move_ref(current_.get(), ahead_.get());
    }

    bool ConvertCurrent(uint32_t format, uint16_t* pixels) override
    {
        const AVPixelFormat target = format == kMovieFormat565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB555LE;
        SwsContext* context = av_.sws_getCachedContext(scale_.release(), width_, height_,
            static_cast<AVPixelFormat>(current_->format), width_, height_, target, SWS_POINT, nullptr, nullptr, nullptr);
        scale_.reset(context);
        if (!context)
            return false;
        uint8_t* planes[4] = { reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr };
        int pitches[4] = { width_ * 2, 0, 0, 0 };
        return av_.sws_scale(context, current_->data, current_->linesize, 0, height_, planes, pitches) == height_;
    }

private:
    // The next decoded picture of the video stream, into ahead_; false at the end or where the
    // stream breaks.
    bool ReceiveFrame()
    {
        for (;;) {
            const int got = av_.avcodec_receive_frame(codec_.get(), ahead_.get());
            if (got == 0)
                return true;
            if (got != AVERROR(EAGAIN) || drained_)
                return false;
            if (av_.av_read_frame(format_.get(), packet_.get()) < 0) {
                drained_ = true;
                if (av_.avcodec_send_packet(codec_.get(), nullptr) < 0)
                    return false;
                continue;
            }
            const bool ours = packet_->stream_index == stream_;
            const int sent = ours ? av_.avcodec_send_packet(codec_.get(), packet_.get()) : 0;
            av_.av_packet_unref(packet_.get());
            if (sent < 0 && sent != AVERROR(EAGAIN))
                return false;
        }
    }

    const Functions& av_;
    FormatHandle format_;
    CodecHandle codec_;
    FrameHandle current_, ahead_;
    PacketHandle packet_;
    std::unique_ptr<SwsContext, ScaleFreer> scale_;
    int stream_ = -1;
    bool drained_ = false;
};

} // namespace

std::unique_ptr<MovieDecoder> OpenMovieFile(const std::string& path, SoundDevice* sound, std::string& error)
{
    std::string missing;
    const Functions* av = ffmpeg::Load(missing);
    if (!av) {
        error = "is skipped: the movie decoder's library cannot be loaded: " + missing;
        return nullptr;
    }
    auto decoder = std::make_unique<FfmpegMovieDecoder>(*av);
    if (!decoder->Open(path, sound, error))
        return nullptr;
    return decoder;
}

} // namespace platform
