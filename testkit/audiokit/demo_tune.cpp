/*
 * Composes eight-bar tunes as notes timed in beats, and synthesises tunes and short effects as
 * 16-bit samples. ComposeTune picks tempo, programs and chords by style and appends melody, bass,
 * pad and drums; RenderTune converts beats to seconds, adds each pitched note into two double
 * buffers and interleaves them. The effects fill one mono buffer from a formula in time. Both ways
 * end in ToPcm, which sets the final loudness, so levels before it matter only relative to each
 * other. No state outlives a call: equal arguments give equal sound.
 */
#include "testkit/audiokit/demo_tune.h"

#include <algorithm>
#include <cmath>

namespace audiokit {

namespace {

    constexpr double kPi = 3.14159265358979323846;

    // Chord roots and their triads (semitones from the key's tonic) for eight bars.
    struct Bar {
        int root;
        int third;
        int fifth;
    };
    // Tones may pass 12 so that each triad rises from its root: { 9, 12, 16 } is the minor chord
    // on the sixth degree, at 9, 9 + 3 and 9 + 7.
    constexpr Bar kMajorBars[8] = { { 0, 4, 7 }, { 9, 12, 16 }, { 5, 9, 12 }, { 7, 11, 14 }, { 0, 4, 7 }, { 9, 12, 16 },
        { 5, 9, 12 }, { 7, 11, 14 } };
    constexpr Bar kMinorBars[8] = { { 0, 3, 7 }, { 8, 12, 15 }, { 3, 7, 10 }, { 10, 14, 17 }, { 0, 3, 7 }, { 5, 8, 12 },
        { 7, 11, 14 }, { 0, 3, 7 } };

    // The melody over eight bars: (beat, beats, semitones above the tonic).
    struct Step {
        double beat;
        double beats;
        int pitch;
    };
    // The steps of both melodies follow each other without gap or overlap and fill 32 beats, the
    // eight bars of four that the accompaniment has; keep that sum when changing a step.
    constexpr Step kPeaceMelody[]
        = { { 0, 1, 4 }, { 1, 1, 7 }, { 2, 1.5, 12 }, { 3.5, 0.5, 11 }, { 4, 1, 9 }, { 5, 1, 7 }, { 6, 2, 4 },
              { 8, 1, 5 }, { 9, 1, 9 }, { 10, 1.5, 12 }, { 11.5, 0.5, 14 }, { 12, 1, 14 }, { 13, 1, 11 }, { 14, 2, 7 },
              { 16, 1, 12 }, { 17, 1, 11 }, { 18, 1, 9 }, { 19, 1, 7 }, { 20, 1, 4 }, { 21, 1, 5 }, { 22, 2, 7 },
              { 24, 1, 9 }, { 25, 1, 7 }, { 26, 1, 5 }, { 27, 1, 2 }, { 28, 1.5, 2 }, { 29.5, 0.5, 4 }, { 30, 2, 0 } };
    constexpr Step kMinorMelody[] = { { 0, 0.5, 7 }, { 0.5, 0.5, 3 }, { 1, 1, 0 }, { 2, 1, 3 }, { 3, 1, 7 },
        { 4, 1.5, 8 }, { 5.5, 0.5, 7 }, { 6, 2, 3 }, { 8, 1, 10 }, { 9, 1, 7 }, { 10, 1, 3 }, { 11, 1, 2 },
        { 12, 2, 5 }, { 14, 2, 2 }, { 16, 1, 7 }, { 17, 1, 8 }, { 18, 1, 10 }, { 19, 1, 12 }, { 20, 2, 8 },
        { 22, 2, 5 }, { 24, 1, 7 }, { 25, 1, 5 }, { 26, 1, 2 }, { 27, 1, -1 }, { 28, 4, 0 } };

    // Equal temperament around A at key 69: key 60 gives 440 * 2^(-9/12), about 261.6 Hz.
    double MidiFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

    // A small deterministic generator for the effects' noise.
    struct Noise {
        uint32_t state;
        double Next()
        {
            // The state wraps modulo 2^32 by unsigned arithmetic. Its upper 24 bits divided by
            // 2^23, less 1, give a value from -1 up to but not including 1.
            state = state * 1664525u + 1013904223u;
            return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
        }
    };

