// Layer I and Layer II frame decoding: allocations, scale factors, samples and requantisation, fed to
// the floating-point filterbank.
#include <cmath>
#include <cstring>

#include "audio/mpeg_audio_decoder.h"

namespace {

// Scale factor values 2^(1 - i/3), i = 0..62; index 63 is not defined and gives silence.
struct ScaleFactorTable {
    // An index read with GetBits(6) covers 0..63, which is this whole array, so the readers index
    // it with no range check. Every third entry halves the value: index 0 gives 2, index 3 gives 1
    // and index 6 gives 0.5.
    float value[64];
    ScaleFactorTable()
    {
        for (int i = 0; i < 63; ++i)
            value[i] = float(std::pow(2.0, 1.0 - i / 3.0));
        value[63] = 0;
    }
};
const ScaleFactorTable kScaleFactors;

// Quantisation classes of Layer II: steps, whether three samples share one grouped code, and the
// bits of a code.
struct QuantClass {
    int steps;
    // For a grouped class `bits` is the length of the one code for all three samples, otherwise
    // the length of each sample's own code. Three samples of 3 steps have 27 combinations and fit
    // in 5 bits; 5 steps give 125 in 7 bits, and 9 steps give 729 in 10.
    bool grouped;
    int bits;
};
constexpr QuantClass kClasses[17] = {
    { 3, true, 5 },
    { 5, true, 7 },
    { 7, false, 3 },
    { 9, true, 10 },
    { 15, false, 4 },
    { 31, false, 5 },
    { 63, false, 6 },
    { 127, false, 7 },
    { 255, false, 8 },
    { 511, false, 9 },
    { 1023, false, 10 },
    { 2047, false, 11 },
    { 4095, false, 12 },
    { 8191, false, 13 },
    { 16383, false, 14 },
    { 32767, false, 15 },
    { 65535, false, 16 },
};

// Class of each nonzero allocation value (1 .. 2^nbal - 1) for the kinds of subband rows.
struct AllocationRow {
    int nbal;
    // Indexed by the allocation minus one, as 0 means that the subband is not coded. Only the
    // first 2^nbal - 1 entries can be reached: a row with nbal 2 uses three of them, and the rest
    // stay zero.
    int classes[15];
};
constexpr AllocationRow kRowA = { 4, { 0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } };
constexpr AllocationRow kRowB = { 4, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16 } };
constexpr AllocationRow kRowC = { 3, { 0, 1, 2, 3, 4, 5, 16 } };
constexpr AllocationRow kRowD = { 2, { 0, 1, 16 } };
constexpr AllocationRow kRowE = { 4, { 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } };
constexpr AllocationRow kRowF = { 3, { 0, 1, 3, 4, 5, 6, 7 } };
constexpr AllocationRow kRowG = { 4, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 } };
constexpr AllocationRow kRowH = { 2, { 0, 1, 3 } };

// Rows are filled up to sblimit and the pointers past it are null, so every loop over the subbands
// has to stop at sblimit.
struct AllocationTable {
    int sblimit;
    const AllocationRow* rows[30];
};
#define A4(r) &r, &r, &r, &r
constexpr AllocationTable kTableB2a
    = { 27, { &kRowA, &kRowA, &kRowA, A4(kRowB), A4(kRowB), A4(kRowC), A4(kRowC), A4(kRowC), A4(kRowD) } };
constexpr AllocationTable kTableB2b = { 30,
    { &kRowA, &kRowA, &kRowA, A4(kRowB), A4(kRowB), A4(kRowC), A4(kRowC), A4(kRowC), A4(kRowD), &kRowD, &kRowD,
        &kRowD } };
constexpr AllocationTable kTableB2c = { 8, { &kRowE, &kRowE, &kRowF, &kRowF, &kRowF, &kRowF, &kRowF, &kRowF } };
constexpr AllocationTable kTableB2d
    = { 12, { &kRowE, &kRowE, &kRowF, &kRowF, &kRowF, &kRowF, &kRowF, &kRowF, &kRowF, &kRowF, &kRowF, &kRowF } };
