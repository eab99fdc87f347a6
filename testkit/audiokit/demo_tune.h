#pragma once
// The demo's music and sound effects, made from code: short tunes as notes (written out as MIDI
// pieces, or rendered to PCM for the MP3 track) and small synthesised effects (footsteps, a cry).

#include <cstdint>
#include <vector>

namespace audiokit {

enum class TuneStyle {
    Peace, // a calm tune in a major key: plucked melody, bass and a string pad
    Combat, // faster, in a minor key, with timpani
    Lament, // slow, in a minor key, choir
};

struct TuneNote {
    double start = 0; // beats
    double length = 1; // beats
    int key = 60; // MIDI key
    int velocity = 90;
    int part = 0; // 0 melody, 1 bass, 2 pad, 3 percussion
};

struct Tune {
    double beatsPerMinute = 96;
    // General MIDI programs of parts 0..2 (part 3 plays on the percussion channel).
    int programs[3] = { 46, 32, 48 };
    std::vector<TuneNote> notes;
    double LengthInBeats() const;
};

// A tune of the style; `variant` transposes it and changes its colour a little.
Tune ComposeTune(TuneStyle style, int variant);

// The tune as stereo 16-bit PCM: a soft plucked melody and bass over a slow pad.
std::vector<int16_t> RenderTune(const Tune& tune, int rate);

// A footstep on soft ground (about 0.1 s, mono, at `rate`); variants differ a little.
std::vector<int16_t> MakeFootstep(int variant, int rate);
// A short pained cry (about 0.25 s, mono).
std::vector<int16_t> MakeCry(int variant, int rate);
// A soft bell-like chime (about 0.6 s, mono).
std::vector<int16_t> MakeChime(int variant, int rate);

} // namespace audiokit
