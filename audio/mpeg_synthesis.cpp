// The two polyphase synthesis filterbanks of the MPEG audio decoder: 16-bit fixed point for Layer III,
// single precision for Layers I and II.
//
// Each call turns 32 subband samples into the 32 values X[0..31] of a 32-point cosine transform
// (X[m] = sum S[k] cos(m (2k + 1) pi / 64)); the 64 values of the standard's V vector are X[16..31],
// 0, -X[31..17] ("P") and -X[16..1], -X[0..15] ("Q"). For output j the window reads P[j] of the
// slots of even age and Q[j] of the slots of odd age, so the history keeps, per output j, both
// sequences over the last 16 slots: half (offset & 1) holds P for the newest slot, the other half
// holds Q, and each half is a ring of 16 written twice so that the 16 values a window needs are
// always contiguous. The signs of P and Q live in the window tables.
#include <cmath>
#include <cstring>
#include <mutex>

#include "audio/mpeg_audio_decoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/mpeg_tables.h"

namespace {

struct SynthesisTables {
    // Per output j, the 16 window coefficients by slot age, signs folded in.
    alignas(16) int16_t fixedWindow[32][16];
    // The float window stored by slot age: floatWindowByAge[a][j] is output j's coefficient for age a.
    alignas(16) float floatWindowByAge[16][32];
    // The transform as 32 rows of 16 coefficient pairs that multiply the pairs (S[k], S[31 - k]):
    // (M1, -M1) for the odd outputs, (M2, M2) for the even ones.
    alignas(16) int16_t fixedMatrix[32][32];
    // The float transform stored by input pair: floatColumns[n][o] multiplies pair n into output
    // o, so that one pass over the pairs adds into all 32 outputs side by side.
    alignas(16) float floatColumns[32][32];
};

SynthesisTables g_synth;
std::once_flag g_synthOnce;

void BuildTables()
{
    SynthesisTables& t = g_synth;
    for (int j = 0; j < 32; ++j) {
        const int pSign = j <= 16 ? 1 : -1;
        for (int a = 0; a < 16; ++a) {
            const int m = a / 2;
            const int i = a % 2 == 0 ? 64 * m + j : 64 * m + 32 + j;
            const int sign = a % 2 == 0 ? pSign : -1;
            const int raw = MpegSynthesisWindow(i); // D[i] in units of 2^-16
            t.fixedWindow[j][a] = int16_t(sign * (raw / 4)); // D[i] x 16384, truncated toward zero
            t.floatWindowByAge[a][j] = float(sign * raw) * 0.5f; // D[i] x 32768
        }
    }
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 16; ++k) {
            const double c1 = std::cos((2 * i + 1) * (2 * k + 1) * pi / 64);
            const double c2 = std::cos(2 * i * (2 * k + 1) * pi / 64);
            const int m1 = int(16384 * c1 + 0.5); // (int) truncates toward zero
            const int m2 = int(16384 * c2 + 0.5);
            t.fixedMatrix[2 * i + 1][2 * k] = int16_t(m1);
            t.fixedMatrix[2 * i + 1][2 * k + 1] = int16_t(-m1);
            t.fixedMatrix[2 * i][2 * k] = int16_t(m2);
            t.fixedMatrix[2 * i][2 * k + 1] = int16_t(m2);
            t.floatColumns[2 * k][2 * i + 1] = float(c1);
            t.floatColumns[2 * k + 1][2 * i + 1] = float(-c1);
            t.floatColumns[2 * k][2 * i] = float(c2);
            t.floatColumns[2 * k + 1][2 * i] = float(c2);
        }
    }
}

#if defined(__SSE2__)
// The four sums of the four vectors' lanes, in order.
inline __m128i Sum4(const __m128i* v)
{
    const __m128i t0 = _mm_add_epi32(_mm_unpacklo_epi32(v[0], v[1]), _mm_unpackhi_epi32(v[0], v[1]));
    const __m128i t1 = _mm_add_epi32(_mm_unpacklo_epi32(v[2], v[3]), _mm_unpackhi_epi32(v[2], v[3]));
    return _mm_add_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1));
}
#endif

