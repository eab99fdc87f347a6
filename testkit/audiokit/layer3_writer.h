#pragma once
// Writes Layer III frames with what the Debian encoder never makes: intensity stereo (MPEG-1 and the
// low sampling rates), mixed blocks, and any sequence of block types. Valid syntax with random
// spectra, scale factors, regions and code tables, so a decoder can be compared with a reference on
// the same bits. Each frame carries its own main data (main_data_begin 0).

#include <cstdint>
#include <vector>

namespace audiokit {

struct Layer3Block {
    int type = 0; // 0 long, 1 start, 2 short, 3 stop
    bool mixed = false; // short blocks only: the two lowest subbands as long blocks
};

struct Layer3Options {
    bool mpeg1 = true; // false: MPEG-2 low sampling rates
    int bitrateIndex = 14; // 320 kbit/s for MPEG-1, 160 for MPEG-2
    int samplingIndex = 0; // 44100 (MPEG-1) or 22050 (MPEG-2)
    int mode = 1; // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int modeExtension = 1; // joint stereo: bit 0 intensity, bit 1 middle/side
    bool crc = false; // a CRC word follows the header (its value is not checked by decoders)
    // Block types granule by granule, repeated; both channels of a granule share theirs.
    std::vector<Layer3Block> blocks = { Layer3Block {} };
    int globalGain = 164; // loudness: every 4 steps double the amplitude
};

std::vector<uint8_t> BuildLayer3Stream(int frames, const Layer3Options& options, uint32_t seed = 1);

// Frame size in bytes, header included.
int Layer3FrameBytes(const Layer3Options& options);

} // namespace audiokit
