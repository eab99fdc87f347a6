#pragma once
// Writes Layer I frames (no Debian encoder makes them): valid syntax with random allocations, scale
// factors and samples, so a decoder can be compared with a reference on the same bits.

#include <cstdint>
#include <vector>

namespace audiokit {

struct Layer1Options {
    bool mpeg1 = true; // false: MPEG-2 low sampling rates
    int bitrateIndex = 12; // 384 kbit/s for MPEG-1
    int samplingIndex = 0; // 44100 (MPEG-1) or 22050 (MPEG-2)
    int mode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int modeExtension = 0;
    bool crc = false; // a CRC word follows the header (its value is not checked by decoders)
    bool padding = false;
    int maxAllocation = 14; // highest allocation code used (15 is forbidden)
};

std::vector<uint8_t> BuildLayer1Stream(int frames, const Layer1Options& options, uint32_t seed = 1);

// Frame size in bytes, header included.
int Layer1FrameBytes(const Layer1Options& options);

} // namespace audiokit
