#pragma once
// Helpers of the MPEG audio decoder tests: test streams, whole-stream decoding and comparison with
// the reference decoder's PCM.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/mpeg_audio_decoder.h"

namespace mpegtest {

inline std::vector<uint8_t> LoadStream(const std::string& name)
{
    std::ifstream in(std::string(VH_MPEG_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every sample the decoder delivers, read in pieces of `chunk` bytes (odd sizes split samples).
inline std::vector<int16_t> DecodeAll(CMpegAudioDecoder& decoder, size_t chunk = 4096)
{
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
        const size_t n = decoder.Read(buffer.data(), buffer.size());
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + long(n));
        if (n < buffer.size())
            break;
    }
    std::vector<int16_t> pcm(bytes.size() / 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return pcm;
}

struct Difference {
    size_t compared = 0;
    double withinOne = 0; // share of samples that differ by at most 1
    int maxDiff = 0;
    double rmsDiff = 0;
    double snrDb = 0; // reference power over difference power
    double meanDiff = 0;
};

// Compares ours[i] with reference[i + offset] over the samples both have.
inline Difference Compare(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference, size_t offset)
{
    Difference d;
    double signal = 0, noise = 0, sum = 0;
    size_t within = 0;
    for (size_t i = 0; i < ours.size() && i + offset < reference.size(); ++i) {
        const int r = reference[i + offset];
        sum += int(ours[i]) - r;
        const int diff = std::abs(int(ours[i]) - r);
        within += diff <= 1;
        d.maxDiff = std::max(d.maxDiff, diff);
        signal += double(r) * r;
        noise += double(diff) * diff;
        ++d.compared;
    }
    if (d.compared) {
        d.withinOne = double(within) / double(d.compared);
        d.meanDiff = sum / double(d.compared);
        d.rmsDiff = std::sqrt(noise / double(d.compared));
        d.snrDb = noise > 0 ? 10 * std::log10(signal / noise) : 200;
    }
    return d;
}

} // namespace mpegtest
