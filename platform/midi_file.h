#pragma once
// Reads a Standard MIDI File far enough to know that it is one and how long it plays: the header,
// every track's events and the tempo changes. Bounded by the bytes given; never reads past them.

#include <cstdint>
#include <span>
#include <string>

namespace platform {

struct MidiFileFacts {
    int format = 0;
    int tracks = 0;
    // Playing time from the first event to the last track's end, with every tempo change applied.
    uint64_t durationMicroseconds = 0;
};

// False, with the reason in `error`, when the bytes are not a Standard MIDI File.
bool ReadMidiFileFacts(std::span<const uint8_t> bytes, MidiFileFacts& facts, std::string& error);

} // namespace platform