// Hands the newest slot's P[j] and Q[j] to put(j, p, q) for each output j: P[j] is X[16 + j] below
// 16, 0 at 16 and X[48 - j] above; Q[j] is X[16 - j] up to 16 and X[j - 16] above.
template <typename T, typename Put>
inline void ForEachPlace(const T* x, Put put)
{
    for (int j = 0; j < 16; ++j)
        put(j, x[16 + j], x[16 - j]);
    put(16, T(0), x[0]);
    for (int j = 17; j < 32; ++j)
        put(j, x[48 - j], x[j - 16]);
}

[[maybe_unused]] inline int16_t Saturate16(int64_t v) { return int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

// X[0..31] of one channel's 32 samples, 16-bit: products summed in 32 bits, shifted by 14.
void Dct32Fixed(const int16_t* s, int16_t* x)
{
    alignas(16) int16_t pairs[32];
    for (int k = 0; k < 16; ++k) {
        pairs[2 * k] = s[k];
        pairs[2 * k + 1] = s[31 - k];
    }
#if defined(__SSE2__)
    const __m128i p0 = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs));
    const __m128i p1 = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs + 8));
    const __m128i p2 = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs + 16));
    const __m128i p3 = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs + 24));
    for (int o = 0; o < 32; o += 8) {
        __m128i sums[8];
        for (int r = 0; r < 8; ++r) {
            const __m128i* row = reinterpret_cast<const __m128i*>(g_synth.fixedMatrix[o + r]);
            __m128i acc = _mm_madd_epi16(p0, _mm_load_si128(row));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(p1, _mm_load_si128(row + 1)));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(p2, _mm_load_si128(row + 2)));
            sums[r] = _mm_add_epi32(acc, _mm_madd_epi16(p3, _mm_load_si128(row + 3)));
        }
        __m128i quad[2];
        for (int q = 0; q < 2; ++q)
            quad[q] = _mm_srai_epi32(Sum4(sums + 4 * q), 14);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x + o), _mm_packs_epi32(quad[0], quad[1]));
    }
#else
    for (int o = 0; o < 32; ++o) {
        int64_t acc = 0;
        for (int n = 0; n < 32; ++n)
            acc += int32_t(g_synth.fixedMatrix[o][n]) * pairs[n];
        x[o] = Saturate16(acc >> 14);
    }
#endif
}

// X[0..31] of one channel's 32 samples in single precision. Every output sums its 32 products in
// the order of the pairs, one product after the other, as a plain row-by-row sum would; the outputs
// are only worked side by side (four to a vector), so the result is the same to the bit.
void Dct32Float(const float* s, float* x)
{
    float pairs[32];
    for (int k = 0; k < 16; ++k) {
        pairs[2 * k] = s[k];
        pairs[2 * k + 1] = s[31 - k];
    }
#if defined(__SSE2__)
    __m128 acc[8];
    for (__m128& a : acc)
        a = _mm_setzero_ps();
    for (int n = 0; n < 32; ++n) {
        const __m128 p = _mm_set1_ps(pairs[n]);
        const float* column = g_synth.floatColumns[n];
        for (int q = 0; q < 8; ++q)
            acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(_mm_load_ps(column + 4 * q), p));
    }
    for (int q = 0; q < 8; ++q)
        _mm_storeu_ps(x + 4 * q, acc[q]);
#else
    for (int o = 0; o < 32; ++o)
        x[o] = 0;
    for (int n = 0; n < 32; ++n)
        for (int o = 0; o < 32; ++o)
            x[o] += g_synth.floatColumns[n][o] * pairs[n];
#endif
}

} // namespace

void BuildSynthesisWindow() { std::call_once(g_synthOnce, BuildTables); }

void CMpegAudioDecoder::ClearSynthesis()
{
    std::memset(&m_history, 0, sizeof(m_history));
    m_synthOffset = 1;
}