    // Scales the whole signal so that its largest magnitude becomes `peak` of full scale: 0.7 puts
    // it at 22937. With `peak` at most 1 the cast cannot overflow. One factor serves all samples,
    // so interleaved channels keep their balance.
    std::vector<int16_t> ToPcm(const std::vector<double>& signal, double peak)
    {
        // A tiny floor instead of 0 keeps an all-zero signal from dividing by zero; it stays
        // silent.
        double largest = 1e-9;
        for (double v : signal)
            largest = std::max(largest, std::abs(v));
        std::vector<int16_t> out(signal.size());
        for (size_t i = 0; i < signal.size(); ++i)
            out[i] = static_cast<int16_t>(std::lrint(signal[i] / largest * peak * 32767.0));
        return out;
    }

} // namespace

// Takes the latest end over all notes, not the end of the last one, because ComposeTune appends
// part after part and not in order of time. Without notes it is 0.
double Tune::LengthInBeats() const
{
    double end = 0;
    for (const TuneNote& n : notes)
        end = std::max(end, n.start + n.length);
    return end;
}

Tune ComposeTune(TuneStyle style, int variant)
{
    Tune tune;
    const bool minor = style != TuneStyle::Peace;
    // For variants from 0 up the shift runs from -2 to 2 semitones and repeats every five: a major
    // tune at variant 4 has its tonic at 60 + 4 - 2 = 62.
    const int tonic = (minor ? 57 : 60) + (variant % 5) - 2;
    const Bar* bars = minor ? kMinorBars : kMajorBars;
    switch (style) {
    case TuneStyle::Peace:
        tune.beatsPerMinute = 92 + 4 * (variant % 4);
        tune.programs[0] = variant % 2 ? 24 : 46; // nylon guitar or harp
        tune.programs[1] = 32; // acoustic bass
        tune.programs[2] = 49; // slow strings
        break;
    case TuneStyle::Combat:
        tune.beatsPerMinute = 138 + 6 * (variant % 3);
        tune.programs[0] = 56; // trumpet
        tune.programs[1] = 43; // contrabass
        tune.programs[2] = 48; // strings
        break;
    case TuneStyle::Lament:
        tune.beatsPerMinute = 66;
        tune.programs[0] = 73; // flute
        tune.programs[1] = 42; // cello
        tune.programs[2] = 52; // choir
        break;
    }
    // The values go in the order of TuneNote's fields, which this brace initialisation depends on.
    auto add = [&](double start, double length, int key, int velocity, int part) {
        tune.notes.push_back({ start, length, key, velocity, part });
    };
    if (minor) {
        for (const Step& s : kMinorMelody)
            add(s.beat, s.beats, tonic + 12 + s.pitch, 96, 0);
    } else {
        for (const Step& s : kPeaceMelody)
            add(s.beat, s.beats, tonic + 12 + s.pitch, 84, 0);
    }
    for (int bar = 0; bar < 8; ++bar) {
        const Bar& b = bars[bar];
        const double at = bar * 4.0;
        // Bass: root, fifth, octave, fifth.
        const int pattern[4] = { b.root, b.fifth, b.root + 12, b.fifth };
        // Each note stops 0.1 beat before the next, and the first of the bar is louder. With the
        // tonic at 60, the first major bar plays keys 36, 43, 48, 43.
        for (int beat = 0; beat < 4; ++beat)
            add(at + beat, 0.9, tonic - 24 + pattern[beat], beat == 0 ? 92 : 70, 1);
        for (int tone : { b.root, b.third, b.fifth })
            add(at, 4.0, tonic - 12 + tone, 52, 2);
        if (style == TuneStyle::Combat) {
            // These keys choose drum sounds, not pitches, so they are not moved with the tonic.
            for (double beat : { 0.0, 1.0, 1.5, 2.0, 3.0 })
                add(at + beat, 0.25, beat == 0.0 ? 47 : 41, 100, 3); // timpani-like low toms
        }
    }
    return tune;
}

// Voices are chosen by part alone; the tune's programs have no effect here.
std::vector<int16_t> RenderTune(const Tune& tune, int rate)
{
    const double secondsPerBeat = 60.0 / tune.beatsPerMinute;
    // The extra 1.5 s leaves room for the longest tail, 1.2 s, after the last note ends.
    const double seconds = tune.LengthInBeats() * secondsPerBeat + 1.5;
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<double> left(frames), right(frames);
    for (const TuneNote& note : tune.notes) {
        // A percussion key has no pitch to pass to MidiFrequency, so the drums are left out of the
        // PCM.
        if (note.part == 3)
            continue;
        const double f = MidiFrequency(note.key);
        const double start = note.start * secondsPerBeat;
        const double held = note.length * secondsPerBeat;
        const double amplitude = note.velocity / 127.0;
        const bool pad = note.part == 2;
        const double tail = pad ? 1.0 : 1.2;
        const size_t first = static_cast<size_t>(start * rate);
        // The inner min keeps the unsigned subtraction from wrapping when a note would start past
        // the buffer; the count is then 0. The outer one stops a tail at the buffer's end.
        const size_t count = std::min(frames - std::min(frames, first), static_cast<size_t>((held + tail) * rate));
        // The melody sits a little right, the bass centred, the pad a little left.
        const double pan = note.part == 0 ? 0.65 : note.part == 1 ? 0.5 : 0.35;
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate;
            double envelope;
            double v;
            if (pad) {
                // The pad swells over 0.6 s, holds, then fades to e^-4, about 2 percent, within
                // its 1 s tail, so the cut-off there is hardly heard.
                envelope = std::min(1.0, t / 0.6) * (t < held ? 1.0 : std::exp(-(t - held) * 4.0)) * 0.22;
                // The partials lie slightly off 2 and 3 times the pitch, so they drift against the
                // fundamental and the tone keeps moving.
                v = std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 2.003 * f * t)
                    + 0.15 * std::sin(2 * kPi * 3.01 * f * t);
            } else {
                // A plucked string: a quick attack and a decay that takes the upper harmonics first.
                envelope = std::min(1.0, t / 0.004) * std::exp(-t * (note.part == 1 ? 3.0 : 2.2))
                    * (t < held ? 1.0 : std::exp(-(t - held) * 8.0));
                v = std::sin(2 * kPi * f * t) + 0.5 * std::exp(-t * 6) * std::sin(2 * kPi * 2 * f * t)
                    + 0.25 * std::exp(-t * 10) * std::sin(2 * kPi * 3 * f * t);
            }
            const double s = v * envelope * amplitude;
            // The two shares add up to 1: the melody at 0.65 puts 0.35 of itself on the left.
            left[first + i] += s * (1.0 - pan);
            right[first + i] += s * pan;
        }
    }
    std::vector<double> both(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        both[2 * i] = left[i];
        both[2 * i + 1] = right[i];
    }
    return ToPcm(both, 0.7);
}

