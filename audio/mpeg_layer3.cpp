// Layer III frame decoding: side information, the main-data reservoir, scale factors,
// requantisation, stereo processing, reordering, alias reduction, the hybrid filterbank and the
// conversion of the subband samples to 16 bits for the fixed-point synthesis.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/mpeg_audio_decoder.h"
#include "audio/mpeg_tables.h"

namespace {

constexpr int kExpOffset = 400; // requantisation exponents in quarter steps, -400 .. 63

struct Layer3Tables {
    // The largest magnitude is 15 plus 13 linbits, 15 + 8191 = 8206, hence 8207 entries.
    float pow43[8207]; // |is|^(4/3)
    float pow2q[kExpOffset + 64]; // 2^(e / 4)
    // Built from sine and cosine instead of the ratio itself, as the tangent has no finite value
    // at position 6. The two factors add up to 1: position 0 gives 0 and 1, position 3 gives 0.5
    // and 0.5, position 6 gives 1 and 0.
    float isLeft[7]; // MPEG-1 intensity ratios tan(p pi / 12) split into left and right factors
    float isRight[7];
    float lsfIs[2][32]; // the low rates' intensity factors: base^n, base 2^-1/4 or 2^-1/2
    // Each cs and ca pair satisfies cs^2 + ca^2 = 1, so a butterfly is a rotation and keeps the
    // energy of its two lines.
    float aliasCs[8];
    float aliasCa[8];
    // The 36-point IMDCT yields 18 distinct values (x[0..8] and x[18..26]); the rest follow by symmetry.
    alignas(16) float imdct36[18][20]; // [input k][distinct output], padded to whole vectors
    float imdct12[6][12];
    float window[4][36]; // by block type; 2 holds the short window in its first 12
    // Short lines are stored window after window within a band, while the transform wants the
    // three windows interleaved. In a band at 0 with width 4, destinations 0, 1 and 2 take sources
    // 0, 4 and 8.
    int reorder[6][576]; // short-block line order: destination <- source
    Layer3Tables()
    {
        const double pi = std::acos(-1.0);
        for (int i = 0; i < 8207; ++i)
            pow43[i] = float(std::pow(double(i), 4.0 / 3.0));
        for (int e = -kExpOffset; e < 64; ++e)
            pow2q[e + kExpOffset] = float(std::pow(2.0, e / 4.0));
        for (int p = 0; p < 7; ++p) {
            const double s = std::sin(p * pi / 12), c = std::cos(p * pi / 12);
            isLeft[p] = float(s / (s + c));
            isRight[p] = float(c / (s + c));
        }
        for (int n = 0; n < 32; ++n) {
            lsfIs[0][n] = float(std::pow(2.0, -0.25 * n));
            lsfIs[1][n] = float(std::pow(2.0, -0.5 * n));
        }
        const double c[8] = { -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037 };
        for (int i = 0; i < 8; ++i) {
            const double sq = std::sqrt(1.0 + c[i] * c[i]);
            aliasCs[i] = float(1.0 / sq);
            aliasCa[i] = float(c[i] / sq);
        }
        for (int k = 0; k < 18; ++k) {
            for (int o = 0; o < 20; ++o) {
                // Columns 0..8 are outputs 0..8 and columns 9..17 are outputs 18..26. Columns 18
                // and 19 are zero padding, which lets Hybrid read five whole vectors from each
                // row.
                const int i = o < 9 ? o : o + 9;
                imdct36[k][o] = o < 18 ? float(std::cos(pi / 72 * (2 * i + 19) * (2 * k + 1))) : 0.0f;
            }
        }
        for (int k = 0; k < 6; ++k)
            for (int i = 0; i < 12; ++i)
                imdct12[k][i] = float(std::cos(pi / 24 * (2 * i + 7) * (2 * k + 1)));
        for (int i = 0; i < 36; ++i) {
            const double longWin = std::sin(pi / 36 * (i + 0.5));
            window[0][i] = float(longWin);
            // The start window rises like the long one, stays at 1 for outputs 18..23, falls as
            // half a short window over 24..29 and is zero after that.
            window[1][i] = float(i < 18 ? longWin : i < 24 ? 1.0 : i < 30 ? std::sin(pi / 12 * (i - 18 + 0.5)) : 0.0);
            // The stop window is the start window mirrored: zero, a short rise over 6..11, flat to
            // 17, then the long fall.
            window[3][i] = float(i < 6 ? 0.0 : i < 12 ? std::sin(pi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : longWin);
            window[2][i] = i < 12 ? float(std::sin(pi / 12 * (i + 0.5))) : 0.0f;
        }
        for (int s = 0; s < 6; ++s) {
            const int* bands = kMpegShortBands[s];
            for (int b = 0; b < 13; ++b) {
                const int start = bands[b], width = bands[b + 1] - bands[b];
                for (int w = 0; w < 3; ++w)
                    for (int i = 0; i < width; ++i)
                        reorder[s][3 * (start + i) + w] = 3 * start + w * width + i;
            }
        }
    }
};

// The tables are built at the first call, and the language makes that initialisation happen once
// even when several threads arrive together.
const Layer3Tables& L3()
{
    static const Layer3Tables tables;
    return tables;
}

// The clamp keeps the index within the table for any exponent. An 8-bit global gain gives a base
// of at most 255 - 210 = 45, and the gains taken off it only lower the exponent.
inline float Pow2q(int e) { return L3().pow2q[std::clamp(e, -kExpOffset, 63) + kExpOffset]; }

constexpr float kInvSqrt2 = 0.70710677f;

} // namespace

// Clears what one frame hands to the next: the reservoir with its positions, and the overlap that
// Hybrid would otherwise add to the first granule decoded afterwards.
void CMpegAudioDecoder::ResetLayer3()
{
    std::memset(m_reservoir, 0, sizeof(m_reservoir));
    m_resWrite = 0;
    m_resBits = 0;
    m_frameStart = 0;
    m_decodedLines[0] = m_decodedLines[1] = 576;
    std::memset(m_overlap, 0, sizeof(m_overlap));
}

// Writes `count` bytes at m_resWrite and advances it round the 4096-byte ring. A negative count
// writes nothing.
void CMpegAudioDecoder::AppendMainData(uint64_t from, int count)
{
    // The bytes the stream holds, then zeros for any part of the frame past its end, copied in runs
    // up to the ring's end; the ring's first 8 bytes are mirrored past it for word reads.
    const uint64_t available = from < m_size ? m_size - from : 0;
    int present = int(std::min<uint64_t>(uint64_t(std::max(count, 0)), available));
    int zeros = std::max(count, 0) - present;
    // With nothing left to copy the pointer stays at m_data, so that no address past the end of
    // the stream is formed.
    const uint8_t* src = m_data + (present ? from : 0);
    uint8_t* ring = m_reservoir;
    uint32_t at = m_resWrite;
    while (present + zeros > 0) {
        const bool copy = present > 0;
        const int left = copy ? present : zeros;
        // A run stops at the ring's end. With `at` 4000 and 300 bytes to store, 96 go to the end
        // and the other 204 start again at 0.
        const int chunk = std::min(left, int(4096 - at));
        if (copy) {
            std::memcpy(ring + at, src, size_t(chunk));
            src += chunk;
            present -= chunk;
        } else {
            std::memset(ring + at, 0, size_t(chunk));
            zeros -= chunk;
        }
        // Only the part of the run inside the first 8 bytes is mirrored: a run of 100 bytes at 5
        // copies 3 bytes to 4101..4103. Without the mirror, a word read near offset 4095 would
        // pick up stale bytes.
        if (at < 8)
            std::memcpy(ring + 4096 + at, ring + at, size_t(std::min(chunk, int(8 - at))));
        at = (at + uint32_t(chunk)) & 4095;
    }
    m_resWrite = at;
}

// Reads up to 25 bits: the word holds 32, and as many as 7 of them lie before the current
// position.
uint32_t CMpegAudioDecoder::ReservoirBits(int n)
{
    // Scale factors may have length zero. They read as 0 and take no bits, and the shift by 32 - n
    // below would be undefined for n = 0.
    if (n <= 0)
        return 0;
    const uint8_t* p = m_reservoir + ((m_resBits >> 3) & 4095);
    const uint32_t w = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    const uint32_t v = (w << (m_resBits & 7)) >> (32 - n);
    m_resBits += uint64_t(n);
    return v;
}

// Reads from the frame itself with GetBits, not from the reservoir. It must run before the main
// data is appended, since it leaves m_bitPos at the first byte of that data.
void CMpegAudioDecoder::ReadSideInfo()
{
    const int channels = m_channels;
    if (m_lsf) {
        m_mainDataBegin = int(GetBits(8));
        GetBits(channels == 1 ? 1 : 2);
    } else {
        m_mainDataBegin = int(GetBits(9));
        GetBits(channels == 1 ? 5 : 3);
        // These flags exist only for two-granule frames: they let the second granule keep groups
        // of scale factors from the first.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 4; ++i)
                m_scfsi[ch][i] = int(GetBits(1));
    }
    const int granules = m_lsf ? 1 : 2;
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            GranuleInfo& g = m_gr[gr][ch];
            g.part23Length = int(GetBits(12));
            // The 9-bit field can say 511 pairs, but a granule has only 576 lines, or 288 pairs.
            g.bigValues = std::min(int(GetBits(9)), 288);
            g.globalGain = int(GetBits(8));
            g.scalefacCompress = int(GetBits(m_lsf ? 9 : 4));
            g.windowSwitching = GetBits(1) != 0;
            if (g.windowSwitching) {
                g.blockType = int(GetBits(2));
                g.mixedBlock = GetBits(1) != 0;
                g.tableSelect[0] = int(GetBits(5));
                g.tableSelect[1] = int(GetBits(5));
                // A window-switched granule codes two tables only. The region counts set below add
                // up to 20, so the second region runs to band 22 and the third one is empty.
                g.tableSelect[2] = 0;
                for (int w = 0; w < 3; ++w)
                    g.subblockGain[w] = int(GetBits(3));
                g.region0Count = g.blockType == 2 && !g.mixedBlock ? 8 : 7;
                g.region1Count = 20 - g.region0Count;
            } else {
                g.blockType = 0;
                g.mixedBlock = false;
                for (int r = 0; r < 3; ++r)
                    g.tableSelect[r] = int(GetBits(5));
                for (int w = 0; w < 3; ++w)
                    g.subblockGain[w] = 0;
                g.region0Count = int(GetBits(4));
                g.region1Count = int(GetBits(3));
            }
            // At the low rates the flag has no bit of its own; ReadLsfScaleFactors derives it from
            // scalefacCompress.
            g.preflag = m_lsf ? 0 : int(GetBits(1));
            g.scalefacScale = int(GetBits(1));
            g.count1Table = int(GetBits(1));
        }
    }
}

