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

int CMpegAudioDecoder::ParseHeader(uint32_t h)
{
    if ((h >> 20) != 0xFFF)
        return -1;
    const int id = (h >> 19) & 1;
    const int layerCode = (h >> 17) & 3;
    const int bitrateIndex = (h >> 12) & 15;
    const int samplingIndex = (h >> 10) & 3;
    // Free format, the reserved layer and bit-rate codes, and the reserved sampling index (which
    // would index past the rate table) are refused.
    if (bitrateIndex == 0 || bitrateIndex == 15 || layerCode == 0 || samplingIndex == 3)
        return -1;
    m_id = id;
    m_layer = 4 - layerCode;
    m_protection = (h >> 16) & 1;
    m_bitrateIndex = bitrateIndex;
    m_samplingIndex = samplingIndex;
    m_padding = (h >> 9) & 1;
    m_mode = (h >> 6) & 3;
    m_modeExtension = (h >> 4) & 3;
    m_lsf = id == 0;
    m_channels = m_mode == 3 ? 1 : 2;
    m_samplingRate = kSamplingRates[samplingIndex + (m_lsf ? 3 : 0)];
    m_bitrate = kBitrates[m_lsf ? 1 : 0][m_layer - 1][bitrateIndex];
    if (m_layer == 1) {
        m_frameSize = (m_bitrate * 12000 / m_samplingRate + m_padding) * 4 - 4;
    } else {
        int size = m_bitrate * 144000 / m_samplingRate;
        if (m_layer == 3 && m_lsf)
            size >>= 1;
        m_frameSize = size + m_padding - 4;
    }
    return 0;
}

uint32_t CMpegAudioDecoder::PeekWord(uint64_t bitPos) const
{
    const uint64_t byte = bitPos >> 3;
    const int shift = int(bitPos & 7);
    uint64_t w = 0;
    if (byte + 5 <= m_size) {
        const uint8_t* p = m_data + byte;
        w = (uint64_t(p[0]) << 32) | (uint64_t(p[1]) << 24) | (uint64_t(p[2]) << 16) | (uint64_t(p[3]) << 8) | p[4];
    } else {
        for (int i = 0; i < 5; ++i)
            w = (w << 8) | (byte + i < m_size ? m_data[byte + i] : 0);
    }
    return uint32_t(w >> (8 - shift));
}

uint32_t CMpegAudioDecoder::GetBits(int n)
{
    const uint32_t v = PeekWord(m_bitPos) >> (32 - n);
    m_bitPos += n;
    return v;
}

int CMpegAudioDecoder::ReadFirstHeader() { return ParseHeader(PeekWord(0)); }

int CMpegAudioDecoder::ReadNextHeader()
{
    m_bitPos = m_nextFramePos;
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
    m_size = data ? size : 0;
    m_frameSize = 0;
    if (ReadFirstHeader() != 0) {
        Close();
        return -1;
    }
    ClearSynthesis();
    m_started = false;
    m_openChannels = m_channels;
    m_openLayer = m_layer;
    m_fullFrameBytes = size_t(m_channels) * (m_layer == 1 ? 768 : 2304);
    m_decodedFrameBytes = (m_layer == 3 && m_lsf) ? m_fullFrameBytes / 2 : m_fullFrameBytes;
    if (m_layer == 3) {
        m_granules = m_lsf ? 1 : 2;
        ResetLayer3();
    }
    Rewind();
    return 0;
}

void CMpegAudioDecoder::Rewind()
{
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
            if (DecodeFrame(m_pcm) != 0)
                break;
            if (m_started) {
                m_pcmOffset = 0;
            } else {
                // The first frame since open: drop the filterbanks' start-up delay.
                m_started = true;
                m_pcmOffset = size_t(m_openChannels) * 2 * kStartDelay[m_openLayer];
                while (m_pcmOffset > m_decodedFrameBytes) {
                    DecodeFrame(m_pcm);
                    m_pcmOffset -= m_decodedFrameBytes;
                }
            }
        }
        const size_t n = std::min(m_decodedFrameBytes - m_pcmOffset, bytes - written);
        std::memcpy(buffer + written, m_pcm + m_pcmOffset, n);
        m_pcmOffset += n;
        written += n;
    }
    return written;
}