void CMpegAudioDecoder::SynthesizeFixed(int16_t* output, const int16_t* samples)
{
    m_synthOffset = (m_synthOffset - 1) & 15;
    const unsigned off = m_synthOffset;
    const int channels = m_channels;
    for (int ch = 0; ch < channels; ++ch) {
        alignas(16) int16_t x[32];
        Dct32Fixed(samples + 32 * ch, x);
        auto& pHalf = m_history.fixed[ch][off & 1];
        auto& qHalf = m_history.fixed[ch][(off & 1) ^ 1];
        ForEachPlace(x, [&](int j, int16_t p, int16_t q) {
            pHalf[j][off] = pHalf[j][off + 16] = p;
            qHalf[j][off] = qHalf[j][off + 16] = q;
        });
        int16_t* out = output + ch;
#if defined(__SSE2__)
        for (int j = 0; j < 32; j += 8) {
            __m128i quad[2];
            for (int q = 0; q < 2; ++q) {
                __m128i v[4];
                for (int r = 0; r < 4; ++r) {
                    const int jj = j + 4 * q + r;
                    const __m128i* h = reinterpret_cast<const __m128i*>(&pHalf[jj][off]);
                    const __m128i* w = reinterpret_cast<const __m128i*>(g_synth.fixedWindow[jj]);
                    v[r] = _mm_add_epi32(_mm_madd_epi16(_mm_loadu_si128(h), _mm_load_si128(w)),
                        _mm_madd_epi16(_mm_loadu_si128(h + 1), _mm_load_si128(w + 1)));
                }
                quad[q] = _mm_srai_epi32(Sum4(v), 13);
            }
            alignas(16) int16_t pcm[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(pcm), _mm_packs_epi32(quad[0], quad[1]));
            for (int i = 0; i < 8; ++i)
                out[(j + i) * channels] = pcm[i];
        }
#else
        for (int j = 0; j < 32; ++j) {
            int64_t acc = 0;
            for (int a = 0; a < 16; ++a)
                acc += int32_t(pHalf[j][off + a]) * g_synth.fixedWindow[j][a];
            out[j * channels] = Saturate16(acc >> 13);
        }
#endif
    }
}

void CMpegAudioDecoder::SynthesizeFloat(int16_t* output, const float* samples)
{
    m_synthOffset = (m_synthOffset - 1) & 15;
    const unsigned off = m_synthOffset;
    const int channels = m_channels;
    for (int ch = 0; ch < channels; ++ch) {
        float x[32];
        Dct32Float(samples + 32 * ch, x);
        // The float history is kept by place, then output, so the four outputs of a vector lie
        // side by side.
        auto& pHalf = m_history.real[ch][off & 1];
        auto& qHalf = m_history.real[ch][(off & 1) ^ 1];
        ForEachPlace(x, [&](int j, float p, float q) {
            pHalf[off][j] = pHalf[off + 16][j] = p;
            qHalf[off][j] = qHalf[off + 16][j] = q;
        });
        int16_t* out = output + ch;
        // Every output sums its 16 products by slot age, one after the other; four outputs are
        // worked side by side, which leaves each sum as it would be alone.
        alignas(16) float sums[32];
#if defined(__SSE2__)
        for (int j = 0; j < 32; j += 4) {
            __m128 acc = _mm_setzero_ps();
            for (int a = 0; a < 16; ++a)
                acc = _mm_add_ps(
                    acc, _mm_mul_ps(_mm_load_ps(&pHalf[off + a][j]), _mm_load_ps(g_synth.floatWindowByAge[a] + j)));
            _mm_store_ps(sums + j, acc);
        }
#else
        for (int j = 0; j < 32; ++j) {
            sums[j] = 0;
            for (int a = 0; a < 16; ++a)
                sums[j] += pHalf[off + a][j] * g_synth.floatWindowByAge[a][j];
        }
#endif
        for (int j = 0; j < 32; ++j) {
            const float acc = sums[j];
            // Truncated toward zero, then clipped; NaN from damaged input becomes 0.
            int v;
            if (acc >= 32767.0f)
                v = 32767;
            else if (acc <= -32768.0f)
                v = -32768;
            else if (acc == acc)
                v = int(acc);
            else
                v = 0;
            out[j * channels] = int16_t(v);
        }
    }
}