// Reads the scale factors at the start of the channel's main data. The two lengths come from one
// 4-bit index: slen1 for the lower bands and slen2 for the upper ones.
void CMpegAudioDecoder::ReadScaleFactors(int gr, int ch)
{
    const GranuleInfo& g = m_gr[gr][ch];
    const int slen1 = kMpegSlen[0][g.scalefacCompress & 15];
    const int slen2 = kMpegSlen[1][g.scalefacCompress & 15];
    int* sfl = m_scalefacLong[ch];
    auto& sfs = m_scalefacShort[ch];
    if (g.windowSwitching && g.blockType == 2) {
        int firstShort = 0;
        // A mixed granule has 8 long bands for its first 36 lines, and its short bands then start
        // at 3.
        if (g.mixedBlock) {
            for (int b = 0; b < 8; ++b)
                sfl[b] = int(ReservoirBits(slen1));
            firstShort = 3;
        }
        for (int b = firstShort; b < 12; ++b) {
            const int len = b < 6 ? slen1 : slen2;
            for (int w = 0; w < 3; ++w)
                sfs[b][w] = int(ReservoirBits(len));
        }
        // The last short band has no scale factor in the stream; zero leaves its gain to the
        // global and subblock gains. The same holds for the last long band below.
        sfs[12][0] = sfs[12][1] = sfs[12][2] = 0;
        return;
    }
    static constexpr int kGroups[5] = { 0, 6, 11, 16, 21 };
    for (int grp = 0; grp < 4; ++grp) {
        // The values stay in m_scalefacLong from granule 0, so that array must not be cleared
        // between the granules.
        if (gr == 1 && m_scfsi[ch][grp])
            continue; // kept from the first granule
        const int len = grp < 2 ? slen1 : slen2;
        // Bands 0..10 use slen1 and bands 11..20 use slen2.
        for (int b = kGroups[grp]; b < kGroups[grp + 1]; ++b)
            sfl[b] = int(ReservoirBits(len));
    }
    sfl[21] = sfl[22] = 0;
}

