// Feeds bytes to the MIDI file reader, copied into a buffer of their exact size so that a read past
// the end is caught by the sanitizer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    platform::MidiFileFacts facts;
    std::string error;
    platform::ReadMidiFileFacts(bytes, facts, error);
    return 0;
}
