#include "platform/midi_output.h"

namespace platform {

// Built without a synthesiser: pieces keep their time in silence, so the music rotation still
// moves on when each one ends.
std::unique_ptr<MidiOutput> CreateBuildMidiOutput(SoundDevice* device)
{
    return std::make_unique<SilentMidiOutput>(device, false);
}

} // namespace platform
