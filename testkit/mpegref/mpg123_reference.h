#pragma once
// The reference decoder for the MPEG audio tests and benchmarks: the Debian libmpg123, linked only
// into those programs (never into the client).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mpegref {

struct ReferencePcm {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
};

// Decodes a whole stream in memory to 16-bit PCM. Every frame is decoded as audio (no gapless
// trimming, an info frame is treated as ordinary data), so the output lines up sample for sample
// with a decoder that plays every frame.
ReferencePcm DecodeWithMpg123(const std::vector<uint8_t>& stream);

// A decoder kept open for repeated decoding of one stream (benchmarks); decodes it whole into
// `out` (resized as needed) and returns the number of samples.
class Mpg123Decoder {
public:
    Mpg123Decoder();
    ~Mpg123Decoder();
    Mpg123Decoder(const Mpg123Decoder&) = delete;
    Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;
    size_t Decode(
        const std::vector<uint8_t>& stream, std::vector<int16_t>& out, int* rate = nullptr, int* channels = nullptr);

private:
    void* m_handle = nullptr;
};

} // namespace mpegref