// One 9-bit number encodes up to four field lengths as mixed-radix digits, and its range selects
// the table that says how many values each length covers. It also sets preflag, so it has to run
// before Dequantize.
void CMpegAudioDecoder::ReadLsfScaleFactors(int ch)
{
    GranuleInfo& g = m_gr[0][ch];
    int sfc = g.scalefacCompress;
    int slen[4] = {};
    int table;
    const bool intensityRight = ch == 1 && m_mode == 1 && (m_modeExtension & 1);
    if (intensityRight) {
        // The low bit is not part of the lengths: ProcessStereo uses it to choose the intensity
        // base. It reads the stored field, which is why only the local copy is shifted.
        sfc >>= 1;
        g.preflag = 0;
        if (sfc < 180) {
            // With sfc = 100 the lengths are 100 / 36 = 2, 28 / 6 = 4 and 100 % 6 = 4, and the
            // fourth is zero.
            slen[0] = sfc / 36;
            slen[1] = (sfc % 36) / 6;
            slen[2] = sfc % 6;
            table = 3;
        } else if (sfc < 244) {
            sfc -= 180;
            slen[0] = (sfc & 63) >> 4;
            slen[1] = (sfc & 15) >> 2;
            slen[2] = sfc & 3;
            table = 4;
        } else {
            sfc -= 244;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            table = 5;
        }
    } else if (sfc < 400) {
        // With sfc = 399 the upper part is 24, which gives 4 and 4, and the low four bits are 15,
        // which give 3 and 3.
        slen[0] = (sfc >> 4) / 5;
        slen[1] = (sfc >> 4) % 5;
        slen[2] = (sfc & 15) >> 2;
        slen[3] = sfc & 3;
        g.preflag = 0;
        table = 0;
    } else if (sfc < 500) {
        sfc -= 400;
        slen[0] = (sfc >> 2) / 5;
        slen[1] = (sfc >> 2) % 5;
        slen[2] = sfc & 3;
        g.preflag = 0;
        table = 1;
    } else {
        sfc -= 500;
        slen[0] = sfc / 3;
        slen[1] = sfc % 3;
        // Only this range turns on the extra amplification of the upper bands.
        g.preflag = 1;
        table = 2;
    }
    const bool shortBlocks = g.windowSwitching && g.blockType == 2;
    const int kind = shortBlocks ? (g.mixedBlock ? 2 : 1) : 0;
    const int* counts = kMpegLsfPartitions[table][kind];

    // The values in order of (band, window) places: long bands first (all of a long granule, the
    // first six of a mixed one), then short bands window by window.
    int* sfl = m_scalefacLong[ch];
    auto& sfs = m_scalefacShort[ch];
    // The largest value that each field can hold is kept, because as an intensity position it
    // means that the band is not intensity-coded. A 3-bit field gives 7; an empty field gives 0,
    // which its value 0 always equals.
    int* isMax = m_lsfIsMax[ch];
    int place = 0;
    const int longPlaces = kind == 0 ? 21 : (kind == 2 ? 6 : 0);
    const int shortBase = kind == 2 ? 3 : 0;
    for (int part = 0; part < 4; ++part) {
        const int len = slen[part];
        for (int n = 0; n < counts[part]; ++n, ++place) {
            const int value = int(ReservoirBits(len));
            const int max = (1 << len) - 1;
            if (place < longPlaces) {
                sfl[place] = value;
                isMax[place] = max;
            } else {
                // Short places run through the three windows of a band before the next band. In a
                // mixed granule place 10 gives s = 4, so band 3 + 1 = 4 and window 1.
                const int s = place - longPlaces;
                const int band = shortBase + s / 3;
                // A place past the last short band is not stored, though its bits have been read,
                // so the reading position stays right.
                if (band < 13) {
                    sfs[band][s % 3] = value;
                    isMax[3 * band + s % 3] = max;
                }
            }
        }
    }
    if (kind == 0) {
        sfl[21] = sfl[22] = 0;
        isMax[21] = isMax[20];
    } else {
        sfs[12][0] = sfs[12][1] = sfs[12][2] = 0;
        for (int w = 0; w < 3; ++w)
            isMax[36 + w] = isMax[33 + w];
    }
}

