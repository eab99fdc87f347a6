#pragma once
// Music and sound effects for install folders: MIDI pieces from the audio kit's tunes, the MIDI
// slot files, the digital music folder with its CONFIG.TXT, and the demo's sound.mul effects.

#include <string>
#include <string_view>

#include "testkit/audiokit/demo_tune.h"
#include "testkit/datakit/datakit.h"

namespace datakit {

// A format-0 Standard MIDI File playing the tune `repeats` times (480 ticks a beat).
Bytes MidiFileOf(const audiokit::Tune& tune, int repeats);

// music/<name> for every MIDI slot the client names: combat pieces for the combat slots, a lament
// for the death slot, peaceful tunes for the rest.
void WriteMidiSlots(const InstallFolder& folder);

// MUSIC/DIGITAL/CONFIG.TXT with the given text, and the named files copied in from `sources`.
void WriteDigitalMusic(const InstallFolder& folder, std::string_view config);

// The demo's MP3 track, made by the build (empty when the build has none).
std::string DemoMusicTrackPath();

// Sounds for the demo: footsteps (297-300), cries (331-335, 340-344) and chimes (0-15).
void WriteDemoSounds(const InstallFolder& folder);

} // namespace datakit
