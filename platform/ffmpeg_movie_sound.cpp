// A movie's sound track over FFmpeg: libavformat reads the file (a reader of its own, apart from the
// pictures', so the sound thread never waits on the main thread), libavcodec decodes the best sound
// stream and libswresample turns it into 16-bit stereo at the sound device's rate. What the
// pictures' reader learnt of the file (its format, the stream and its details) is taken as found.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/ffmpeg_handles.h"
#include "platform/movie_sound.h"

namespace platform {
namespace {

using namespace ffmpeg;

struct ResampleFreer {
    void operator()(SwrContext* s) const { Api().swr_free(&s); }
};

// A resampler with what it was set up for: rates, the track's sample layout and its channels.
struct Resampler {
    struct Key {
        int inRate = 0, outRate = 0, inFormat = -1, channels = 0;
        uint64_t mask = 0;
        bool operator==(const Key&) const = default;
    };
    std::unique_ptr<SwrContext, ResampleFreer> context;
    Key key;
};

// The resampler of the last sound track closed, kept for the next one. Setting one up between rates
// that are no simple multiple of each other builds a filter of a thousand phases, which takes longer
// than opening the rest of the movie; set up again for the same track, it keeps that filter.
KeptConverter<Resampler> g_keptResampler;

// Sound tracks outside these bounds are broken or hostile; none a movie of the client's needs comes near.
constexpr int kMinTrackRate = 1000;
constexpr int kMaxTrackRate = 384000;
constexpr int kMaxTrackChannels = 8;
// A decoded frame that would give more than this many frames (about 24 seconds) is refused rather
// than allocated for.
constexpr int64_t kMaxFrameOutput = 1 << 20;
// A packet the decoder refuses becomes silence of its length, at most this many seconds.
constexpr int kMaxGapSeconds = 1;
// Errors in a row after which the rest of the track is given up.
constexpr int kMaxErrorsInARow = 64;

class FfmpegMovieSound final : public MovieSoundSource {
public:
    explicit FfmpegMovieSound(const Functions& av)
        : av_(av)
    {
    }
    ~FfmpegMovieSound() override { g_keptResampler.Keep(std::move(resampler_)); }

    bool Open(const std::string& path, int rate, const SoundTrackInfo& track, std::string& problem)
    {
        if (track.stream == AVERROR_STREAM_NOT_FOUND)
            return false; // a silent movie
        if (track.stream < 0 || !track.codec || !track.parameters) {
            problem = "its sound track is in a format the decoder does not know";
            return false;
        }
        av_.av_log_set_level(AV_LOG_QUIET);
        rate_ = rate;
        stream_ = track.stream;
        timeBase_ = track.timeBase;
        // The pictures' reader has found the file's format and learnt its streams: the file is not
        // probed or read ahead for them again.
        AVFormatContext* raw = nullptr;
        if (av_.avformat_open_input(&raw, path.c_str(), track.format, nullptr) < 0) {
            problem = "the file cannot be opened for its sound";
            return false;
        }
        format_.reset(raw);
        // Only the sound is read here; the demuxer passes over everything else (streams that show
        // up only as the file is read are passed over by their number).
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (static_cast<int>(i) != stream_)
                format_->streams[i]->discard = AVDISCARD_ALL;
        codec_.reset(av_.avcodec_alloc_context3(track.codec));
        if (!codec_ || av_.avcodec_parameters_to_context(codec_.get(), track.parameters.get()) < 0
            || av_.avcodec_open2(codec_.get(), track.codec, nullptr) < 0) {
            problem = "its sound track cannot be decoded";
            return false;
        }
        if (codec_->sample_rate < kMinTrackRate || codec_->sample_rate > kMaxTrackRate
            || codec_->ch_layout.nb_channels < 1 || codec_->ch_layout.nb_channels > kMaxTrackChannels) {
            problem = "its sound track has an unusable rate or number of channels";
            return false;
        }
        frame_.reset(av_.av_frame_alloc());
        packet_.reset(av_.av_packet_alloc());
        if (!frame_ || !packet_ || !MakeResampler(codec_->sample_rate, codec_->sample_fmt, codec_->ch_layout)) {
            problem = "its sound track cannot be converted";
            return false;
        }
        return true;
    }

    int Read(int16_t* out, int frames) override
    {
        int got = 0;
        while (got < frames) {
            if (pendingFrame_ >= PendingFrames()) {
                pending_.clear();
                pendingFrame_ = 0;
                if (!Refill())
                    break;
                continue;
            }
            const int n = std::min(frames - got, static_cast<int>(PendingFrames() - pendingFrame_));
            std::memcpy(out + static_cast<size_t>(got) * 2, pending_.data() + pendingFrame_ * 2, static_cast<size_t>(n) * 4);
            pendingFrame_ += static_cast<size_t>(n);
            got += n;
        }
        return got;
    }

private:
    size_t PendingFrames() const { return pending_.size() / 2; }

