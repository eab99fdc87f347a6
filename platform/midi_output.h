#pragma once
// The MIDI sequencer: plays one Standard MIDI File at a time through the sound device and says
// when a piece has played to its end. The product renders with FluidSynth and a General MIDI
// sound font when the build has it (CMake chooses), else it keeps silent time; tests install the
// SilentMidiOutput, which keeps time on the silent sound device and records what it was asked.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class SoundDevice;

// Called once, on the mixing thread, when an open piece has played to its end; never for a
// piece closed before its end.
using MidiFinished = std::function<void(uint32_t device)>;

class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    // Opens a piece, closing the one open before: a device id (never 0), or 0 with the reason in
    // `error` when the file cannot be read or is not a MIDI file.
    virtual uint32_t Open(const std::string& path, std::string& error) = 0;
    virtual bool Play(uint32_t device, MidiFinished finished) = 0;
    // True from Play until the piece's end or Close.
    virtual bool IsPlaying(uint32_t device) = 0;
    virtual void Close(uint32_t device) = 0;
    // The output's volume word: left in the low 16 bits, right in the high 16. False when the
    // output has no volume of its own.
    virtual bool GetVolume(uint32_t& word) = 0;
    virtual bool SetVolume(uint32_t word) = 0;
    // Why the output went silent (its library cannot be loaded), once; empty otherwise. Its pieces
    // still keep their time, so the music goes on as it would.
    virtual std::string TakeProblem() { return {}; }
};

// The build's sequencer on the device (which must outlive it); null without a device.
std::unique_ptr<MidiOutput> CreateMidiOutput(SoundDevice* device);
using MidiOutputFactory = std::function<std::unique_ptr<MidiOutput>(SoundDevice*)>;
// Installs a factory for tests; empty restores the build's.
void SetMidiOutputFactory(MidiOutputFactory factory);
// The build's own sequencer (fluidsynth_midi_output.cpp or null_midi_output.cpp, as CMake chose).
std::unique_ptr<MidiOutput> CreateBuildMidiOutput(SoundDevice* device);

// Plays silence for each piece's length on the device's mixing clock, then reports its end.
class SilentMidiOutput final : public MidiOutput {
public:
    // `record`: keep what was asked for TakeRequests (tests); the build's own silent sequencer
    // keeps nothing, since nobody takes it and the volume alone is asked for every world tick.
    explicit SilentMidiOutput(SoundDevice* device, bool record = true);
    ~SilentMidiOutput() override;

    uint32_t Open(const std::string& path, std::string& error) override;
    bool Play(uint32_t device, MidiFinished finished) override;
    bool IsPlaying(uint32_t device) override;
    void Close(uint32_t device) override;
    bool GetVolume(uint32_t& word) override;
    bool SetVolume(uint32_t word) override;

    // What was asked, oldest first: "open <path>", "play", "close", "volume <hex word>"; empty when
    // not recording.
    std::vector<std::string> TakeRequests();

private:
    void Tick(int frames);

    // Adds a request to the record when recording (lock_ held).
    void Record(std::string request);

    SoundDevice* device_;
    const bool record_;
    std::mutex lock_;
    uint32_t nextId_ = 1;
    uint32_t open_ = 0;
    bool playing_ = false;
    uint64_t framesLeft_ = 0;
    uint64_t pieceFrames_ = 0;
    MidiFinished finished_;
    uint32_t volume_ = 0xFFFFFFFF;
    std::vector<std::string> requests_;
};

// Installs a factory of SilentMidiOutputs for the life of a scope.
class ScopedSilentMidi {
public:
    ScopedSilentMidi();
    ~ScopedSilentMidi();
    ScopedSilentMidi(const ScopedSilentMidi&) = delete;
    ScopedSilentMidi& operator=(const ScopedSilentMidi&) = delete;
    // The output the client made through it that still exists, or null.
    SilentMidiOutput* Output() const;
};

// Reads a whole file for a sequencer; false with the reason when it cannot.
bool ReadMidiFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

} // namespace platform
