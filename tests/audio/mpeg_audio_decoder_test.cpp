// The MPEG audio decoder's frame layer, filterbanks and behaviour on damaged streams.
#include <cstring>

#include <gtest/gtest.h>

#include "audio/mpeg_audio_decoder.h"
#include "testkit/audiokit/bit_writer.h"
#include "testkit/audiokit/layer1_writer.h"
#include "testkit/mpegref/mpg123_reference.h"
#include "tests/audio/mpeg_test_support.h"

class MpegAudioDecoderTestPeer {
public:
    static void SynthesizeFixed(CMpegAudioDecoder& d, int16_t* out, const int16_t* in)
    {
        d.m_channels = 1;
        d.SynthesizeFixed(out, in);
    }
    static void ToFixedPoint(const float* in, int16_t* out) { CMpegAudioDecoder::ToFixedPoint(in, out); }
};

namespace {

using namespace mpegtest;
using Peer = MpegAudioDecoderTestPeer;

uint32_t Word(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Offsets of the frames of a stream, by walking its headers.
std::vector<size_t> FrameOffsets(const std::vector<uint8_t>& stream)
{
    std::vector<size_t> offsets;
    CMpegAudioDecoder parser;
    for (size_t at = 0; at + 4 <= stream.size() && parser.ParseHeader(Word(stream, at)) == 0;
         at += 4 + size_t(parser.FrameSize()))
        offsets.push_back(at);
    return offsets;
}

// One MPEG-1 Layer III frame, 128 kbit/s, 44100 Hz, single channel (417 bytes), whose two granules
// carry the given side information and main data.
struct GranuleFields {
    int part23Length = 0;
    int bigValues = 0;
    int globalGain = 0;
    int tableSelect = 0;
};
std::vector<uint8_t> MonoLayer3Frame(int mainDataBegin, const GranuleFields& g, const std::vector<uint8_t>& mainData)
{
    std::vector<uint8_t> frame;
    audiokit::BitWriter w(frame);
    w.Put(0xFFFB90C0, 32);
    w.Put(uint32_t(mainDataBegin), 9);
    w.Put(0, 5);
    w.Put(0, 4);
    for (int gr = 0; gr < 2; ++gr) {
        w.Put(uint32_t(g.part23Length), 12);
        w.Put(uint32_t(g.bigValues), 9);
        w.Put(uint32_t(g.globalGain), 8);
        w.Put(0, 4); // scalefac_compress
        w.Put(0, 1); // no window switching
        for (int r = 0; r < 3; ++r)
            w.Put(uint32_t(g.tableSelect), 5);
        w.Put(15, 4);
        w.Put(7, 3);
        w.Put(0, 3); // preflag, scalefac_scale, count1 table
    }
    frame.insert(frame.end(), mainData.begin(), mainData.end());
    frame.resize(417, 0);
    return frame;
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& frame, int times)
{
    std::vector<uint8_t> s;
    for (int i = 0; i < times; ++i)
        s.insert(s.end(), frame.begin(), frame.end());
    return s;
}

TEST(MpegAudioDecoder, ParsesHeaders)
{
    struct Row {
        uint32_t word;
        int result;
        int layer = 0;
        int rate = 0;
        int channels = 0;
        int frameSize = 0; // bytes after the header
    };
    const Row rows[] = {
        { 0xFFFB9000, 0, 3, 44100, 2, 413 }, // MPEG-1 Layer III, 128 kbit/s
        { 0xFFFB9200, 0, 3, 44100, 2, 414 }, // padded
        { 0xFFFB90C0, 0, 3, 44100, 1, 413 }, // single channel
        { 0xFFF39000, 0, 3, 22050, 2, 257 }, // low rate, 80 kbit/s: 522 halved, less the header
        { 0xFFFDA000, 0, 2, 44100, 2, 622 }, // Layer II, 192 kbit/s
        { 0xFFFFC000, 0, 1, 44100, 2, 412 }, // Layer I, 384 kbit/s: 104 slots of 4 bytes
        { 0xFFFFC200, 0, 1, 44100, 2, 416 }, // Layer I padding adds a slot
        { 0xFFE39000, -1 }, // MPEG-2.5 has an 11-bit sync only
        { 0xFFFB0000, -1 }, // free format
        { 0xFFFBF000, -1 }, // bit-rate index 15
        { 0xFFF99000, -1 }, // layer code 0
        { 0xFFFB9C00, -1 }, // sampling index 3 is reserved
        { 0x00FB9000, -1 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        CMpegAudioDecoder d;
        const uint8_t bytes[4]
            = { uint8_t(r.word >> 24), uint8_t(r.word >> 16), uint8_t(r.word >> 8), uint8_t(r.word) };
        EXPECT_EQ(d.ParseHeader(r.word), r.result);
        EXPECT_EQ(d.OpenMemory(bytes, 4), r.result);
        // The frame search reads frame sizes without a decoder.
        EXPECT_EQ(CMpegAudioDecoder::HeaderFrameSize(r.word), r.result == 0 ? r.frameSize : -1);
        if (r.result != 0)
            continue;
        EXPECT_EQ(d.Layer(), r.layer);
        EXPECT_EQ(d.SamplingRate(), r.rate);
        EXPECT_EQ(d.Channels(), r.channels);
        EXPECT_EQ(d.FrameSize(), r.frameSize);
    }
}

TEST(MpegAudioDecoder, DropsTheStartUpDelayOnceAndRewinds)
{
    const std::vector<uint8_t> stream = LoadStream("l3_44k_joint_128.mp3");
    const size_t frames = FrameOffsets(stream).size();
    ASSERT_GT(frames, 50u);
    CMpegAudioDecoder d;
    ASSERT_EQ(d.OpenMemory(stream.data(), stream.size()), 0);
    EXPECT_EQ(d.SamplingRate(), 44100);
    // 1105 stereo samples (4420 bytes) of the first frame are not delivered.
    const std::vector<int16_t> first = DecodeAll(d, 1000);
    EXPECT_EQ(first.size() * 2, frames * 4608 - 4420);
    uint8_t byte;
    EXPECT_EQ(d.Read(&byte, 1), 0u);
    d.Rewind();
    const std::vector<int16_t> again = DecodeAll(d, 4608);
    EXPECT_EQ(again.size() * 2, frames * 4608);
    // Reopening starts afresh: the same samples as the first time.
    ASSERT_EQ(d.OpenMemory(stream.data(), stream.size()), 0);
    EXPECT_EQ(DecodeAll(d, 333), first);
    d.Close();
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.Read(&byte, 1), 0u);
}

TEST(MpegAudioDecoder, RefusesMpeg25AndFreeFormat)
{
    for (const char* name : { "l3_8k_mono_16.mp3", "l3_44k_free_96.mp3" }) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> stream = LoadStream(name);
        ASSERT_FALSE(stream.empty());
        CMpegAudioDecoder d;
        EXPECT_EQ(d.OpenMemory(stream.data(), stream.size()), -1);
        EXPECT_FALSE(d.IsOpen());
    }
    CMpegAudioDecoder d;
    EXPECT_EQ(d.OpenMemory(nullptr, 0), -1);
}

TEST(MpegAudioDecoder, AHeaderThatDoesNotParseEndsTheRead)
{
    std::vector<uint8_t> stream = LoadStream("l3_44k_joint_128.mp3");
    const std::vector<size_t> offsets = FrameOffsets(stream);
    ASSERT_GT(offsets.size(), 10u);
    stream[offsets[6] + 2] &= 0x0F; // bit-rate index 0 in the seventh frame
    CMpegAudioDecoder d;
    ASSERT_EQ(d.OpenMemory(stream.data(), stream.size()), 0);
    EXPECT_EQ(DecodeAll(d).size() * 2, 6 * 4608 - 4420u);
}

TEST(MpegAudioDecoder, SilentFramesGiveSilence)
{
    // Layer III: side information and main data all zero.
    const std::vector<uint8_t> layer3 = Repeat(MonoLayer3Frame(0, {}, {}), 8);
    // Layer I: no subband has an allocation.
    audiokit::Layer1Options options;
    options.maxAllocation = 0;
    const std::vector<uint8_t> layer1 = audiokit::BuildLayer1Stream(8, options);
    for (const auto* stream : { &layer3, &layer1 }) {
        CMpegAudioDecoder d;
        ASSERT_EQ(d.OpenMemory(stream->data(), stream->size()), 0);
        const std::vector<int16_t> pcm = DecodeAll(d);
        EXPECT_FALSE(pcm.empty());
        EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 0), std::ptrdiff_t(pcm.size()));
    }
}

