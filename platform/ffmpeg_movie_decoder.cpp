// The movie decoder over FFmpeg: libavformat splits the file, libavcodec decodes its best video
// stream, libswscale turns the picture shown into the 16-bit layout the back buffer uses, scaled
// to the area it is shown in. The sound track has a reader of its own (ffmpeg_movie_sound.cpp),
// which is told what this one learnt of the file.
#include "platform/movie_decoder.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/ffmpeg_handles.h"

namespace platform {
namespace {

using namespace ffmpeg;

struct ScaleFreer {
    void operator()(SwsContext* s) const { Api().sws_freeContext(s); }
};

// A converter with what it was made for. The library's own check of a cached converter compares
// the flags it ended up with, which it changes for some layouts, and so made a new one for every
// frame; this one compares what it was asked for.
struct Scale {
    struct Key {
        int sourceWidth = 0, sourceHeight = 0, sourceFormat = -1, width = 0, height = 0, format = -1, filter = 0;
        bool operator==(const Key&) const = default;
    };
    std::unique_ptr<SwsContext, ScaleFreer> context;
    Key key;
};

// The converter of the last movie closed, kept for the next one: making a converter takes longer
// than converting a small picture, and the next movie is most often the same size and layout.
KeptConverter<Scale> g_keptScale;

// The reader of the file's format when its first bytes name it for certain, else null (the library
// then tries every format it knows on the start of the file, which takes longer than reading a
// small movie's header). Only AVI is named here: its own test is these bytes alone, so the answer is
// the one that trying every format would give.
const AVInputFormat* KnownFormat(const Functions& av, const std::string& path)
{
    static const AVInputFormat* const avi = av.av_find_input_format("avi");
    unsigned char head[12] = {};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const ssize_t got = pread(fd, head, sizeof head, 0);
    close(fd);
    if (got != static_cast<ssize_t>(sizeof head) || std::memcmp(head, "RIFF", 4) != 0)
        return nullptr;
    if (std::memcmp(head + 8, "AVI ", 4) == 0 || std::memcmp(head + 8, "AVIX", 4) == 0)
        return avi;
    return nullptr;
}

// True when some video stream of the file declares a picture size the decoder would accept (no side
// over maxSide), or none declares one (the size is then learnt from the stream).
bool DeclaresUsableSize(const AVFormatContext& format, int maxSide)
{
    bool declared = false;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVCodecParameters* p = format.streams[i]->codecpar;
        if (p->codec_type != AVMEDIA_TYPE_VIDEO || p->width <= 0 || p->height <= 0)
            continue;
        if (p->width <= maxSide && p->height <= maxSide)
            return true;
        declared = true;
    }
    return !declared;
}

// True when the file's header already gives what the readers need of every picture and sound
// stream: its decoder, a picture's size and pace, a sound's rate and channels (other streams are
// never read). Learning the streams by reading the start of the file decodes its first picture
// (then decoded again to be shown) and opens a decoder of each stream, which for a small movie is
// most of its opening.
bool HeaderSuffices(const AVFormatContext& format)
{
    if (format.ctx_flags & AVFMTCTX_NOHEADER)
        return false;
    bool video = false;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        const AVCodecParameters& p = *stream.codecpar;
        if (p.codec_type != AVMEDIA_TYPE_VIDEO && p.codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (p.codec_id == AV_CODEC_ID_NONE)
            return false;
        if (p.codec_type == AVMEDIA_TYPE_VIDEO) {
            if (p.width <= 0 || p.height <= 0 || stream.avg_frame_rate.num <= 0 || stream.avg_frame_rate.den <= 0)
                return false;
            video = true;
        } else if (p.sample_rate <= 0 || p.ch_layout.nb_channels <= 0) {
            return false;
        }
    }
    return video;
}

class FfmpegMovieDecoder final : public MovieDecoder {
public:
    explicit FfmpegMovieDecoder(const Functions& av)
        : av_(av)
    {
    }
    ~FfmpegMovieDecoder() override
    {
        StopReading();
        g_keptScale.Keep(std::move(scale_));
    }

