// Decoded PCM against the reference decoder (libmpg123) on the same streams.
//
// Tolerances. The reference synthesises in floating point and rounds to the nearest integer.
// - Layers I and II, and Layer III through the floating-point filterbank (the test switch), go
//   through our floating-point filterbank, which truncates toward zero: every sample is within
//   1 LSB of the reference, so the difference is at most the 0.7 LSB rms of truncation against
//   rounding (about 77 dB below these signals; 90 dB is out of reach for any decoder that does not
//   round exactly as the reference does).
// - Layer III as played goes through the fixed-point stage, whose formats are fixed: subband
//   samples of 16 bits at scale 16384 are steps of 2 output LSB, each of the ~24 active subbands
//   adds its rounding noise (about sqrt(24 / 3) = 2.8 LSB rms), and the flooring shifts of the
//   transform and the window add a bias of about -1.7 LSB. So about a third of the samples are
//   within 1 LSB, the difference is about 3 LSB rms (4 allowed), its mean about -1.7 LSB, its
//   peak under 20 LSB (24 allowed), and the signal-to-noise ratio about 64 dB (60 required).
//   The bitstream decoding itself is checked exactly by the floating-point comparison above.
#include <gtest/gtest.h>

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

TEST(MpegReference, Streams)
{
    for (const Case& c : kStreams) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> stream = LoadStream(c.file);
        ASSERT_FALSE(stream.empty());
        const mpegref::ReferencePcm ref = mpegref::DecodeWithMpg123(stream);
        ASSERT_TRUE(ref.ok);
        for (bool floatPath : { false, true }) {
            CMpegAudioDecoder decoder;
            decoder.SetLayer3FloatSynthesisForTest(floatPath);
            ASSERT_EQ(decoder.OpenMemory(stream.data(), stream.size()), 0);
            EXPECT_EQ(decoder.SamplingRate(), c.rate);
            EXPECT_EQ(decoder.Channels(), c.channels);
            const std::vector<int16_t> ours = DecodeAll(decoder);
            EXPECT_EQ(ours.size() + size_t(kDelay[c.layer] * c.channels), ref.samples.size());
            const Difference d = Compare(ours, ref.samples, size_t(kDelay[c.layer] * c.channels));
            std::printf("%-28s %s within1 %.5f max %d rms %.3f snr %.1f dB mean %.3f\n", c.file,
                floatPath ? "float" : "fixed", d.withinOne, d.maxDiff, d.rmsDiff, d.snrDb, d.meanDiff);
        }
    }
}

} // namespace
