// The MPEG audio decoder's frame layer: header parse, frame walk, bit reader and the PCM output stage.
#include "audio/mpeg_audio_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Bit rates in kbit/s by [MPEG-2 low rate][layer - 1][index]; index 0 is free format, 15 reserved.
constexpr int kBitrates[2][3][15] = {
    { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
    { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } },
};

// The first three rates are MPEG-1's, the last three the low ones; a low-rate header adds 3 to its
// sampling index.
constexpr int kSamplingRates[6] = { 44100, 48000, 32000, 22050, 24000, 16000 };

// Samples per channel that the filterbanks delay the signal by, dropped from the first frame.
constexpr int kStartDelay[4] = { 0, 545, 481, 1105 };

} // namespace

CMpegAudioDecoder::CMpegAudioDecoder()
{
    BuildSynthesisWindow();
    ClearSynthesis();
}

CMpegAudioDecoder::~CMpegAudioDecoder()
{
    if (m_open)
        Close();
}

namespace {

// Free format, the reserved layer and bit-rate codes, and the reserved sampling index (which would
// index past the rate table) are refused.
bool HeaderParses(uint32_t h)
{
    const int layerCode = (h >> 17) & 3;
    const int bitrateIndex = (h >> 12) & 15;
    const int samplingIndex = (h >> 10) & 3;
    // All twelve top bits must be set; MPEG-2.5 clears the lowest of them and is refused here.
    return (h >> 20) == 0xFFF && bitrateIndex != 0 && bitrateIndex != 15 && layerCode != 0 && samplingIndex != 3;
}

// The bytes after the 4-byte header of a frame with a header that parses.
int FrameBodySize(int layer, bool lsf, int bitrate, int samplingRate, int padding)
{
    if (layer == 1)
        return (bitrate * 12000 / samplingRate + padding) * 4 - 4;
    // At 128 kbit/s and 44100 Hz this is 417, so the body is 413 bytes, or 414 with padding.
    int size = bitrate * 144000 / samplingRate;
    // A low-rate Layer III frame carries one granule instead of two, hence half the bytes.
    if (layer == 3 && lsf)
        size >>= 1;
    return size + padding - 4;
}

} // namespace

int CMpegAudioDecoder::ParseHeader(uint32_t h)
{
    // A refused header changes no field, so the previous frame's values, its size included,
    // remain.
    if (!HeaderParses(h))
        return -1;
    const int id = (h >> 19) & 1;
    m_id = id;
    // The code counts down: 3 is Layer I, 1 is Layer III.
    m_layer = 4 - int((h >> 17) & 3);
    m_protection = (h >> 16) & 1;
    m_bitrateIndex = (h >> 12) & 15;
    m_samplingIndex = (h >> 10) & 3;
    m_padding = (h >> 9) & 1;
    m_mode = (h >> 6) & 3;
    m_modeExtension = (h >> 4) & 3;
    m_lsf = id == 0;
    m_channels = m_mode == 3 ? 1 : 2;
    m_samplingRate = kSamplingRates[m_samplingIndex + (m_lsf ? 3 : 0)];
    m_bitrate = kBitrates[m_lsf ? 1 : 0][m_layer - 1][m_bitrateIndex];
    m_frameSize = FrameBodySize(m_layer, m_lsf, m_bitrate, m_samplingRate, m_padding);
    return 0;
}

int CMpegAudioDecoder::HeaderFrameSize(uint32_t h)
{
    if (!HeaderParses(h))
        return -1;
    // Must derive its values as ParseHeader does, or the two sizes would differ.
    const bool lsf = ((h >> 19) & 1) == 0;
    const int layer = 4 - int((h >> 17) & 3);
    const int samplingRate = kSamplingRates[((h >> 10) & 3) + (lsf ? 3 : 0)];
    const int bitrate = kBitrates[lsf ? 1 : 0][layer - 1][(h >> 12) & 15];
    return FrameBodySize(layer, lsf, bitrate, samplingRate, (h >> 9) & 1);
}

uint32_t CMpegAudioDecoder::PeekWord(uint64_t bitPos) const
{
    const uint64_t byte = bitPos >> 3;
    const int shift = int(bitPos & 7);
    const size_t size = m_size;
    const uint8_t* data = m_data;
    uint64_t w = 0;
    if (byte + 8 <= size) {
        // One big-endian word read at once: the reader runs once per field of every frame.
        std::memcpy(&w, data + byte, 8);
        w = __builtin_bswap64(w);
    } else {
        // A 32-bit word starting up to 7 bits into a byte spans at most 39 bits, so five bytes are
        // enough. Bytes past the end read as zero.
        for (int i = 0; i < 5; ++i)
            w |= uint64_t(byte + i < size ? data[byte + i] : 0) << (56 - 8 * i);
    }
    // Bit position 13 starts at byte 1 with a shift of 5; the top 32 bits are then the result.
    return uint32_t((w << shift) >> 32);
}

