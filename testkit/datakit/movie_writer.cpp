/*
 * Encodes pictures and an optional sound track, both computed by callbacks, into an AVI file
 * through FFmpeg. WriteMovieFile sets up the streams, opens the file, writes the header, feeds the
 * encoders in time order, flushes them and writes the trailer; FFmpeg needs the streams in place
 * before the header. Writer owns what is allocated along the way, so each early return cleans up
 * through its destructor. DemoIntroMovie only describes a movie, whose callbacks run later during
 * encoding.
 */
#include "testkit/datakit/movie_writer.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace datakit {
namespace {

// One stream being encoded.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    // The free calls accept null, so a half-built encoder is fine here. The stream is not freed
    // because it belongs to the format context.
    ~Encoder()
    {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

struct Writer {
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    Encoder video;
    Encoder sound;
    // This body runs before the Encoder members are destroyed, so the streams go first and the
    // codecs after. The output must be closed separately, since freeing the format context does
    // not close it.
    ~Writer()
    {
        av_packet_free(&packet);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Returns false so that callers can report and leave in one statement; a null `error` discards the
// reason.
bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// Moves finished packets from the encoder to the file. One frame sent may yield no packet or
// several, so this runs after every send and once more after the flush.
bool Drain(Writer& w, Encoder& e)
{
    while (avcodec_receive_packet(e.codec, w.packet) == 0) {
        // The muxer may replace the stream's time base when the header is written, so timestamps
        // are converted from the encoder's units. The write call then takes over the packet's data
        // and leaves the packet blank for the next round.
        av_packet_rescale_ts(w.packet, e.codec->time_base, e.stream->time_base);
        w.packet->stream_index = e.stream->index;
        if (av_interleaved_write_frame(w.format, w.packet) < 0)
            return false;
    }
    return true;
}

// On failure, whatever was allocated stays in `e` and `w` for their destructors.
bool AddStream(Writer& w, Encoder& e, const AVCodec* codec)
{
    e.stream = avformat_new_stream(w.format, nullptr);
    e.codec = avcodec_alloc_context3(codec);
    e.frame = av_frame_alloc();
    return e.stream && e.codec && e.frame;
}

bool OpenStream(Writer& w, Encoder& e, const AVCodec* codec)
{
    // This flag must be set before the codec opens, because that is when the encoder decides where
    // its headers go.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, codec, nullptr) < 0)
        return false;
    e.stream->time_base = e.codec->time_base;
    // Copied only after opening, when the encoder has filled in its extra data.
    return avcodec_parameters_from_context(e.stream->codecpar, e.codec) >= 0;
}

bool SetUpVideo(Writer& w, const MovieSpec& spec)
{
    const AVCodec* codec = avcodec_find_encoder(spec.uncompressed ? AV_CODEC_ID_RAWVIDEO : AV_CODEC_ID_FFV1);
    if (!codec || !AddStream(w, w.video, codec))
        return false;
    AVCodecContext* c = w.video.codec;
    c->width = spec.width;
    c->height = spec.height;
    c->time_base = AVRational { 1, spec.framesPerSecond };
    c->framerate = AVRational { spec.framesPerSecond, 1 };
    // Uncompressed AVI pictures are 32-bit BGR words.
    c->pix_fmt = spec.uncompressed ? AV_PIX_FMT_BGRA : AV_PIX_FMT_0RGB32;
    if (spec.keyFrameInterval > 0)
        c->gop_size = spec.keyFrameInterval;
    if (!OpenStream(w, w.video, codec))
        return false;
    AVFrame* f = w.video.frame;
    f->format = c->pix_fmt;
    f->width = spec.width;
    f->height = spec.height;
    // One picture buffer is allocated here and reused for every frame.
    return av_frame_get_buffer(f, 0) >= 0;
}

bool SetUpSound(Writer& w, const MovieSoundSpec& sound)
{
    const bool pcm = sound.codec == MovieSoundSpec::Codec::kPcm;
    const AVCodec* codec = avcodec_find_encoder(pcm ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_MP2);
    if (!codec || !AddStream(w, w.sound, codec))
        return false;
    AVCodecContext* c = w.sound.codec;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = sound.sampleRate;
    av_channel_layout_default(&c->ch_layout, sound.channels);
    c->time_base = AVRational { 1, sound.sampleRate };
    if (!pcm)
        c->bit_rate = 64000 * sound.channels;
    return OpenStream(w, w.sound, codec);
}

bool WriteVideoFrame(Writer& w, const MovieSpec& spec, int n)
{
    AVFrame* f = w.video.frame;
    // The encoder may still hold a reference to the previous picture; this gives the frame its own
    // buffer before the pixels are overwritten.
    if (av_frame_make_writable(f) < 0)
        return false;
    // Rows are found through linesize, which may be larger than four bytes times the width because
    // of padding.
    for (int y = 0; y < spec.height; ++y) {
        // 0RGB32 and BGRA are one native 32-bit word per pixel: 0xAARRGGBB.
        auto* row = reinterpret_cast<uint32_t*>(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0]);
        for (int x = 0; x < spec.width; ++x)
            row[x] = 0xFF000000u | (spec.pixel(n, x, y) & 0xFFFFFF);
    }
    // The time base is one frame, so the frame number is the timestamp.
    f->pts = n;
    return avcodec_send_frame(w.video.codec, f) >= 0 && Drain(w, w.video);
}

// Encodes the samples from `first` on, one encoder frame's worth; sets `first` past them.
bool WriteSoundFrame(Writer& w, const MovieSoundSpec& sound, int64_t& first)
{
    AVCodecContext* c = w.sound.codec;
    // MP2 takes whole frames only (the last one is padded with silence); PCM takes any length.
    const bool fixed = c->frame_size > 0;
    const int size = fixed ? c->frame_size : 1024;
    // With 1500 samples, PCM sends 1024 and then 476, while MP2 sends two frames of 1152, the last
    // 804 samples being silence.
    const int count = fixed ? size : static_cast<int>(std::min<int64_t>(size, sound.samples - first));
    AVFrame* f = w.sound.frame;
    // Drops the last buffer and resets every field, which is why format, rate and layout are set
    // again each time.
    av_frame_unref(f);
    f->format = c->sample_fmt;
    f->sample_rate = c->sample_rate;
    f->nb_samples = count;
    if (av_channel_layout_copy(&f->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(f, 0) < 0)
        return false;
    auto* out = reinterpret_cast<int16_t*>(f->data[0]);
    for (int i = 0; i < count; ++i)
        for (int ch = 0; ch < sound.channels; ++ch) {
            const int64_t index = first + i;
            out[i * sound.channels + ch] = index < sound.samples ? sound.sample(index, ch) : int16_t(0);
        }
    f->pts = first;
    // With MP2 this can pass the track's length, which still ends the caller's loop.
    first += count;
    return avcodec_send_frame(c, f) >= 0 && Drain(w, w.sound);
}

} // namespace

bool WriteMovieFile(const std::string& path, const MovieSpec& spec, std::string* error)
{
    Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0 || !w.format)
        return Fail(error, "no AVI muxer");
    if (!SetUpVideo(w, spec))
        return Fail(error, "the FFV1 encoder refuses the picture");
    if (spec.sound && !SetUpSound(w, *spec.sound))
        return Fail(error, "the sound encoder refuses the sound track");
    // Opened only after both encoders accept their settings, so a refused setup does not create or
    // truncate the file.
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail(error, "cannot create the file");
    if (avformat_write_header(w.format, nullptr) < 0)
        return Fail(error, "cannot write the header");
    w.packet = av_packet_alloc();
    if (!w.packet)
        return Fail(error, "out of memory");

    // Pictures and sound go in in time order, as a player reads them.
    int frame = 0;
    int64_t sample = 0;
    const int64_t samples = spec.sound ? spec.sound->samples : 0;
    while (frame < spec.frames || sample < samples) {
        // Compares sample / sampleRate with frame / framesPerSecond by cross-multiplying, which
        // avoids rounding. At 22050 Hz and 25 frames a second, picture 1 is due at sample 882:
        // after picture 0, sound goes in from sample 0 to 1152, then picture 1 follows. Once one
        // track runs out, the other continues alone.
        const bool soundFirst = sample < samples
            && (frame >= spec.frames
                || sample * spec.framesPerSecond < static_cast<int64_t>(frame) * spec.sound->sampleRate);
        if (soundFirst ? !WriteSoundFrame(w, *spec.sound, sample) : !WriteVideoFrame(w, spec, frame++))
            return Fail(error, "encoding");
    }
    // A null frame tells the encoder that no more input comes, so it releases what it held back.
    // Both encoders must be emptied before the trailer is written.
    if (avcodec_send_frame(w.video.codec, nullptr) < 0 || !Drain(w, w.video))
        return Fail(error, "encoding");
    if (spec.sound && (avcodec_send_frame(w.sound.codec, nullptr) < 0 || !Drain(w, w.sound)))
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
        // The sun's centre climbs from y = 150 in frame 0 to y = 40 in frame 199.
        const int sunX = 160, sunY = static_cast<int>(150 - 110 * t);
        const int hill = 120 + static_cast<int>(12 * std::sin(x / 28.0)) + static_cast<int>(6 * std::sin(x / 9.0));
        // Tested before the sun so that the hills cover it: at x = 160 the ridge is at y = 109,
        // well above the sun's first position.
        if (y >= hill)
            return (y - hill) / 8 % 2 ? 0x284818u : 0x305820u;
        const int dx = x - sunX, dy = y - sunY;
        if (dx * dx + dy * dy < 18 * 18)
            return 0xF8D040u;
        const int band = y / 16;
        // The cap and mask keep each channel a multiple of 8 no higher than 248. In the last frame
        // at y = 100, band 6 gives red 40 + 160 + 48 = 248, green 168 and blue 160.
        const int r = std::min(248, static_cast<int>(40 + 160 * t) + band * 8) & 0xF8;
        const int g = std::min(248, static_cast<int>(24 + 96 * t) + band * 8) & 0xF8;
        const int b = std::min(248, static_cast<int>(96 + 64 * t)) & 0xF8;
        return static_cast<uint32_t>(r << 16 | g << 8 | b);
    };
    // An A major chord over the whole movie, swelling in over two seconds and dying away over the
    // last three; the fifth leans a little to the right.
    MovieSoundSpec sound;
    sound.sampleRate = 22050;
    sound.channels = 2;
    // Matches the picture's length: 22050 * 200 / 25 = 176400 samples, or 8 seconds.
    sound.samples = static_cast<int64_t>(sound.sampleRate) * spec.frames / spec.framesPerSecond;
    // Rate and total are captured by value because `sound` is gone by the time the encoder asks
    // for samples.
    sound.sample = [rate = sound.sampleRate, total = sound.samples](int64_t index, int channel) -> int16_t {
        constexpr double kPi = 3.14159265358979323846;
        const double t = static_cast<double>(index) / rate;
        const double length = static_cast<double>(total) / rate;
        // The smallest of the three wins: 0.5 after one second, 1 in the middle, and a third when
        // one second is left.
        const double swell = std::min({ 1.0, t / 2.0, (length - t) / 3.0 });
        const double fifth = channel == 0 ? 0.7 : 1.0;
        const double v = std::sin(2 * kPi * 220.0 * t) + 0.8 * std::sin(2 * kPi * 277.18 * t)
            + 0.7 * fifth * std::sin(2 * kPi * 329.63 * t) + 0.3 * std::sin(2 * kPi * 440.0 * t);
        // The four amplitudes add up to at most 2.8, so the peak of 8400 fits 16 bits.
        return static_cast<int16_t>(std::lround(std::max(0.0, swell) * v * 3000.0));
    };
    spec.sound = sound;
    return spec;
}

} // namespace datakit
