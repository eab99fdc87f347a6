// Decoded PCM against the reference decoder (libmpg123) on the same streams.
//
// Tolerances. The reference synthesises in floating point and rounds to the nearest integer.
// - Layers I and II, and Layer III through the floating-point filterbank (the test switch), go
//   through our floating-point filterbank, which truncates toward zero: every sample is within
//   1 LSB of the reference, so the difference is at most the 0.7 LSB rms of truncation against
//   rounding (0.75 allowed), its mean about 0, and it lies about 77 dB below these signals (70
//   required; 90 dB is out of reach for any decoder that does not round exactly as the reference
//   does).
// - Layer III as played goes through the fixed-point stage, whose formats are fixed: subband
//   samples of 16 bits at scale 16384 are steps of 2 output LSB, each of the ~24 active subbands
//   adds its rounding noise (about sqrt(24 / 3) = 2.8 LSB rms), and the flooring shifts of the
//   transform and the window add a bias of about -1.7 LSB. So about a third of the samples are
//   within 1 LSB (a quarter required), the difference is about 3 LSB rms (4 allowed), its mean
//   about -1.7 LSB (within 0.4), its peak under 20 LSB (24 allowed), and the signal-to-noise ratio
//   about 64 dB (60 required).
//   The bitstream decoding itself is checked exactly by the floating-point comparison above.
#include <gtest/gtest.h>

#include "testkit/audiokit/layer3_writer.h"
#include "testkit/mpegref/mpg123_reference.h"
#include "tests/audio/mpeg_test_support.h"

namespace {

using namespace mpegtest;

struct Case {
    const char* file;
    int layer;
    int rate;
    int channels;
};

constexpr Case kStreams[] = {
    { "l3_44k_joint_128.mp3", 3, 44100, 2 },
    { "l3_44k_stereo_vbr.mp3", 3, 44100, 2 },
    { "l3_44k_ms_192.mp3", 3, 44100, 2 },
    { "l3_44k_info_128.mp3", 3, 44100, 2 },
    { "l3_48k_stereo_160.mp3", 3, 48000, 2 },
    { "l3_32k_mono_64.mp3", 3, 32000, 1 },
    { "l3_32k_joint_crc_96.mp3", 3, 32000, 2 },
    { "l3_22k_joint_64.mp3", 3, 22050, 2 },
    { "l3_24k_stereo_crc_48.mp3", 3, 24000, 2 },
    { "l3_16k_mono_vbr.mp3", 3, 16000, 1 },
    { "l2_44k_joint_128.mp2", 2, 44100, 2 },
    { "l2_44k_stereo_256.mp2", 2, 44100, 2 },
    { "l2_48k_stereo_96.mp2", 2, 48000, 2 },
    { "l2_48k_mono_64_crc.mp2", 2, 48000, 1 },
    { "l2_32k_stereo_96.mp2", 2, 32000, 2 },
    { "l2_32k_mono_192.mp2", 2, 32000, 1 },
    { "l2_24k_joint_64.mp2", 2, 24000, 2 },
    { "l2_16k_mono_32.mp2", 2, 16000, 1 },
};

constexpr int kDelay[4] = { 0, 545, 481, 1105 };

// The bounds above: `fixed` for Layer III through the fixed-point stage, else the floating-point
// filterbank.
void ExpectWithinBounds(const Difference& d, bool fixed)
{
    ASSERT_GT(d.compared, 10000u);
    if (fixed) {
        EXPECT_GT(d.withinOne, 0.25);
        EXPECT_LE(d.maxDiff, 24);
        EXPECT_LE(d.rmsDiff, 4.0);
        EXPECT_NEAR(d.meanDiff, -1.7, 0.4);
        EXPECT_GE(d.snrDb, 60.0);
    } else {
        EXPECT_EQ(d.withinOne, 1.0);
        EXPECT_LE(d.maxDiff, 1);
        EXPECT_LE(d.rmsDiff, 0.75);
        EXPECT_NEAR(d.meanDiff, 0.0, 0.05);
        EXPECT_GE(d.snrDb, 70.0);
    }
}

// Decodes a stream both ways (Layer III through either filterbank) and holds each to its bounds.
void CompareWithReference(const std::vector<uint8_t>& stream, int layer, int rate, int channels)
{
    const mpegref::ReferencePcm ref = mpegref::DecodeWithMpg123(stream);
    ASSERT_TRUE(ref.ok);
    for (bool floatPath : { false, true }) {
        SCOPED_TRACE(floatPath ? "float" : "fixed");
        CMpegAudioDecoder decoder;
        decoder.SetLayer3FloatSynthesisForTest(floatPath);
        ASSERT_EQ(decoder.OpenMemory(stream.data(), stream.size()), 0);
        EXPECT_EQ(decoder.SamplingRate(), rate);
        EXPECT_EQ(decoder.Channels(), channels);
        const std::vector<int16_t> ours = DecodeAll(decoder);
        EXPECT_EQ(ours.size() + size_t(kDelay[layer] * channels), ref.samples.size());
        const Difference d = Compare(ours, ref.samples, size_t(kDelay[layer] * channels));
        ExpectWithinBounds(d, layer == 3 && !floatPath);
    }
}

TEST(MpegReference, EncodedStreams)
{
    for (const Case& c : kStreams) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> stream = LoadStream(c.file);
        ASSERT_FALSE(stream.empty());
        CompareWithReference(stream, c.layer, c.rate, c.channels);
    }
}

