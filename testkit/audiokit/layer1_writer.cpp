#include "testkit/audiokit/layer1_writer.h"

#include <algorithm>
#include <random>

#include "testkit/audiokit/bit_writer.h"

namespace audiokit {

namespace {

    // In kbit/s, by the header's bitrate index; there is no entry for 15, so callers must stay
    // below it.
    constexpr int kBitrates[2][15] = {
        { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
    };
    constexpr int kRates[2][3] = { { 44100, 48000, 32000 }, { 22050, 24000, 16000 } };

} // namespace

int Layer1FrameBytes(const Layer1Options& o)
{
    const int bitrate = kBitrates[o.mpeg1 ? 0 : 1][o.bitrateIndex];
    const int rate = kRates[o.mpeg1 ? 0 : 1][o.samplingIndex];
    return (bitrate * 12000 / rate + (o.padding ? 1 : 0)) * 4;
}

std::vector<uint8_t> BuildLayer1Stream(int frames, const Layer1Options& o, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    const int channels = o.mode == 3 ? 1 : 2;
    // From this subband on, joint stereo shares one set of samples between the channels:
    // extensions 0 to 3 give 4, 8, 12 and 16. The other modes share none.
    const int bound = o.mode == 1 ? 4 * (o.modeExtension + 1) : 32;
    const int frameBits = Layer1FrameBytes(o) * 8;
    for (int f = 0; f < frames; ++f) {
        const size_t start = out.size();
        BitWriter w(out);
        w.Put(0xFFF, 12);
        w.Put(o.mpeg1 ? 1 : 0, 1);
        w.Put(3, 2); // Layer I
        w.Put(o.crc ? 0 : 1, 1);
        w.Put(uint32_t(o.bitrateIndex), 4);
        w.Put(uint32_t(o.samplingIndex), 2);
        w.Put(o.padding ? 1 : 0, 1);
        w.Put(0, 1);
        w.Put(uint32_t(o.mode), 2);
        w.Put(uint32_t(o.modeExtension), 2);
        w.Put(0, 4);
        int used = 32;
        if (o.crc) {
            w.Put(0xBEEF, 16);
            used += 16;
        }
        // Allocations: more bits for the low subbands, cut back until the frame holds them.
        int alloc[2][32] = {};
        for (int sb = 0; sb < 32; ++sb) {
            // The ceiling falls by one every three subbands: from 14 at subband 0 to 4 at subband
            // 31.
            const int top = std::max(0, o.maxAllocation - sb / 3);
            for (int ch = 0; ch < channels; ++ch) {
                const int a = top ? int(rng() % uint32_t(top + 1)) : 0;
                alloc[ch][sb] = sb < bound || ch == 0 ? a : alloc[0][sb];
            }
            if (sb >= bound && channels == 2)
                alloc[1][sb] = alloc[0][sb];
        }
        // Must count exactly what the loops below write. A shared subband has one allocation and
        // one set of samples but a scale factor per channel: code 3 in stereo costs 2 * 6 + 12 * 4
        // = 60 bits besides its allocation.
        auto cost = [&] {
            int bits = used + (bound < 32 ? bound * channels + (32 - bound) : 32 * channels) * 4;
            for (int sb = 0; sb < 32; ++sb) {
                for (int ch = 0; ch < channels; ++ch)
                    if (alloc[ch][sb])
                        bits += 6;
                const int shared = sb >= bound ? 1 : channels;
                for (int ch = 0; ch < shared; ++ch)
                    if (alloc[ch][sb])
                        bits += 12 * (alloc[ch][sb] + 1);
            }
            return bits;
        };
        // Each round takes one step off the subbands from the top down and stops as soon as the
        // frame fits, or when nothing is left to cut. Shared subbands drop in both channels
        // together, so their codes stay equal.
        for (bool cut = true; cut && cost() > frameBits;) {
            cut = false;
            for (int sb = 31; sb >= 0 && cost() > frameBits; --sb) {
                for (int ch = 0; ch < channels; ++ch) {
                    if (alloc[ch][sb]) {
                        --alloc[ch][sb];
                        cut = true;
                    }
                }
            }
        }
        for (int sb = 0; sb < 32; ++sb) {
            const int shared = sb >= bound ? 1 : channels;
            for (int ch = 0; ch < shared; ++ch)
                w.Put(uint32_t(alloc[ch][sb]), 4);
        }
        for (int sb = 0; sb < 32; ++sb)
            for (int ch = 0; ch < channels; ++ch)
                if (alloc[ch][sb])
                    w.Put(8 + rng() % 40, 6); // moderate levels: little clipping
        // Code n means n + 1 bits per sample: code 2 draws 0 to 6 in three bits.
        for (int slot = 0; slot < 12; ++slot) {
            for (int sb = 0; sb < 32; ++sb) {
                const int shared = sb >= bound ? 1 : channels;
                for (int ch = 0; ch < shared; ++ch) {
                    const int nb = alloc[ch][sb] + 1;
                    if (alloc[ch][sb])
                        w.Put(rng() % ((1u << nb) - 1), nb); // the all-ones code is forbidden
                }
            }
        }
        // Zero bytes fill the unused rest, so the next frame starts at its computed place.
        out.resize(start + size_t(frameBits / 8), 0);
    }
    return out;
}

} // namespace audiokit