    bool Open(const std::string& path, int areaWidth, int areaHeight, SoundDevice* sound, int maxSide, std::string& error)
    {
        // The library's own chatter about broken files would flood the terminal; the client reports
        // a movie that cannot play in one line of its own.
        av_.av_log_set_level(AV_LOG_QUIET);
        path_ = path;
        AVFormatContext* raw = nullptr;
        if (av_.avformat_open_input(&raw, path.c_str(), KnownFormat(av_, path), nullptr) < 0) {
            error = "cannot be opened as a movie";
            return false;
        }
        format_.reset(raw);
        // Learning the streams decodes their first pictures: a file whose header already gives a
        // size too large is refused before that work.
        if (!DeclaresUsableSize(*format_, maxSide)) {
            error = "has an unusable picture size";
            return false;
        }
        if (!HeaderSuffices(*format_) && !FindStreamInfo(static_cast<int64_t>(maxSide) * maxSide)) {
            error = "holds no readable streams";
            return false;
        }
        const AVCodec* codec = nullptr;
        stream_ = av_.av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) {
            error = "holds no video the decoder knows";
            return false;
        }
        LearnSoundTrack();
        // The pictures' reader passes over the sound track, which has a reader of its own.
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (static_cast<int>(i) != stream_)
                format_->streams[i]->discard = AVDISCARD_ALL;
        AVStream* stream = format_->streams[stream_];
        codec_.reset(av_.avcodec_alloc_context3(codec));
        if (!codec_ || av_.avcodec_parameters_to_context(codec_.get(), stream->codecpar) < 0) {
            error = "video cannot be decoded";
            return false;
        }
        // A stream that gives its own size mid-way is held to the same bound before its decoder
        // makes room for such a picture (a frame of another size ends the movie all the same).
        codec_->max_pixels = static_cast<int64_t>(maxSide) * maxSide;
        if (av_.avcodec_open2(codec_.get(), codec, nullptr) < 0) {
            error = "video cannot be decoded";
            return false;
        }
        if (codec_->width <= 0 || codec_->height <= 0 || codec_->width > maxSide || codec_->height > maxSide) {
            error = "has an unusable picture size";
            return false;
        }
        SetPictureSize(codec_->width, codec_->height, areaWidth, areaHeight);
        // A decoder that holds frames back gives them out of step with the packets read, so only
        // one that gives each frame as its packet goes in has late frames passed over.
        canSkip_ = !(codec->capabilities & AV_CODEC_CAP_DELAY) && codec_->has_b_frames == 0;
        if (stream->nb_frames > 0 && stream->nb_frames < INT32_MAX)
            countHint_ = static_cast<uint32_t>(stream->nb_frames);
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            const int64_t perThousand = static_cast<int64_t>(rate.num) * 1000 / rate.den;
            // Between 1 and 120 frames a second: anything else is a broken header.
            if (perThousand >= 1000 && perThousand <= 120000)
                framesPerSecondTimes1000_ = static_cast<uint32_t>(perThousand);
        }
        for (FrameHandle& frame : frames_) {
            frame.reset(av_.av_frame_alloc());
            if (!frame) {
                error = "out of memory";
                return false;
            }
        }
        packet_.reset(av_.av_packet_alloc());
        if (!packet_) {
            error = "out of memory";
            return false;
        }
        if (!Prime()) {
            error = "holds no whole frame";
            return false;
        }
        OpenSound(sound);
        return true;
    }

    std::unique_ptr<MovieSoundSource> OpenSoundTrack(int rate, std::string& problem) override
    {
        problem.clear();
        if (rate <= 0)
            return nullptr;
        return ffmpeg::OpenSoundTrack(path_, rate, soundTrack_, problem);
    }