// Turns each integer into sign * |is|^(4/3) * 2^(e / 4), where e is constant over a band, or over
// one window of a short band. The power of two is therefore looked up once for each such run of
// lines.
void CMpegAudioDecoder::Dequantize(int gr, int ch)
{
    const GranuleInfo& g = m_gr[gr][ch];
    const Layer3Tables& t = L3();
    const int n = m_decodedLines[ch];
    const int sfreq = m_samplingIndex + (m_lsf ? 3 : 0);
    const int* longBands = kMpegLongBands[sfreq];
    const int* shortBands = kMpegShortBands[sfreq];
    const int* is = m_is[ch];
    float* xr = m_xr[ch];
    // A global gain of 210 stands for a factor of 1, and each step of 4 doubles or halves it.
    const int base = g.globalGain - 210;
    // One unit of a scale factor lowers the exponent by 2 or 4 quarter steps, dividing the value
    // by the square root of 2 or by 2.
    const int step = 2 * (1 + g.scalefacScale);
    auto requantize = [&](int from, int to, float gain) {
        for (int i = from; i < to; ++i) {
            const int v = is[i];
            const float a = t.pow43[v < 0 ? -v : v] * gain;
            xr[i] = v < 0 ? -a : a;
        }
    };
    const bool shortBlocks = g.windowSwitching && g.blockType == 2;
    // Where the long bands end: the whole granule, the first 36 lines of a mixed one, or nothing
    // when all blocks are short.
    int longEnd = shortBlocks ? (g.mixedBlock ? 36 : 0) : 576;
    for (int b = 0; b < 22 && longBands[b] < std::min(longEnd, n); ++b) {
        const int pre = g.preflag ? kMpegPretab[b] : 0;
        const float gain = Pow2q(base - step * (m_scalefacLong[ch][b] + pre));
        requantize(longBands[b], std::min({ longBands[b + 1], longEnd, n }), gain);
    }
    if (shortBlocks) {
        for (int b = g.mixedBlock ? 3 : 0; b < 13 && 3 * shortBands[b] < n; ++b) {
            const int start = shortBands[b], width = shortBands[b + 1] - shortBands[b];
            for (int w = 0; w < 3; ++w) {
                // Each unit of subblock gain takes off 8 quarter steps, so it divides this window
                // by 4.
                const float gain = Pow2q(base - 8 * g.subblockGain[w] - step * m_scalefacShort[ch][b][w]);
                const int from = 3 * start + w * width;
                requantize(from, std::min(from + width, n), gain);
            }
        }
    }
    // m_xr still holds the previous granule's values, and the stereo and filterbank steps can read
    // past n.
    std::fill(xr + n, xr + 576, 0.0f);
    m_nonzeroLines[ch] = n;
}