constexpr AllocationTable kTableLsf = { 30,
    { A4(kRowG), A4(kRowF), &kRowF, &kRowF, &kRowF, A4(kRowH), A4(kRowH), A4(kRowH), A4(kRowH), &kRowH, &kRowH,
        &kRowH } };
#undef A4

// The requantised value of code c of a quantiser with `steps` levels: C x (c' + D) of the standard,
// which is (2c - steps + 1) / steps.
inline float Requantize(uint32_t c, int steps) { return float(2 * int(c) - steps + 1) / float(steps); }

} // namespace

// The fields are read strictly in stream order: all allocations, then all scale factors, then 12
// slots of samples. Each GetBits call moves the position, so no loop can be reordered or skipped.
// The output takes 12 * 32 samples per channel.
int CMpegAudioDecoder::DecodeLayer1(uint8_t* output)
{
    const int channels = m_channels;
    // In mode 1 the subbands from `bound` on carry one code for both channels. An extension of 0
    // puts the bound at subband 4, and 3 puts it at 16. In other modes 32 means that nothing is
    // shared.
    const int bound = m_mode == 1 ? 4 * (m_modeExtension + 1) : 32;
    int alloc[2][32] = {};
    float scale[2][32] = {};
    for (int sb = 0; sb < 32; ++sb) {
        if (sb < bound) {
            for (int ch = 0; ch < channels; ++ch)
                alloc[ch][sb] = int(GetBits(4));
        } else {
            // The shared allocation goes to both channels because the scale factors are still read
            // separately for each of them.
            alloc[0][sb] = alloc[1][sb] = int(GetBits(4));
        }
    }
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (alloc[ch][sb])
                scale[ch][sb] = kScaleFactors.value[GetBits(6)];

    int16_t* pcm = reinterpret_cast<int16_t*>(output);
    for (int slot = 0; slot < 12; ++slot) {
        // Cleared for each slot, so that a subband without an allocation enters the filterbank as
        // silence.
        alignas(16) float samples[2][32] = {};
        for (int sb = 0; sb < 32; ++sb) {
            const int shared = sb >= bound ? 1 : channels;
            for (int ch = 0; ch < shared; ++ch) {
                const int a = alloc[ch][sb];
                if (!a)
                    continue;
                // Allocation a means codes of a + 1 bits and 2^(a + 1) - 1 levels. With a = 1 the
                // codes 0, 1 and 2 of three levels become -2/3, 0 and 2/3.
                const int nb = a + 1;
                const float v = Requantize(GetBits(nb), (1 << nb) - 1);
                if (sb < bound) {
                    samples[ch][sb] = v * scale[ch][sb];
                } else {
                    // One code serves both channels, but each applies its own scale factor, so
                    // their levels can still differ.
                    for (int c = 0; c < channels; ++c)
                        samples[c][sb] = v * scale[c][sb];
                }
            }
        }
        SynthesizeFloat(pcm + slot * 32 * channels, &samples[0][0]);
    }
    return 0;
}