protected:
    bool ReadFrame(int slot, uint32_t wanted, uint32_t& number) override
    {
        AVFrame* frame = frames_[slot].get();
        for (;;) {
            const int got = av_.avcodec_receive_frame(codec_.get(), frame);
            if (got == 0) {
                // Numbered by its packet where packets may be passed over, else by its place.
                number = canSkip_ ? lastSent_ : static_cast<uint32_t>(produced_);
                if (produced_ > 0 && number <= lastNumber_)
                    number = lastNumber_ + 1;
                lastNumber_ = number;
                ++produced_;
                // The stream may change its picture size mid-way, or its pixels to a layout that
                // cannot be converted; such a frame is taken as the movie's end.
                return frame->width == SourceWidth() && frame->height == SourceHeight()
                    && av_.sws_isSupportedInput(static_cast<AVPixelFormat>(frame->format)) > 0;
            }
            if (got != AVERROR(EAGAIN) || drained_)
                return false;
            // The decoder holds nothing back here: the next packet sent gives the next frame.
            if (canSkip_)
                LookAhead(wanted);
            AVPacket* packet = NextPacket();
            if (!packet) {
                drained_ = true;
                if (av_.avcodec_send_packet(codec_.get(), nullptr) < 0)
                    return false;
                continue;
            }
            const int sent = av_.avcodec_send_packet(codec_.get(), packet);
            av_.av_packet_unref(packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                return false;
        }
    }

    void ReleaseFrame(int slot) override { av_.av_frame_unref(frames_[slot].get()); }

    bool ConvertFrame(int slot, uint32_t format, uint16_t* pixels, int pitch) override
    {
        const AVFrame& frame = *frames_[slot];
        // A picture shown at its own size is converted pixel for pixel; a larger one is scaled down
        // by the cheapest filter that still weighs neighbouring pixels.
        const Scale::Key key { SourceWidth(), SourceHeight(), frame.format, Width(), Height(),
            format == kMovieFormat565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB555LE,
            Width() == SourceWidth() && Height() == SourceHeight() ? SWS_POINT : SWS_FAST_BILINEAR };
        if (!scale_.context)
            scale_ = g_keptScale.Take();
        if (!scale_.context || !(scale_.key == key)) {
            scale_.context.reset(av_.sws_getCachedContext(nullptr, key.sourceWidth, key.sourceHeight,
                static_cast<AVPixelFormat>(key.sourceFormat), key.width, key.height, static_cast<AVPixelFormat>(key.format),
                key.filter, nullptr, nullptr, nullptr));
            scale_.key = key;
            if (!scale_.context)
                return false;
        }
        uint8_t* planes[4] = { reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr };
        int pitches[4] = { pitch * 2, 0, 0, 0 };
        return av_.sws_scale(scale_.context.get(), frame.data, frame.linesize, 0, SourceHeight(), planes, pitches) == Height();
    }

private:
    // The next packet of the picture stream from the file into `packet`; false at its end.
    bool ReadPacket(AVPacket* packet)
    {
        for (;;) {
            if (av_.av_read_frame(format_.get(), packet) < 0) {
                fileEnded_ = true;
                return false;
            }
            if (packet->stream_index == stream_)
                return true;
            av_.av_packet_unref(packet);
        }
    }

    // Reads the packets up to frame `wanted` (within kMaxQueued and kMaxQueuedBytes), letting go of
    // those before the last key frame among them: they are late, and no frame from the key frame on
    // needs them.
    void LookAhead(uint32_t wanted)
    {
        while (!fileEnded_ && queued_.size() < kMaxQueued && queuedBytes_ < kMaxQueuedBytes
            && queuedFirst_ + queued_.size() <= wanted) {
            PacketHandle packet(av_.av_packet_alloc());
            if (!packet || !ReadPacket(packet.get()))
                return;
            if (packet->flags & AV_PKT_FLAG_KEY) {
                queuedFirst_ += static_cast<uint32_t>(queued_.size());
                queued_.clear();
                queuedBytes_ = 0;
            }
            queuedBytes_ += static_cast<size_t>(std::max(packet->size, 0));
            queued_.push_back(std::move(packet));
        }
    }

    // The packet to send next, read ahead or from the file; null at the end.
    AVPacket* NextPacket()
    {
        if (!queued_.empty()) {
            av_.av_packet_move_ref(packet_.get(), queued_.front().get());
            queued_.pop_front();
            queuedBytes_ -= std::min(queuedBytes_, static_cast<size_t>(std::max(packet_->size, 0)));
        } else if (fileEnded_ || !ReadPacket(packet_.get())) {
            return nullptr;
        }
        lastSent_ = queuedFirst_++;
        return packet_.get();
    }

    // Learns the streams by reading the start of the file. Their decoders are held to pictures of
    // maxPixels, as the one that shows them is: a stream that gives its own size could otherwise
    // have pictures of any size decoded before the size is known.
    bool FindStreamInfo(int64_t maxPixels)
    {
        std::vector<AVDictionary*> options(format_->nb_streams, nullptr);
        for (AVDictionary*& o : options)
            av_.av_dict_set_int(&o, "max_pixels", maxPixels, 0);
        const int found = av_.avformat_find_stream_info(format_.get(), options.empty() ? nullptr : options.data());
        for (AVDictionary*& o : options)
            av_.av_dict_free(&o);
        return found >= 0;
    }

    // What the sound track's reader needs of the file, taken while nothing else reads it: the
    // format found (so the file is not probed again) and the sound stream's details.
    void LearnSoundTrack()
    {
        soundTrack_.format = format_->iformat;
        const AVCodec* codec = nullptr;
        soundTrack_.stream = av_.av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        soundTrack_.codec = codec;
        if (soundTrack_.stream < 0 || !codec)
            return;
        const AVStream* stream = format_->streams[soundTrack_.stream];
        soundTrack_.timeBase = stream->time_base;
        soundTrack_.parameters.reset(av_.avcodec_parameters_alloc());
        if (soundTrack_.parameters && av_.avcodec_parameters_copy(soundTrack_.parameters.get(), stream->codecpar) < 0)
            soundTrack_.parameters.reset();
    }

    const Functions& av_;
    std::string path_;
    FormatHandle format_;
    CodecHandle codec_;
    FrameHandle frames_[kSlots];
    PacketHandle packet_;
    Scale scale_;
    SoundTrackInfo soundTrack_;
    // Packets read ahead of the decoder, a bound on them, and the frame number of the first (or,
    // with none, of the next packet in the file).
    static constexpr size_t kMaxQueued = 64;
    static constexpr size_t kMaxQueuedBytes = 32 << 20;
    std::deque<PacketHandle> queued_;
    size_t queuedBytes_ = 0;
    uint32_t queuedFirst_ = 0;
    uint32_t lastSent_ = 0;
    uint32_t lastNumber_ = 0;
    uint64_t produced_ = 0;
    int stream_ = -1;
    bool canSkip_ = false;
    bool fileEnded_ = false;
    bool drained_ = false;
};

} // namespace

std::unique_ptr<MovieDecoder> OpenMovieFile(
    const std::string& path, int areaWidth, int areaHeight, SoundDevice* sound, std::string& error, int maxSide)
{
    std::string missing;
    const Functions* av = ffmpeg::Load(missing);
    if (!av) {
        error = "is skipped: the movie decoder's library cannot be loaded: " + missing;
        return nullptr;
    }
    auto decoder = std::make_unique<FfmpegMovieDecoder>(*av);
    if (!decoder->Open(path, areaWidth, areaHeight, sound, std::min(maxSide, kMaxMovieSide), error))
        return nullptr;
    return decoder;
}

} // namespace platform