// Works on both channels at once, so both must be dequantised first. Bands up to the right
// channel's last nonzero value get mid/side processing if it is on, and the bands above get their
// two outputs from the left channel by intensity position.
void CMpegAudioDecoder::ProcessStereo(int gr)
{
    if (m_channels != 2 || m_mode != 1 || !(m_modeExtension & 3))
        return;
    const bool ms = m_modeExtension & 2;
    const bool intensity = m_modeExtension & 1;
    float* left = m_xr[0];
    float* right = m_xr[1];
    // The wider extent counts for both channels, since either output can be nonzero wherever one
    // of the inputs is.
    const int extent = std::max(m_nonzeroLines[0], m_nonzeroLines[1]);
    auto midSide = [&](int from, int to) {
        if (!ms)
            return;
        for (int i = from; i < to; ++i) {
            const float m = left[i], s = right[i];
            left[i] = (m + s) * kInvSqrt2;
            right[i] = (m - s) * kInvSqrt2;
        }
    };
    if (!intensity) {
        midSide(0, extent);
        m_nonzeroLines[0] = m_nonzeroLines[1] = extent;
        return;
    }

    const Layer3Tables& t = L3();
    // The block type and the scale factors of the right channel steer intensity stereo, as its
    // unused scale factors carry the positions.
    const GranuleInfo& g = m_gr[gr][1];
    const int sfreq = m_samplingIndex + (m_lsf ? 3 : 0);
    const int* longBands = kMpegLongBands[sfreq];
    const int* shortBands = kMpegShortBands[sfreq];
    const float* lsfBase = t.lsfIs[g.scalefacCompress & 1];
    // Lines [from, to) of one band: intensity-coded with position pos when it is legal, else the
    // ordinary processing. `maxIndex` names the band's entry in the low rates' legality table.
    auto band = [&](int from, int to, int pos, int maxIndex) {
        to = std::min(to, 576);
        // At the low rates a position is illegal when it fills its field; otherwise positions 0..6
        // are legal and 7 marks a band without intensity.
        bool legal;
        if (m_lsf)
            legal = pos != m_lsfIsMax[1][maxIndex];
        else
            legal = pos < 7;
        if (!legal) {
            midSide(from, to);
            return;
        }
        float kl, kr;
        if (m_lsf) {
            // An odd position attenuates the left channel and an even one the right: position 3
            // gives lsfBase[2] and 1, position 4 gives 1 and lsfBase[2]. The limit of 62 keeps the
            // index at or below 31.
            const int p = std::clamp(pos, 0, 62);
            kl = p & 1 ? lsfBase[(p + 1) / 2] : 1.0f;
            kr = p & 1 ? 1.0f : lsfBase[p / 2];
        } else {
            kl = t.isLeft[pos];
            kr = t.isRight[pos];
        }
        for (int i = from; i < to; ++i) {
            // The left line is saved first because both outputs are made from it.
            const float x = left[i];
            left[i] = x * kl;
            right[i] = x * kr;
        }
    };
    const int* rightIs = m_is[1];
    const int decodedRight = m_decodedLines[1];
    // Stays -1 when the right channel is empty, and then intensity coding starts at the very first
    // band. The integer values are tested, as they are exactly zero where nothing was coded.
    int lastNonzero = -1;
    for (int i = decodedRight - 1; i >= 0; --i) {
        if (rightIs[i]) {
            lastNonzero = i;
            break;
        }
    }
    const int* sfl = m_scalefacLong[1];
    const auto& sfs = m_scalefacShort[1];
    const bool shortBlocks = g.windowSwitching && g.blockType == 2;

    // Long bands from `first` to `last` (exclusive) are intensity-coded. The last band of the
    // granule has no scale factor of its own: it takes the position written for the band below it,
    // also when that band holds values and is not intensity-coded itself (the same holds for the
    // last short band of each window).
    auto longRange = [&](int first, int last) {
        for (int b = first; b < last; ++b) {
            const int src = b == 21 ? 20 : b;
            band(longBands[b], longBands[b + 1], sfl[src], src);
        }
    };
    // Short bands from `first` on in window w.
    auto shortRange = [&](int first, int w) {
        for (int b = first; b < 13; ++b) {
            const int src = b == 12 ? 11 : b;
            const int width = shortBands[b + 1] - shortBands[b];
            const int from = 3 * shortBands[b] + w * width;
            band(from, from + width, sfs[src][w], 3 * src + w);
        }
    };

    if (!shortBlocks) {
        int first = 0;
        // A band that begins at or below the last nonzero line is not intensity-coded, even if
        // only part of it holds values. At most this stops at 22, where the mid/side part covers
        // all the bands.
        while (first < 22 && longBands[first] <= lastNonzero)
            ++first;
        midSide(0, longBands[first]);
        longRange(first, 22);
    } else {
        const int firstShort = g.mixedBlock ? 3 : 0;
        // With nothing in the right channel's short part, the boundary lies within the long part,
        // so all short bands of every window are intensity-coded.
        if (g.mixedBlock && lastNonzero < 36) {
            int first = 0;
            while (longBands[first] < 36 && longBands[first] <= lastNonzero)
                ++first;
            midSide(0, longBands[first]);
            int last = first;
            while (longBands[last] < 36)
                ++last;
            longRange(first, last);
            for (int w = 0; w < 3; ++w)
                shortRange(firstShort, w);
        } else {
            // The right channel has values in its short bands, so no long band below them is
            // intensity-coded.
            if (g.mixedBlock)
                midSide(0, 36);
            // Each window has its own boundary: the search runs down from the top band and stops
            // at the first with a nonzero value. A window without any keeps firstShort and is
            // intensity-coded throughout.
            for (int w = 0; w < 3; ++w) {
                int first = firstShort;
                for (int b = 12; b >= firstShort; --b) {
                    const int width = shortBands[b + 1] - shortBands[b];
                    const int from = 3 * shortBands[b] + w * width;
                    bool nonzero = false;
                    // Lines from decodedRight on are left over in m_is from earlier decoding and
                    // must not be tested.
                    for (int i = from; i < std::min(from + width, decodedRight) && !nonzero; ++i)
                        nonzero = rightIs[i] != 0;
                    if (nonzero) {
                        first = b + 1;
                        break;
                    }
                }
                for (int b = firstShort; b < first; ++b) {
                    const int width = shortBands[b + 1] - shortBands[b];
                    const int from = 3 * shortBands[b] + w * width;
                    midSide(from, from + width);
                }
                shortRange(first, w);
            }
        }
    }
    // Both channels now carry values up to the wider of the two extents, and none beyond it.
    m_nonzeroLines[0] = m_nonzeroLines[1] = extent;
}