// Works in the same order as Layer I, with the scale factor selectors read between the allocations
// and the scale factors. Twelve groups of three slots give 36 * 32 = 1152 samples per channel.
int CMpegAudioDecoder::DecodeLayer2(uint8_t* output)
{
    const int channels = m_channels;
    const AllocationTable* table;
    if (m_lsf) {
        table = &kTableLsf;
    } else {
        // The choice of table depends on the rate of one channel. A bitrate of 128 over two
        // channels gives 64, which selects kTableB2a at each of the sampling rates handled here.
        const int perChannel = m_bitrate / channels;
        if (m_samplingRate == 48000)
            table = perChannel <= 48 ? &kTableB2c : &kTableB2a;
        else if (m_samplingRate == 32000)
            table = perChannel <= 48 ? &kTableB2d : (perChannel <= 80 ? &kTableB2a : &kTableB2b);
        else
            table = perChannel <= 48 ? &kTableB2c : (perChannel <= 80 ? &kTableB2a : &kTableB2b);
    }
    const int sblimit = table->sblimit;
    // The bound from the mode extension can exceed a short table: extension 3 asks for 16, while
    // kTableB2c ends at 8. It is then cut to 8, and no subband is shared.
    int bound = m_mode == 1 ? 4 * (m_modeExtension + 1) : sblimit;
    if (bound > sblimit)
        bound = sblimit;

    int alloc[2][32] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
        const int nbal = table->rows[sb]->nbal;
        if (sb < bound) {
            for (int ch = 0; ch < channels; ++ch)
                alloc[ch][sb] = int(GetBits(nbal));
        } else {
            alloc[0][sb] = alloc[1][sb] = int(GetBits(nbal));
        }
    }
    int select[2][32] = {};
    // The selectors of all coded subbands come before the first scale factor, so they need a pass
    // of their own.
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (alloc[ch][sb])
                select[ch][sb] = int(GetBits(2));
    float scale[2][32][3] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (!alloc[ch][sb])
                continue;
            float* s = scale[ch][sb];
            // The selector tells which of the three parts of the frame share a scale factor, so
            // three, two or one are read. In the default case, selector 3, the first part has its
            // own and the last two share one.
            switch (select[ch][sb]) {
            case 0:
                s[0] = kScaleFactors.value[GetBits(6)];
                s[1] = kScaleFactors.value[GetBits(6)];
                s[2] = kScaleFactors.value[GetBits(6)];
                break;
            case 1:
                s[0] = s[1] = kScaleFactors.value[GetBits(6)];
                s[2] = kScaleFactors.value[GetBits(6)];
                break;
            case 2:
                s[0] = s[1] = s[2] = kScaleFactors.value[GetBits(6)];
                break;
            default:
                s[0] = kScaleFactors.value[GetBits(6)];
                s[1] = s[2] = kScaleFactors.value[GetBits(6)];
                break;
            }
        }
    }

    int16_t* pcm = reinterpret_cast<int16_t*>(output);
    for (int group = 0; group < 12; ++group) {
        // Each scale factor covers four groups: groups 0..3 use part 0, 4..7 part 1 and 8..11 part
        // 2.
        const int part = group / 4;
        alignas(16) float samples[3][2][32] = {};
        for (int sb = 0; sb < sblimit; ++sb) {
            const int shared = sb >= bound ? 1 : channels;
            for (int ch = 0; ch < shared; ++ch) {
                const int a = alloc[ch][sb];
                if (!a)
                    continue;
                const QuantClass& q = kClasses[table->rows[sb]->classes[a - 1]];
                float v[3];
                if (q.grouped) {
                    // A grouped code is a number in base `steps` with the first sample as its
                    // lowest digit. For 3 steps, code 14 = 2 + 1 * 3 + 1 * 9 gives the digits 2,
                    // 1, 1 and the values 2/3, 0, 0.
                    uint32_t code = GetBits(q.bits);
                    for (int i = 0; i < 3; ++i) {
                        v[i] = Requantize(code % uint32_t(q.steps), q.steps);
                        code /= uint32_t(q.steps);
                    }
                } else {
                    for (int i = 0; i < 3; ++i)
                        v[i] = Requantize(GetBits(q.bits), q.steps);
                }
                // Below the bound the samples belong to channel ch alone; from the bound on, the
                // single pass with ch = 0 writes them to every channel.
                const int first = sb < bound ? ch : 0;
                const int last = sb < bound ? ch : channels - 1;
                for (int c = first; c <= last; ++c)
                    for (int i = 0; i < 3; ++i)
                        samples[i][c][sb] = v[i] * scale[c][sb][part];
            }
        }
        for (int i = 0; i < 3; ++i)
            SynthesizeFloat(pcm + (group * 3 + i) * 32 * channels, &samples[i][0][0]);
    }
    return 0;
}
