#pragma once
// The MPEG audio decoder: MPEG-1 and the MPEG-2 low sampling rates, Layers I, II and III, from a
// stream held in memory to interleaved 16-bit PCM. The digital music player embeds one per track.

#include <cstddef>
#include <cstdint>

// Builds the filterbanks' window tables; runs once before any decoder is used (the decoder's
// constructor calls it too, so a caller that forgets cannot get empty tables).
void BuildSynthesisWindow();

class CMpegAudioDecoder {
public:
    CMpegAudioDecoder();
    virtual ~CMpegAudioDecoder();
    CMpegAudioDecoder(const CMpegAudioDecoder&) = delete;
    CMpegAudioDecoder& operator=(const CMpegAudioDecoder&) = delete;

    // Opens on a stream in memory (not copied: it must stay valid until Close). 0, or -1 when the
    // first frame has no sync, is free format, MPEG-2.5 or uses reserved header values.
    int OpenMemory(const uint8_t* data, size_t size);
    // Up to `bytes` bytes of PCM; fewer (possibly 0) when decoding stops at a bad header or the end.
    size_t Read(uint8_t* buffer, size_t bytes);
    // Back to the first frame; the start-up delay is not dropped again.
    void Rewind();
    void Close();

    bool IsOpen() const { return m_open; }
    // Valid after a successful open.
    int SamplingRate() const { return m_samplingRate; }
    int Channels() const { return m_channels; }
    int Layer() const { return m_layer; }
    // Bytes after the 4-byte header of the frame whose header was parsed last.
    int FrameSize() const { return m_frameSize; }
    // Bits from the start of the stream; the player compares it with the size to find the end.
    uint64_t BitPosition() const { return m_bitPos; }
    size_t StreamSize() const { return m_size; }

    // One parsed header word into the current header fields; 0 or -1.
    int ParseHeader(uint32_t h);
    // What FrameSize() would be after ParseHeader(h), without a decoder; -1 when h does not parse.
    static int HeaderFrameSize(uint32_t h);
    // The next n bits (1..25) of the input, most significant first; zeros past the end.
    uint32_t GetBits(int n);
    // Decodes the next frame into the output buffer; 0, or -1 when its header does not parse.
    int DecodeFrame(uint8_t* output);

    // Test switch: Layer III feeds its float subband samples to the floating-point filterbank in
    // place of the 16-bit fixed-point one, so the bitstream decoding can be compared with a
    // reference without the fixed-point stage's rounding in the way. Never set by the player.
    void SetLayer3FloatSynthesisForTest(bool on) { m_layer3Float = on; }

protected:
    virtual int ReadNextHeader();
    virtual int ReadFirstHeader();

private:
    friend class MpegAudioDecoderTestPeer;

    // Layer III side information of one granule and channel.
    struct GranuleInfo {
        int part23Length = 0;
        int bigValues = 0;
        int globalGain = 0;
        int scalefacCompress = 0;
        bool windowSwitching = false;
        int blockType = 0;
        bool mixedBlock = false;
        int tableSelect[3] = {};
        int subblockGain[3] = {};
        int region0Count = 0;
        int region1Count = 0;
        int preflag = 0;
        int scalefacScale = 0;
        int count1Table = 0;
    };

    // Frame layer.
    uint32_t PeekWord(uint64_t bitPos) const;

    // Layers I and II and the filterbanks.
    int DecodeLayer1(uint8_t* output);
    int DecodeLayer2(uint8_t* output);
    void SynthesizeFixed(int16_t* output, const int16_t* samples);
    void SynthesizeFloat(int16_t* output, const float* samples);
    void ClearSynthesis();

    // Layer III.
    int DecodeLayer3(uint8_t* output);
    void ReadSideInfo();
    void ReadScaleFactors(int gr, int ch);
    void ReadLsfScaleFactors(int ch);
    void HuffmanDecode(int gr, int ch, uint64_t part2Start);
    void Dequantize(int gr, int ch);
    void ProcessStereo(int gr);
    void Reorder(int gr, int ch);
    void Antialias(int gr, int ch);
    void Hybrid(int gr, int ch);
    void ResetLayer3();
    // 32 subband samples to 16 bits at scale 16384 (rounded to nearest, ties to even; saturated).
    static void ToFixedPoint(const float* in, int16_t* out);
    // The reservoir's bit reader.
    uint32_t ReservoirBits(int n);
    // Appends `count` bytes of the stream from byte `from` (zeros past its end).
    void AppendMainData(uint64_t from, int count);

    // Input.
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    uint64_t m_bitPos = 0;
    uint64_t m_nextFramePos = 0;
    bool m_open = false;
    bool m_started = false;

    // The current header.
    int m_id = 1;
    int m_layer = 0;
    int m_protection = 1;
    int m_bitrateIndex = 0;
    int m_samplingIndex = 0;
    int m_padding = 0;
    int m_mode = 0;
    int m_modeExtension = 0;
    int m_channels = 0;
    int m_bitrate = 0;
    int m_samplingRate = 0;
    int m_frameSize = 0;
    bool m_lsf = false;

    // Output geometry from the first frame.
    int m_openChannels = 0;
    int m_openLayer = 0;
    size_t m_fullFrameBytes = 0;
    size_t m_decodedFrameBytes = 0;
    alignas(16) uint8_t m_pcm[4608] = {};
    size_t m_pcmOffset = 0;

    // Synthesis: per channel two halves of 32 outputs x 32 places (16 slots, written twice so a
    // window of 16 is always contiguous); the fixed and float filterbanks share the memory. The
    // fixed history is indexed [output][place], the float one [place][output].
    union SynthesisHistory {
        int16_t fixed[2][2][32][32];
        float real[2][2][32][32];
    };
    alignas(16) SynthesisHistory m_history;
    unsigned m_synthOffset = 1;

    // Layer III.
    bool m_layer3Float = false;
    int m_granules = 2;
    alignas(16) uint8_t m_reservoir[4096 + 8] = {}; // the last 8 mirror the first, for word reads
    uint32_t m_resWrite = 0; // bytes appended, modulo 4096
    uint64_t m_resBits = 0; // bits read (the read byte index is m_resBits / 8, used modulo 4096)
    int64_t m_frameStart = 0;
    int m_mainDataBegin = 0;
    int m_scfsi[2][4] = {};
    GranuleInfo m_gr[2][2];
    int m_scalefacLong[2][23] = {};
    int m_scalefacShort[2][13][3] = {};
    int m_lsfIsMax[2][39] = {}; // the highest (illegal) intensity position per band, low rates
    int m_decodedLines[2] = { 576, 576 };
    int m_nonzeroLines[2] = { 576, 576 };
    alignas(16) int m_is[2][576] = {};
    alignas(16) float m_xr[2][576] = {};
    alignas(16) float m_overlap[2][32][18] = {};
    alignas(16) float m_hybridOut[18][2][32] = {};
    alignas(16) int16_t m_subband[18][2][32] = {};
};