// Puts short lines in the order Hybrid reads them, where coefficient k of window w is at 3 * k +
// w. It follows the stereo step, which still addresses whole windows within a band.
void CMpegAudioDecoder::Reorder(int gr, int ch)
{
    const GranuleInfo& g = m_gr[gr][ch];
    if (!(g.windowSwitching && g.blockType == 2))
        return;
    const int sfreq = m_samplingIndex + (m_lsf ? 3 : 0);
    const int* shortBands = kMpegShortBands[sfreq];
    const int* map = L3().reorder[sfreq];
    float* xr = m_xr[ch];
    const int from = g.mixedBlock ? 36 : 0;
    // Lines are nonzero only up to the end of the band that holds the last nonzero one.
    int end = 0;
    for (int b = 0; b < 13; ++b) {
        // Interleaving can move a value up within its band: with width 4, source 3 goes to
        // destination 9. The extent is therefore widened to the band's end.
        end = 3 * shortBands[b + 1];
        if (end >= m_nonzeroLines[ch])
            break;
    }
    // A mixed granule may end inside its 36 long lines. Without this the length below would be
    // negative and wrap to a huge size.
    end = std::max(end, from);
    // The map moves lines both ways, so working in place would overwrite sources that are still
    // needed.
    float tmp[576];
    std::memcpy(tmp + from, xr + from, sizeof(float) * size_t(end - from));
    for (int i = from; i < end; ++i)
        xr[i] = tmp[map[i]];
    m_nonzeroLines[ch] = end;
}

// Applies eight butterflies across each boundary between two subbands, working outwards from it:
// `a` runs down from the last line below and `b` up from the first line above.
void CMpegAudioDecoder::Antialias(int gr, int ch)
{
    const GranuleInfo& g = m_gr[gr][ch];
    const bool shortBlocks = g.windowSwitching && g.blockType == 2;
    // Purely short granules get no alias reduction. A mixed one gets it only at the boundary
    // between its two long subbands.
    if (shortBlocks && !g.mixedBlock)
        return;
    const Layer3Tables& t = L3();
    float* xr = m_xr[ch];
    const int used = (m_nonzeroLines[ch] + 17) / 18;
    const int last = shortBlocks ? 1 : std::min(used, 31);
    for (int sb = 1; sb <= last; ++sb) {
        float* a = xr + 18 * sb - 1;
        float* b = xr + 18 * sb;
        for (int i = 0; i < 8; ++i) {
            const float lo = a[-i], hi = b[i];
            a[-i] = lo * t.aliasCs[i] - hi * t.aliasCa[i];
            b[i] = hi * t.aliasCs[i] + lo * t.aliasCa[i];
        }
    }
    // The extent grows to cover the eight lines written above the last boundary, 116 in the
    // example above, so that Hybrid does not skip that subband.
    if (last < 32)
        m_nonzeroLines[ch] = std::max(m_nonzeroLines[ch], std::min(576, 18 * last + 8));
}