std::vector<int16_t> MakeFootstep(int variant, int rate)
{
    const size_t n = static_cast<size_t>(0.11 * rate);
    std::vector<double> s(n);
    // The seed depends on the variant alone, so a variant repeats its noise exactly.
    Noise noise { 0x9E3779B9u + static_cast<uint32_t>(variant) * 7919u };
    double low = 0;
    // A filter coefficient per sample, not a frequency: the same value sounds brighter at a higher
    // rate. It cycles by three and the thump by four, so the pair repeats after twelve variants.
    const double cutoff = 0.08 + 0.02 * (variant % 3);
    const double thump = 70.0 + 12.0 * (variant % 4);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Soft ground: low-passed noise with a quick decay over a short low thump.
        low += cutoff * (noise.Next() - low);
        const double envelope = std::min(1.0, t / 0.003) * std::exp(-t * 45.0);
        s[i] = low * envelope * 2.5 + std::sin(2 * kPi * thump * t) * std::exp(-t * 60.0) * 0.6;
    }
    return ToPcm(s, 0.45);
}

std::vector<int16_t> MakeCry(int variant, int rate)
{
    const size_t n = static_cast<size_t>(0.25 * rate);
    std::vector<double> s(n);
    double phase = 0;
    double shaped = 0;
    const double startPitch = 260.0 + 15.0 * variant;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch falls by 35 percent over the cry: variant 0 slides from 260 to about 169 Hz.
        const double pitch = startPitch * (1.0 - 0.35 * t / 0.25);
        // The phase is summed step by step because the pitch changes; each sample continues the
        // wave where the last one left it.
        phase += pitch / rate;
        const double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
        // A one-pole low-pass takes the edge off the sawtooth.
        shaped += 0.15 * (saw - shaped);
        const double envelope = std::min(1.0, t / 0.02) * std::exp(-t * 9.0);
        s[i] = shaped * envelope;
    }
    return ToPcm(s, 0.5);
}

std::vector<int16_t> MakeChime(int variant, int rate)
{
    const size_t n = static_cast<size_t>(0.6 * rate);
    std::vector<double> s(n);
    // Whole-tone steps from key 72 to 86, repeating after eight variants.
    const double f = MidiFrequency(72 + (variant % 8) * 2);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The partial at 2.76 times the pitch is not a harmonic, which makes the tone metallic; it
        // dies away faster than the fundamental, as in a struck bell.
        s[i] = (std::sin(2 * kPi * f * t) + 0.4 * std::sin(2 * kPi * 2.76 * f * t) * std::exp(-t * 6.0))
            * std::min(1.0, t / 0.002) * std::exp(-t * 5.0);
    }
    return ToPcm(s, 0.5);
}

} // namespace audiokit
