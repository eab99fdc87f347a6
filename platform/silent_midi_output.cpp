/*
 * Hands out MIDI outputs, loads MIDI files, and implements an output that makes no sound but still
 * keeps time. That output sits on the sound device's stream source: Open turns a piece's length
 * into output frames, Play starts the countdown, and each mixed block reaches Tick, which counts
 * down and calls the finish callback. Callers' threads and the mixing thread share this state
 * under lock_.
 */
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/midi_file.h"
#include "platform/midi_output.h"
#include "platform/sound_device.h"

namespace platform {

namespace {
    MidiOutputFactory& Factory()
    {
        static MidiOutputFactory factory;
        return factory;
    }

    std::atomic<SilentMidiOutput*> g_liveSilent { nullptr };

    // Pieces longer than this are not read (a General MIDI piece is a few tens of kilobytes).
    constexpr std::streamoff kLargestMidiFile = 16 << 20;
}

std::unique_ptr<MidiOutput> CreateMidiOutput(SoundDevice* device)
{
    if (!device)
        return nullptr;
    if (Factory())
        return Factory()(device);
    return CreateBuildMidiOutput(device);
}

void SetMidiOutputFactory(MidiOutputFactory factory) { Factory() = std::move(factory); }

bool ReadMidiFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    // Opening at the end makes tellg give the file's size; a failed tellg gives -1, which the size
    // check refuses along with empty files.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kLargestMidiFile) {
        error = path + " is empty or too large for a MIDI file";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// ---- SilentMidiOutput ----------------------------------------------------------------------------

SilentMidiOutput::SilentMidiOutput(SoundDevice* device, bool record)
    : device_(device)
    , record_(record)
{
    g_liveSilent.store(this);
    device_->SetStreamSource([this](float*, int frames) { Tick(frames); });
}

SilentMidiOutput::~SilentMidiOutput()
{
    // Returns once the mixer no longer runs Tick.
    device_->SetStreamSource(nullptr);
    SilentMidiOutput* self = this;
    // Clears the pointer only if it still names this output, so a newer one stays registered.
    g_liveSilent.compare_exchange_strong(self, nullptr);
}

uint32_t SilentMidiOutput::Open(const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    MidiFileFacts facts;
    // Reading and parsing come before lock_ is taken, so a slow disk does not hold up Tick on the
    // mixing thread. A failed Open still closes the piece that was open.
    const bool ok = ReadMidiFileBytes(path, bytes, error) && ReadMidiFileFacts(bytes, facts, error);
    std::lock_guard<std::mutex> guard(lock_);
    Record("open " + path);
    open_ = 0;
    playing_ = false;
    if (!ok)
        return 0;
    // Multiplying before dividing keeps the part-seconds: 2,500,000 microseconds at 44100 frames
    // per second give 110250 frames.
    pieceFrames_ = facts.durationMicroseconds * static_cast<uint64_t>(device_->OutputRate()) / 1000000u;
    open_ = nextId_++;
    return open_;
}

bool SilentMidiOutput::Play(uint32_t device, MidiFinished finished)
{
    std::lock_guard<std::mutex> guard(lock_);
    Record("play");
    if (device == 0 || device != open_)
        return false;
    playing_ = true;
    framesLeft_ = pieceFrames_;
    finished_ = std::move(finished);
    return true;
}

bool SilentMidiOutput::IsPlaying(uint32_t device)
{
    std::lock_guard<std::mutex> guard(lock_);
    return device != 0 && device == open_ && playing_;
}

void SilentMidiOutput::Close(uint32_t device)
{
    std::lock_guard<std::mutex> guard(lock_);
    Record("close");
    if (device == open_) {
        open_ = 0;
        playing_ = false;
        // Drops the callback uncalled: closing a piece does not report it as finished.
        finished_ = nullptr;
    }
}

bool SilentMidiOutput::GetVolume(uint32_t& word)
{
    std::lock_guard<std::mutex> guard(lock_);
    word = volume_;
    return true;
}

bool SilentMidiOutput::SetVolume(uint32_t word)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (record_) {
        char text[32];
        std::snprintf(text, sizeof text, "volume %08X", word);
        Record(text);
    }
    volume_ = word;
    return true;
}

std::vector<std::string> SilentMidiOutput::TakeRequests()
{
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(requests_, {});
}

// The caller must hold lock_, which guards requests_ too.
void SilentMidiOutput::Record(std::string request)
{
    if (record_)
        requests_.push_back(std::move(request));
}

void SilentMidiOutput::Tick(int frames)
{
    MidiFinished finished;
    uint32_t device = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!playing_)
            return;
        // With 1000 frames left and blocks of 441, two calls leave 559 and then 118, and the third
        // ends the piece.
        if (framesLeft_ > static_cast<uint64_t>(frames)) {
            framesLeft_ -= static_cast<uint64_t>(frames);
            return;
        }
        playing_ = false;
        framesLeft_ = 0;
        finished = std::move(finished_);
        finished_ = nullptr;
        device = open_;
    }
    // Called after lock_ is released, so the callback may call Open, Play or Close. The device's
    // source lock is still held, so it must not destroy this output, whose destructor waits for
    // that lock.
    if (finished)
        finished(device);
}

// ---- The test factory ------------------------------------------------------------------------------

ScopedSilentMidi::ScopedSilentMidi()
{
    SetMidiOutputFactory([](SoundDevice* device) { return std::make_unique<SilentMidiOutput>(device); });
}

// Goes back to the build's output, not to a factory installed before this scope.
ScopedSilentMidi::~ScopedSilentMidi() { SetMidiOutputFactory(nullptr); }

SilentMidiOutput* ScopedSilentMidi::Output() const { return g_liveSilent.load(); }

} // namespace platform