    bool MakeResampler(int inRate, AVSampleFormat inFormat, const AVChannelLayout& inLayout)
    {
        AVChannelLayout in {};
        // A track that names only its number of channels gets the usual layout for that number.
        if (inLayout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_.av_channel_layout_default(&in, inLayout.nb_channels);
        else if (av_.av_channel_layout_copy(&in, &inLayout) < 0)
            return false;
        // Only a layout named by its channels' mask is told apart from others; any other one is
        // set up anew.
        const Resampler::Key key { inRate, rate_, inFormat, in.nb_channels,
            in.order == AV_CHANNEL_ORDER_NATIVE ? in.u.mask : 0 };
        const bool keyed = in.order == AV_CHANNEL_ORDER_NATIVE;
        resampler_ = g_keptResampler.Take();
        if (!keyed || !resampler_.context || !(resampler_.key == key)) {
            AVChannelLayout stereo {};
            av_.av_channel_layout_default(&stereo, 2);
            SwrContext* raw = nullptr;
            const int made = av_.swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, rate_, &in, inFormat, inRate, 0, nullptr);
            resampler_.context.reset(raw);
            resampler_.key = keyed ? key : Resampler::Key {};
            if (made < 0)
                resampler_.context.reset();
        }
        av_.av_channel_layout_uninit(&in);
        // Setting up again starts from nothing held, with the filter kept when the rates are the same.
        if (!resampler_.context || av_.swr_init(resampler_.context.get()) < 0) {
            resampler_.context.reset();
            return false;
        }
        inRate_ = inRate;
        inFormat_ = inFormat;
        inChannels_ = inLayout.nb_channels;
        return true;
    }

    // Appends `count` frames of silence.
    void AddSilence(int64_t count) { pending_.resize(pending_.size() + static_cast<size_t>(count) * 2, 0); }

    // A packet or frame that could not be played keeps its place in time as silence, so what follows
    // stays in step with the pictures.
    void AddGap(int64_t duration, AVRational base)
    {
        if (duration <= 0 || base.num <= 0 || base.den <= 0)
            return;
        AddSilence(std::clamp<int64_t>(av_.av_rescale_q(duration, base, AVRational { 1, rate_ }), 0,
            static_cast<int64_t>(rate_) * kMaxGapSeconds));
    }

    void Convert(const AVFrame& frame)
    {
        if (frame.nb_samples <= 0)
            return;
        // The resampler was set up for the track's first format; a frame in another one is passed
        // over as silence rather than misread.
        if (frame.sample_rate != inRate_ || frame.format != inFormat_ || frame.ch_layout.nb_channels != inChannels_) {
            AddGap(frame.nb_samples, AVRational { 1, std::max(frame.sample_rate, 1) });
            return;
        }
        if (av_.av_rescale_rnd(frame.nb_samples, rate_, inRate_, AV_ROUND_UP) > kMaxFrameOutput)
            return;
        const int room = av_.swr_get_out_samples(resampler_.context.get(), frame.nb_samples);
        if (room <= 0)
            return;
        const size_t at = pending_.size();
        pending_.resize(at + static_cast<size_t>(room) * 2);
        uint8_t* planes[1] = { reinterpret_cast<uint8_t*>(pending_.data() + at) };
        const int made = av_.swr_convert(resampler_.context.get(), planes, room,
            const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
        pending_.resize(at + static_cast<size_t>(std::max(made, 0)) * 2);
    }

    // What the resampler still holds once the track has ended.
    void Flush()
    {
        const int room = av_.swr_get_out_samples(resampler_.context.get(), 0);
        if (room <= 0)
            return;
        const size_t at = pending_.size();
        pending_.resize(at + static_cast<size_t>(room) * 2);
        uint8_t* planes[1] = { reinterpret_cast<uint8_t*>(pending_.data() + at) };
        const int made = av_.swr_convert(resampler_.context.get(), planes, room, nullptr, 0);
        pending_.resize(at + static_cast<size_t>(std::max(made, 0)) * 2);
    }

    // Decodes until some sound (or silence for a broken stretch) is pending; false at the end.
    bool Refill()
    {
        while (!ended_ && pending_.empty()) {
            if (errorsInARow_ >= kMaxErrorsInARow) {
                ended_ = true;
                break;
            }
            const int received = av_.avcodec_receive_frame(codec_.get(), frame_.get());
            if (received == 0) {
                errorsInARow_ = 0;
                Convert(*frame_);
                av_.av_frame_unref(frame_.get());
                continue;
            }
            if (received == AVERROR_EOF) {
                Flush();
                ended_ = true;
                break;
            }
            if (received != AVERROR(EAGAIN)) {
                ++errorsInARow_;
                continue;
            }
            if (drained_) {
                ended_ = true;
                break;
            }
            if (av_.av_read_frame(format_.get(), packet_.get()) < 0) {
                drained_ = true;
                if (av_.avcodec_send_packet(codec_.get(), nullptr) < 0)
                    ended_ = true;
                continue;
            }
            if (packet_->stream_index != stream_) {
                av_.av_packet_unref(packet_.get());
                continue;
            }
            const int64_t duration = packet_->duration;
            const int sent = av_.avcodec_send_packet(codec_.get(), packet_.get());
            av_.av_packet_unref(packet_.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                ++errorsInARow_;
                AddGap(duration, timeBase_);
            }
        }
        return !pending_.empty();
    }

    const Functions& av_;
    FormatHandle format_;
    CodecHandle codec_;
    FrameHandle frame_;
    PacketHandle packet_;
    Resampler resampler_;
    int stream_ = -1;
    AVRational timeBase_ { 0, 1 };
    int rate_ = 0;
    int inRate_ = 0;
    int inChannels_ = 0;
    AVSampleFormat inFormat_ = AV_SAMPLE_FMT_NONE;
    std::vector<int16_t> pending_; // converted stereo frames not yet read
    size_t pendingFrame_ = 0;
    int errorsInARow_ = 0;
    bool drained_ = false;
    bool ended_ = false;
};

} // namespace

namespace ffmpeg {

std::unique_ptr<MovieSoundSource> OpenSoundTrack(
    const std::string& path, int rate, const SoundTrackInfo& track, std::string& problem)
{
    problem.clear();
    if (rate <= 0)
        return nullptr;
    auto source = std::make_unique<FfmpegMovieSound>(Api());
    if (!source->Open(path, rate, track, problem))
        return nullptr;
    return source;
}

} // namespace ffmpeg

} // namespace platform