// Transforms the 18 lines of each subband into 36 windowed values. The first half is added to the
// saved overlap and becomes 18 time slots; the second half is saved for the next granule of this
// channel, so granules have to be decoded in order.
void CMpegAudioDecoder::Hybrid(int gr, int ch)
{
    const GranuleInfo& g = m_gr[gr][ch];
    const Layer3Tables& t = L3();
    const float* xr = m_xr[ch];
    const int blockType = g.windowSwitching ? g.blockType : 0;
    const int active = std::min(32, (m_nonzeroLines[ch] + 17) / 18);
    // The members are reached through locals once: an access to a member of this polymorphic class
    // inside the loops costs a dynamic type check each time in the sanitizer builds.
    auto& hybridOut = m_hybridOut;
    auto& overlaps = m_overlap[ch];
    for (int sb = 0; sb < 32; ++sb) {
        float* overlap = overlaps[sb];
        // Odd slots of odd subbands change sign, which undoes the frequency inversion that the
        // polyphase filterbank expects in those subbands.
        const bool invert = sb & 1;
        if (sb >= active) {
            // No input: the output is what the previous granule left, and nothing is left over.
            for (int i = 0; i < 18; ++i) {
                hybridOut[i][ch][sb] = invert && (i & 1) ? -overlap[i] : overlap[i];
                overlap[i] = 0;
            }
            continue;
        }
        float z[36];
        // The first two subbands of a mixed granule use the normal long window, whatever the block
        // type of the rest.
        const int type = g.mixedBlock && sb < 2 ? 0 : blockType;
        if (type != 2) {
            const float* in = xr + 18 * sb;
            alignas(16) float u[20];
#if defined(__SSE2__)
            // Five vectors hold the 18 distinct outputs and two padding values. A row is 20
            // floats, or 80 bytes, so every row starts on a 16-byte boundary and aligned loads are
            // allowed.
            __m128 acc[5]
                = { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
            for (int k = 0; k < 18; ++k) {
                const __m128 v = _mm_set1_ps(in[k]);
                const float* row = t.imdct36[k];
                for (int q = 0; q < 5; ++q)
                    acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(v, _mm_load_ps(row + 4 * q)));
            }
            for (int q = 0; q < 5; ++q)
                _mm_store_ps(u + 4 * q, acc[q]);
#else
            std::fill(u, u + 20, 0.0f);
            for (int k = 0; k < 18; ++k) {
                const float v = in[k];
                const float* row = t.imdct36[k];
                for (int o = 0; o < 18; ++o)
                    u[o] += v * row[o];
            }
#endif
            const float* win = t.window[type];
            // The cosines give x[17 - i] = -x[i] and x[35 - i] = x[18 + i], so 18 sums make all 36
            // values. The window is applied to each output by itself, because the start and stop
            // windows are not symmetric.
            for (int i = 0; i < 9; ++i) {
                z[i] = u[i] * win[i];
                z[17 - i] = -u[i] * win[17 - i];
                z[18 + i] = u[9 + i] * win[18 + i];
                z[35 - i] = u[9 + i] * win[35 - i];
            }
        } else {
            const float* in = xr + 18 * sb;
            // The three short blocks are added into z at 6, 12 and 18 and overlap by six values
            // each. Outputs 0..5 and 30..35 receive nothing and must be zero.
            std::memset(z, 0, sizeof(z));
            for (int w = 0; w < 3; ++w) {
#if defined(__SSE2__)
                // Twelve outputs side by side, each summed in the order of k as below.
                __m128 y[3] = { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
                for (int k = 0; k < 6; ++k) {
                    // The lines of the three windows alternate after Reorder, so window w takes
                    // every third line starting at w.
                    const __m128 v = _mm_set1_ps(in[3 * k + w]);
                    const float* row = t.imdct12[k];
                    for (int q = 0; q < 3; ++q)
                        y[q] = _mm_add_ps(y[q], _mm_mul_ps(v, _mm_loadu_ps(row + 4 * q)));
                }
                float* zw = z + 6 + 6 * w;
                for (int q = 0; q < 3; ++q)
                    _mm_storeu_ps(zw + 4 * q,
                        _mm_add_ps(_mm_loadu_ps(zw + 4 * q), _mm_mul_ps(y[q], _mm_loadu_ps(t.window[2] + 4 * q))));
#else
                float y[12] = {};
                for (int k = 0; k < 6; ++k) {
                    const float v = in[3 * k + w];
                    for (int i = 0; i < 12; ++i)
                        y[i] += v * t.imdct12[k][i];
                }
                for (int i = 0; i < 12; ++i)
                    z[6 + 6 * w + i] += y[i] * t.window[2][i];
#endif
            }
        }
        for (int i = 0; i < 18; ++i) {
            float v = z[i] + overlap[i];
            // The old overlap has just been used, so its place can take the second half for the
            // next granule.
            overlap[i] = z[18 + i];
            if (invert && (i & 1))
                v = -v;
            hybridOut[i][ch][sb] = v;
        }
    }
}

// Scales by 16384, so 0.5 becomes 8192, while 2.0 gives 32768 and saturates to 32767.
void CMpegAudioDecoder::ToFixedPoint(const float* in, int16_t* s)
{
    // A value beyond the 16-bit range saturates: storing it as -32768 would turn a loud positive
    // sample into a full-scale negative click.
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(16384.0f);
    const __m128 hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
    for (int i = 0; i < 32; i += 8) {
        // The limits are applied before the conversion, because a float too large for a 32-bit
        // integer converts to the most negative one. A NaN becomes the lower limit, as _mm_max_ps
        // returns its second operand then.
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i), scale), lo), hi);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), scale), lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#else
    for (int i = 0; i < 32; ++i) {
        const float f = in[i] * 16384.0f;
        // nearbyint follows the current rounding mode, as _mm_cvtps_epi32 does, so both branches
        // round alike. A NaN fails both comparisons and gives -32768, the same as the vector
        // branch.
        s[i] = int16_t(f >= 32767.0f ? 32767 : (f >= -32768.0f ? int(std::nearbyint(f)) : -32768));
    }