uint32_t CMpegAudioDecoder::GetBits(int n)
{
    const uint64_t pos = m_bitPos;
    m_bitPos = pos + uint64_t(n);
    // n must be at least 1, since a shift by 32 is undefined. The position moves on even past the
    // end.
    return PeekWord(pos) >> (32 - n);
}

int CMpegAudioDecoder::ReadFirstHeader() { return ParseHeader(PeekWord(0)); }

int CMpegAudioDecoder::ReadNextHeader()
{
    // Jumps to the frame start worked out earlier, however many bits the last frame's decoding
    // used.
    m_bitPos = m_nextFramePos;
    // Past the end the word is zero and does not parse, which is how decoding stops.
    const int result = ParseHeader(PeekWord(m_bitPos));
    m_bitPos += 32;
    m_nextFramePos = m_bitPos + uint64_t(std::max(m_frameSize, 0)) * 8;
    return result;
}

int CMpegAudioDecoder::OpenMemory(const uint8_t* data, size_t size)
{
    if (m_open)
        Close();
    m_open = true;
    m_data = data;
    // Null data becomes an empty stream, whose zero header is refused below.
    m_size = data ? size : 0;
    m_frameSize = 0;
    if (ReadFirstHeader() != 0) {
        Close();
        return -1;
    }
    ClearSynthesis();
    m_started = false;
    // Read keeps the first frame's geometry, even if a later header changes the channels or layer.
    m_openChannels = m_channels;
    m_openLayer = m_layer;
    // Two bytes for each of 384 samples in Layer I, or 1152 in the others; stereo needs 4608,
    // exactly the size of m_pcm.
    m_fullFrameBytes = size_t(m_channels) * (m_layer == 1 ? 768 : 2304);
    m_decodedFrameBytes = (m_layer == 3 && m_lsf) ? m_fullFrameBytes / 2 : m_fullFrameBytes;
    if (m_layer == 3) {
        m_granules = m_lsf ? 1 : 2;
        ResetLayer3();
    }
    // Comes last because it uses m_decodedFrameBytes.
    Rewind();
    return 0;
}

void CMpegAudioDecoder::Rewind()
{
    // Marks the PCM buffer as used up, so the next Read decodes a frame first.
    m_pcmOffset = m_decodedFrameBytes;
    m_nextFramePos = 0;
    m_bitPos = 0;
}

void CMpegAudioDecoder::Close()
{
    m_open = false;
    m_data = nullptr;
    m_size = 0;
    m_bitPos = 0;
    m_nextFramePos = 0;
}

int CMpegAudioDecoder::DecodeFrame(uint8_t* output)
{
    if (ReadNextHeader() != 0)
        return -1;
    // A cleared protection bit means a 16-bit CRC follows the header and must be skipped.
    if (m_protection == 0)
        GetBits(16); // the CRC is not checked
    switch (m_layer) {
    case 3:
        return DecodeLayer3(output);
    case 2:
        return DecodeLayer2(output);
    default:
        return DecodeLayer1(output);
    }
}

size_t CMpegAudioDecoder::Read(uint8_t* buffer, size_t bytes)
{
    if (!m_open || !buffer)
        return 0;
    size_t written = 0;
    while (written < bytes) {
        if (m_pcmOffset >= m_decodedFrameBytes) {
            // A failed frame ends the loop; bytes copied so far still count.
            if (DecodeFrame(m_pcm) != 0)
                break;
            if (m_started) {
                m_pcmOffset = 0;
            } else {
                // The first frame since open: drop the filterbanks' start-up delay.
                m_started = true;
                // Stereo Layer III skips 4420 bytes: 188 of a 4608-byte frame remain. At the low
                // rates a frame has 2304 bytes, so a second one is decoded and 2116 of its bytes
                // are skipped.
                m_pcmOffset = size_t(m_openChannels) * 2 * kStartDelay[m_openLayer];
                while (m_pcmOffset > m_decodedFrameBytes) {
                    DecodeFrame(m_pcm);
                    m_pcmOffset -= m_decodedFrameBytes;
                }
            }
        }
        // What remains of the frame stays in m_pcm for the next call, so any request size works.
        const size_t n = std::min(m_decodedFrameBytes - m_pcmOffset, bytes - written);
        std::memcpy(buffer + written, m_pcm + m_pcmOffset, n);
        m_pcmOffset += n;
        written += n;
    }
    return written;
}