// Streams the encoder never makes: intensity stereo, at the MPEG-1 and the low sampling rates,
// alone and with middle/side, and mixed blocks among every other block type. The reference decoder
// departs from 13818-3 in low-rate mixed blocks under intensity stereo (it reads their intensity
// positions from the MPEG-1 places of the scale factors), so those come only without intensity
// stereo here; the writer keeps to what both decoders read alike in the other cases.
TEST(MpegReference, HandBuiltIntensityStereoAndMixedBlocks)
{
    using audiokit::Layer3Block;
    const Layer3Block kLong { 0, false }, kStart { 1, false }, kShort { 2, false }, kMixed { 2, true },
        kStop { 3, false };
    struct Row {
        const char* name;
        bool mpeg1;
        int samplingIndex;
        int rate;
        int mode;
        int modeExtension;
        bool crc;
        std::vector<Layer3Block> blocks;
    };
    const Row rows[] = {
        { "MPEG-1 44100 intensity, long blocks", true, 0, 44100, 1, 1, false, { kLong } },
        { "MPEG-1 48000 intensity and m/s, switching", true, 1, 48000, 1, 3, false,
            { kLong, kStart, kMixed, kMixed, kStop, kStart, kShort, kMixed, kStop } },
        { "MPEG-1 32000 intensity, short and mixed", true, 2, 32000, 1, 1, true, { kMixed, kShort, kMixed } },
        { "MPEG-1 44100 stereo, mixed", true, 0, 44100, 0, 0, false, { kStart, kMixed, kMixed, kStop } },
        { "MPEG-1 48000 mono, mixed", true, 1, 48000, 3, 0, false, { kLong, kStart, kMixed, kShort, kStop } },
        { "MPEG-2 22050 intensity, long blocks", false, 0, 22050, 1, 1, false, { kLong } },
        { "MPEG-2 24000 intensity and m/s, switching", false, 1, 24000, 1, 3, false,
            { kLong, kStart, kShort, kShort, kStop } },
        { "MPEG-2 22050 m/s, mixed", false, 0, 22050, 1, 2, false, { kStart, kMixed, kShort, kMixed, kStop } },
        { "MPEG-2 16000 mono, mixed", false, 2, 16000, 3, 0, true, { kStart, kMixed, kMixed, kStop } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        audiokit::Layer3Options o;
        o.mpeg1 = r.mpeg1;
        o.samplingIndex = r.samplingIndex;
        o.mode = r.mode;
        o.modeExtension = r.modeExtension;
        o.crc = r.crc;
        o.blocks = r.blocks;
        CompareWithReference(audiokit::BuildLayer3Stream(40, o, 11), 3, r.rate, r.mode == 3 ? 1 : 2);
    }
}

} // namespace