#endif
}

// Reads the side information, adds the frame's main data to the ring and then decodes from the
// ring, where a granule's data may have begun in an earlier frame. Each granule goes through both
// channels up to Dequantize before ProcessStereo mixes them.
int CMpegAudioDecoder::DecodeLayer3(uint8_t* output)
{
    const int channels = m_channels;
    const int granules = m_lsf ? 1 : 2;
    ReadSideInfo();

    // Append this frame's main data to the reservoir.
    const int sideBytes = m_lsf ? (channels == 1 ? 9 : 17) : (channels == 1 ? 17 : 32);
    const int mainSize = std::max(0, m_frameSize - sideBytes - (m_protection == 0 ? 2 : 0));
    // Writing starts at m_frameStart, the running byte position of this frame's main data, reduced
    // to an offset in the ring.
    m_resWrite = uint32_t(m_frameStart) & 4095;
    AppendMainData(m_bitPos >> 3, mainSize);
    m_bitPos += uint64_t(mainSize) * 8;

    // Find this frame's main data: skip what the previous frame left unread, or, when the
    // reservoir holds less than main_data_begin asks for, decode from where reading stands.
    const int64_t mainEnd = int64_t((m_resBits + 7) / 8);
    // Main data starts on a byte boundary, so the bits left in the last byte read are skipped.
    m_resBits = uint64_t(mainEnd) * 8;
    // With the frame at byte 1000, reading at 700 and main_data_begin 200, the data starts at 800
    // and 100 bytes are skipped. A negative result moves nothing.
    const int64_t discard = m_frameStart - mainEnd - m_mainDataBegin;
    m_frameStart += mainSize;
    // Both positions go back by one ring length, 4096 bytes or 32768 bits. Their distance and
    // their offsets in the ring stay the same, and the numbers stay small.
    if (mainEnd > 4096) {
        m_frameStart -= 4096;
        m_resBits -= 32768;
    }
    if (discard > 0)
        m_resBits += uint64_t(discard) * 8;

    int16_t* pcm = reinterpret_cast<int16_t*>(output);
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            // Taken before the scale factors, because part23Length counts their bits too and
            // HuffmanDecode finds the channel's end from here.
            const uint64_t part2Start = m_resBits;
            if (m_lsf)
                ReadLsfScaleFactors(ch);
            else
                ReadScaleFactors(gr, ch);
            HuffmanDecode(gr, ch, part2Start);
            Dequantize(gr, ch);
        }
        ProcessStereo(gr);
        for (int ch = 0; ch < channels; ++ch) {
            // The order matters: alias reduction and the transform expect interleaved short lines,
            // and each step passes its widened m_nonzeroLines to the next.
            Reorder(gr, ch);
            Antialias(gr, ch);
            Hybrid(gr, ch);
        }
        int16_t* out = pcm + gr * 576 * channels;
        auto& hybridOut = m_hybridOut;
        // Both paths take the same 18 slots of 32 subband samples per channel; the fixed-point one
        // rounds them to 16 bits first.
        if (m_layer3Float) {
            for (int slot = 0; slot < 18; ++slot)
                SynthesizeFloat(out + slot * 32 * channels, &hybridOut[slot][0][0]);
            continue;
        }
        auto& subband = m_subband;
        for (int slot = 0; slot < 18; ++slot) {
            for (int ch = 0; ch < channels; ++ch)
                ToFixedPoint(hybridOut[slot][ch], subband[slot][ch]);
            SynthesizeFixed(out + slot * 32 * channels, &subband[slot][0][0]);
        }
    }
    return 0;
}