TEST(MpegAudioDecoder, FixedPointStagesSaturate)
{
    // Subband samples to 16 bits: scale 16384, nearest with ties to even, saturated both ways
    // (2.5 would otherwise be stored as -32768).
    alignas(16) float in[32] = { 2.5f, -2.5f, 1.0f, 0.5f / 16384, 1.5f / 16384, -1.5f / 16384, -2.0f, 1.99994f };
    alignas(16) int16_t out[32];
    Peer::ToFixedPoint(in, out);
    const int16_t expected[8] = { 32767, -32768, 16384, 0, 2, -2, -32768, 32767 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;

    // The filterbank: silence stays silent, a loud steady input saturates with its own sign, and
    // the sums of mirrored inputs do not wrap.
    auto settle = [](std::vector<std::pair<int, int16_t>> values) {
        CMpegAudioDecoder d;
        int16_t s[32] = {};
        for (auto [k, v] : values)
            s[k] = v;
        int16_t pcm[32] = {};
        for (int slot = 0; slot < 40; ++slot)
            Peer::SynthesizeFixed(d, pcm, s);
        return std::vector<int16_t>(pcm, pcm + 32);
    };
    for (int16_t v : settle({}))
        EXPECT_EQ(v, 0);
    for (int16_t v : settle({ { 0, 32767 } }))
        EXPECT_EQ(v, 32767);
    for (int16_t v : settle({ { 0, -32768 } }))
        EXPECT_EQ(v, -32768);
    const std::vector<int16_t> quiet = settle({ { 0, 6000 }, { 31, 6000 } });
    const std::vector<int16_t> loud = settle({ { 0, 12000 }, { 31, 12000 } });
    for (int i = 0; i < 32; ++i) {
        if (loud[i] == 32767 || loud[i] == -32768)
            EXPECT_EQ(loud[i] > 0, quiet[i] > 0) << i;
        else
            EXPECT_NEAR(loud[i], 2 * quiet[i], 6) << i;
    }
}

TEST(MpegAudioDecoder, Layer1MatchesTheReference)
{
    struct Row {
        const char* name;
        audiokit::Layer1Options options;
    };
    auto make = [](bool mpeg1, int bitrate, int rate, int mode, int ext, bool crc, bool padding) {
        audiokit::Layer1Options o;
        o.mpeg1 = mpeg1;
        o.bitrateIndex = bitrate;
        o.samplingIndex = rate;
        o.mode = mode;
        o.modeExtension = ext;
        o.crc = crc;
        o.padding = padding;
        return o;
    };
    const Row rows[] = {
        { "stereo 44100 384", make(true, 12, 0, 0, 0, false, false) },
        { "joint stereo, bound 4", make(true, 12, 1, 1, 0, false, false) },
        { "joint stereo, bound 12", make(true, 10, 0, 1, 2, true, false) },
        { "dual channel 32000", make(true, 8, 2, 2, 0, false, true) },
        { "mono 48000 with CRC", make(true, 6, 1, 3, 0, true, false) },
        { "low rate 22050, padded", make(false, 14, 0, 0, 0, false, true) },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<uint8_t> stream = audiokit::BuildLayer1Stream(40, r.options, 7);
        const mpegref::ReferencePcm ref = mpegref::DecodeWithMpg123(stream);
        ASSERT_TRUE(ref.ok);
        CMpegAudioDecoder d;
        ASSERT_EQ(d.OpenMemory(stream.data(), stream.size()), 0);
        const std::vector<int16_t> ours = DecodeAll(d);
        const size_t delay = 545 * size_t(ref.channels);
        EXPECT_EQ(ours.size() + delay, ref.samples.size());
        const Difference diff = Compare(ours, ref.samples, delay);
        EXPECT_EQ(diff.withinOne, 1.0);
    }
}

// Damaged streams: decoding stops or goes on, never reading outside the stream or the tables
// (the sanitizer build checks the reads), and never delivers more than the stream can hold.
TEST(MpegAudioDecoder, SurvivesDamagedStreams)
{
    const std::vector<uint8_t> good = LoadStream("l3_44k_joint_128.mp3");
    const std::vector<size_t> offsets = FrameOffsets(good);
    ASSERT_GT(offsets.size(), 20u);
    // Every frame's part2_3_length and big_values at their maxima: the Huffman regions run past
    // the granule and into the bytes of other frames.
    GranuleFields greedy;
    greedy.part23Length = 4095;
    greedy.bigValues = 511;
    greedy.globalGain = 255;
    greedy.tableSelect = 24;
    const std::vector<uint8_t> ones(400, 0xFF);
    struct Row {
        const char* name;
        std::vector<uint8_t> stream;
        size_t maxFrames;
    };
    std::vector<Row> rows;
    rows.push_back(
        { "truncated in a frame", std::vector<uint8_t>(good.begin(), good.begin() + long(offsets[10] + 100)), 11 });
    rows.push_back({ "truncated in the side information", std::vector<uint8_t>(good.begin(), good.begin() + 20), 1 });
    {
        std::vector<uint8_t> s = good;
        s[offsets[5] + 2] = uint8_t((s[offsets[5] + 2] & 0x0F) | 0x10); // claims 32 kbit/s
        rows.push_back({ "a header that lies about its size", s, offsets.size() });
    }
    {
        std::vector<uint8_t> s = good;
        for (size_t at : offsets) // main_data_begin 511 in every frame
            s[at + 4] = 0xFF, s[at + 5] |= 0x80;
        rows.push_back({ "main data before anything read", s, offsets.size() });
    }
    rows.push_back({ "Huffman codes of all ones past the granule", Repeat(MonoLayer3Frame(0, greedy, ones), 12), 12 });
    rows.push_back({ "and reaching back 511 bytes", Repeat(MonoLayer3Frame(511, greedy, ones), 12), 12 });
    {
        GranuleFields missing = greedy;
        missing.tableSelect = 14; // a table the standard leaves out
        rows.push_back({ "a table that does not exist", Repeat(MonoLayer3Frame(0, missing, ones), 4), 4 });
    }
    {
        std::vector<uint8_t> s(good.begin(), good.begin() + long(offsets[8]));
        for (int i = 0; i < 3000; ++i)
            s.push_back(uint8_t(i * 37 + 11));
        rows.push_back({ "garbage after good frames", s, 8 });
    }
    {
        std::vector<uint8_t> s = good;
        for (size_t i = 0; i < s.size(); i += 97)
            s[i] ^= 0x5A; // scattered bit errors, headers included
        rows.push_back({ "bit errors", s, offsets.size() });
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (bool floatPath : { false, true }) {
            CMpegAudioDecoder d;
            d.SetLayer3FloatSynthesisForTest(floatPath);
            if (d.OpenMemory(r.stream.data(), r.stream.size()) != 0)
                continue;
            const std::vector<int16_t> pcm = DecodeAll(d, 1111);
            EXPECT_LE(pcm.size() * 2, r.maxFrames * 4608);
        }
    }
}

} // namespace
