/*
 * Synthesises interleaved 16-bit test audio frame by frame and lays samples out as a WAV file.
 * Oscillator phases, burst levels and the seeded generator carry over between frames, so frames
 * must be computed in order. The mix is scaled, clamped and rounded last.
 */
#include "testkit/audiokit/test_signal.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>

namespace audiokit {

// channels must be 1 or 2, as only two values are mixed per frame, and rate at least 4, as rate /
// 4 is used as a divisor.
std::vector<int16_t> MakeTestSignal(int rate, int channels, double seconds, uint32_t seed)
{
    const double pi = std::acos(-1.0);
    const size_t frames = size_t(seconds * rate);
    std::vector<int16_t> out(frames * size_t(channels));
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    static constexpr double kMelody[8] = { 220.0, 277.18, 329.63, 440.0, 392.0, 329.63, 293.66, 246.94 };
    double phase[4] = {}, bassPhase = 0, sweepPhase = 0, hit = 0, hitRight = 0;
    // Per-sample factor that brings a hit down to 1/e in 20 ms, which is 882 samples at 44100 Hz.
    const double hitDecay = std::exp(-1.0 / (0.02 * rate));
    const double top = rate * 0.45;
    for (size_t n = 0; n < frames; ++n) {
        const double t = double(n) / rate;
        const int note = int(t / 0.5);
        const double inNote = t - note * 0.5;
        // A 10 ms ramp avoids a click at the note's start; by its end, at 0.5 s, the decay has
        // reached exp(-1.5), about 0.22.
        const double envelope = std::min(1.0, inNote / 0.01) * std::exp(-inNote * 3.0);
        double tones = 0;
        for (int h = 0; h < 4; ++h) {
            const double f = kMelody[note % 8] * (h + 1) * (1.0 + 0.003 * std::sin(2 * pi * 5 * t));
            // Summing phase steps keeps the wave continuous when the note or its vibrato changes
            // the frequency.
            phase[h] += 2 * pi * f / rate;
            tones += std::sin(phase[h]) / (h + 1);
        }
        tones *= envelope;
        bassPhase += 2 * pi * 55.0 / rate;
        const double bass = 0.5 * std::sin(bassPhase);
        // A sweep from 100 Hz to near the band edge over the whole signal.
        const double sweepFreq = 100.0 * std::pow(top / 100.0, t / std::max(seconds, 0.001));
        sweepPhase += 2 * pi * sweepFreq / rate;
        const double sweep = 0.15 * std::sin(sweepPhase);
        // Noise hits every quarter second, alternating sides.
        if (n % size_t(rate / 4) == 0) {
            if ((n / size_t(rate / 4)) % 2)
                hitRight = 1.0;
            else
                hit = 1.0;
        }
        // Both sides draw noise on every frame, even after a hit has faded, so the random sequence
        // does not depend on hit levels.
        const double hitL = hit * noise(rng), hitR = hitRight * noise(rng);
        hit *= hitDecay;
        hitRight *= hitDecay;
        // A quiet passage from 40 % to 50 % of the signal.
        const double level = (t > 0.4 * seconds && t < 0.5 * seconds) ? 0.02 : 0.3;
        double left = level * (tones + bass + sweep + 0.8 * hitL + 0.3 * hitR);
        double right = level * (0.8 * tones + bass + sweep + 0.3 * hitL + 0.8 * hitR);
        if (channels == 1)
            left = 0.5 * (left + right);
        const double values[2] = { left, right };
        for (int c = 0; c < channels; ++c) {
            // Clamping first keeps the result within -32767 to 32767, so the cast cannot overflow.
            const double v = std::clamp(values[c], -1.0, 1.0) * 32767.0;
            out[n * size_t(channels) + size_t(c)] = int16_t(std::lrint(v));
        }
    }
    return out;
}

std::vector<uint8_t> BuildWav(const std::vector<int16_t>& samples, int rate, int channels)
{
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* s) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(s[i]));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(uint32_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint32_t(channels * 2));
    u16(16);
    tag("data");
    u32(dataBytes);
    for (int16_t s : samples)
        u16(uint16_t(s));
    return b;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels)
{
    const std::vector<uint8_t> bytes = BuildWav(samples, rate, channels);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also ends here as false, since writing to a failed stream does nothing.
    return bool(out);
}

} // namespace audiokit
