#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include <fluidsynth.h>

#include "platform/midi_file.h"
#include "platform/midi_output.h"
#include "platform/shared_library.h"
#include "platform/sound_device.h"

namespace platform {

namespace {

    // Where Debian's General MIDI sound fonts lie; VH_SOUNDFONT names another.
    const char* const kSoundFonts[] = {
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf3/default-GM.sf3",
    };

    constexpr float kFullGain = 1.0f;
    // After a piece stops its notes still ring out for this long.
    constexpr int kTailMilliseconds = 1500;

    void LogToStandardError(int level, const char* message, void*)
    {
        std::fprintf(stderr, "midi: %s%s\n", level == FLUID_PANIC ? "fatal: " : "", message);
    }

    // The library is loaded when the first MIDI piece opens. Linked into the program, it and the
    // libraries it needs (codecs, GLib, JACK, ...) took every start several milliseconds to load
    // before the window showed, also when no MIDI is ever played.
#define VH_FLUIDSYNTH_FUNCTIONS(X)                                                                                     \
    X(fluid_set_log_function)                                                                                          \
    X(new_fluid_settings)                                                                                              \
    X(delete_fluid_settings)                                                                                           \
    X(fluid_settings_setnum)                                                                                           \
    X(fluid_settings_setint)                                                                                           \
    X(fluid_settings_setstr)                                                                                           \
    X(new_fluid_synth)                                                                                                 \
    X(delete_fluid_synth)                                                                                              \
    X(fluid_synth_sfload)                                                                                              \
    X(fluid_synth_set_gain)                                                                                            \
    X(fluid_synth_all_notes_off)                                                                                       \
    X(fluid_synth_write_float)                                                                                         \
    X(new_fluid_player)                                                                                                \
    X(delete_fluid_player)                                                                                             \
    X(fluid_player_add_mem)                                                                                            \
    X(fluid_player_play)                                                                                               \
    X(fluid_player_stop)                                                                                               \
    X(fluid_player_get_status)

    struct FluidSynthApi {
#define VH_FLUIDSYNTH_MEMBER(name) decltype(&::name) name = nullptr;
        VH_FLUIDSYNTH_FUNCTIONS(VH_FLUIDSYNTH_MEMBER)
#undef VH_FLUIDSYNTH_MEMBER
    };

    // The library's functions, or null with the reason (naming the library) in `error` when it is
    // missing or lacks one of them. Looked up once; the library stays loaded until the process ends.
    const FluidSynthApi* LoadFluidSynth(std::string& error)
    {
        static LibraryLookup lookup;
        // Filled by the first lookup that finds everything, and never changed after.
        static FluidSynthApi loaded;
        static bool filled = false;
        const bool found = lookup.Run(
            [](std::string& why) {
                void* library = OpenSharedLibrary(VH_FLUIDSYNTH_LIBRARY, why);
                if (!library)
                    return false;
                FluidSynthApi api;
#define VH_FLUIDSYNTH_RESOLVE(name)                                                                                    \
    api.name = reinterpret_cast<decltype(&::name)>(FindLibrarySymbol(library, VH_FLUIDSYNTH_LIBRARY, #name, why));     \
    if (!api.name)                                                                                                     \
        return false;
                VH_FLUIDSYNTH_FUNCTIONS(VH_FLUIDSYNTH_RESOLVE)
#undef VH_FLUIDSYNTH_RESOLVE
                if (!filled) {
                    loaded = api;
                    filled = true;
                }
                return true;
            },
            error);
        return found ? &loaded : nullptr;
    }

    std::string FindSoundFont()
    {
        if (const char* chosen = std::getenv("VH_SOUNDFONT"); chosen && *chosen)
            return chosen;
        std::error_code ignored;
        for (const char* path : kSoundFonts)
            if (std::filesystem::is_regular_file(path, ignored))
                return path;
        return {};
    }

    // FluidSynth renders into the sound device's stream slot; its player keeps time by the samples
    // it renders, so a piece's end follows the output exactly.
    class FluidSynthMidiOutput final : public MidiOutput {
    public:
        // The library and the synthesiser are made when the first piece is opened: loading and
        // making them takes several milliseconds, which the start-up need not spend.
        explicit FluidSynthMidiOutput(SoundDevice* device)
            : device_(device)
        {
            device_->SetStreamSource([this](float* stereo, int frames) { Render(stereo, frames); });
        }

        ~FluidSynthMidiOutput() override
        {
            fallback_.reset();
            device_->SetStreamSource(nullptr);
            if (player_)
                fs_->delete_fluid_player(player_);
            if (synth_)
                fs_->delete_fluid_synth(synth_);
            if (settings_)
                fs_->delete_fluid_settings(settings_);
        }

        uint32_t Open(const std::string& path, std::string& error) override
        {
            if (!fs_ && !fallback_) {
                std::string missing;
                const FluidSynthApi* fs = LoadFluidSynth(missing);
                if (!fs) {
                    GoSilent(missing);
                } else {
                    std::lock_guard<std::mutex> guard(lock_);
                    fs_ = fs;
                }
            }
            if (fallback_)
                return fallback_->Open(path, error);
            Close(open_);
            std::vector<uint8_t> bytes;
            MidiFileFacts facts;
            if (!ReadMidiFileBytes(path, bytes, error) || !ReadMidiFileFacts(bytes, facts, error))
                return 0;
            if (!MakeSynth(error) || !LoadSoundFont(error))
                return 0;
            std::lock_guard<std::mutex> guard(lock_);
            player_ = fs_->new_fluid_player(synth_);
            if (!player_ || fs_->fluid_player_add_mem(player_, bytes.data(), bytes.size()) != FLUID_OK) {
                error = "the synthesiser refused " + path;
                DeletePlayer();
                return 0;
            }
            open_ = nextId_++;
            return open_;
        }

        bool Play(uint32_t device, MidiFinished finished) override
        {
            if (fallback_)
                return fallback_->Play(device, std::move(finished));
            std::lock_guard<std::mutex> guard(lock_);
            if (device == 0 || device != open_ || !player_ || fs_->fluid_player_play(player_) != FLUID_OK)
                return false;
            playing_ = true;
            finished_ = std::move(finished);
            return true;
        }

        bool IsPlaying(uint32_t device) override
        {
            if (fallback_)
                return fallback_->IsPlaying(device);
            std::lock_guard<std::mutex> guard(lock_);
            return device != 0 && device == open_ && playing_;
        }

        void Close(uint32_t device) override
        {
            if (fallback_)
                return fallback_->Close(device);
            std::lock_guard<std::mutex> guard(lock_);
            if (device == 0 || device != open_)
                return;
            DeletePlayer();
            if (synth_)
                fs_->fluid_synth_all_notes_off(synth_, -1);
            tailFrames_ = device_->OutputRate() * kTailMilliseconds / 1000;
        }

        bool GetVolume(uint32_t& word) override
        {
            if (fallback_)
                return fallback_->GetVolume(word);
            std::lock_guard<std::mutex> guard(lock_);
            word = volume_;
            return !synthTried_ || synth_;
        }

        bool SetVolume(uint32_t word) override
        {
            if (fallback_)
                return fallback_->SetVolume(word);
            std::lock_guard<std::mutex> guard(lock_);
            if (synthTried_ && !synth_)
                return false;
            volume_ = word;
            ApplyVolume();
            return true;
        }

        std::string TakeProblem() override { return std::exchange(problem_, {}); }

    private:
        // Main thread: the library is missing or lacks a function. The pieces keep their time in
        // silence from now on, as in a build without it, so the music goes on as it would; one
        // line says why.
        void GoSilent(const std::string& reason)
        {
            problem_ = "MIDI plays silent: " + reason;
            uint32_t volume = 0;
            {
                std::lock_guard<std::mutex> guard(lock_);
                volume = volume_;
            }
            // It takes the device's stream slot over from Render.
            fallback_ = std::make_unique<SilentMidiOutput>(device_, false);
            fallback_->SetVolume(volume);
        }

        // With lock_ held: the synthesiser's gain from the volume word (left and right halves).
        void ApplyVolume()
        {
            if (!synth_)
                return;
            const float level = ((volume_ & 0xFFFF) + (volume_ >> 16)) / (2.0f * 65535.0f);
            fs_->fluid_synth_set_gain(synth_, kFullGain * level);
        }

        // Main thread: the library and the synthesiser, made on first use at the volume set so far.
        bool MakeSynth(std::string& error)
        {
            if (synth_)
                return true;
            if (!synthTried_) {
                const FluidSynthApi* fs = fs_;
                fluid_synth_t* synth = nullptr;
                if (fs) {
                    // Only failures are worth a line; the library's notes and warnings are not the player's.
                    fs->fluid_set_log_function(FLUID_PANIC, LogToStandardError, nullptr);
                    fs->fluid_set_log_function(FLUID_ERR, LogToStandardError, nullptr);
                    fs->fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
                    fs->fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
                    fs->fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
                    settings_ = fs->new_fluid_settings();
                }
                if (settings_) {
                    fs->fluid_settings_setnum(settings_, "synth.sample-rate", device_->OutputRate());
                    fs->fluid_settings_setnum(settings_, "synth.gain", kFullGain);
                    fs->fluid_settings_setint(settings_, "synth.polyphony", 96);
                    fs->fluid_settings_setint(settings_, "synth.chorus.active", 0);
                    fs->fluid_settings_setint(settings_, "synth.cpu-cores", 1);
                    fs->fluid_settings_setstr(settings_, "player.timing-source", "sample");
                    synth = fs->new_fluid_synth(settings_);
                }
                std::lock_guard<std::mutex> guard(lock_);
                synthTried_ = true;
                synth_ = synth;
                ApplyVolume();
            }
            if (!synth_)
                error = "the synthesiser could not be started";
            return synth_ != nullptr;
        }

        bool LoadSoundFont(std::string& error)
        {
            if (!synth_) {
                error = "the synthesiser could not be started";
                return false;
            }
            if (fontLoaded_)
                return true;
            if (fontTried_) {
                error = "no General MIDI sound font could be loaded";
                return false;
            }
            fontTried_ = true;
            const std::string path = FindSoundFont();
            if (path.empty()) {
                error = "no General MIDI sound font is installed";
                return false;
            }
            // Loading takes a moment; the mixer does not render from the synthesiser until it is done.
            if (fs_->fluid_synth_sfload(synth_, path.c_str(), 1) == FLUID_FAILED) {
                error = "the sound font " + path + " could not be loaded";
                return false;
            }
            std::lock_guard<std::mutex> guard(lock_);
            fontLoaded_ = true;
            return true;
        }

        // With lock_ held.
        void DeletePlayer()
        {
            if (player_) {
                fs_->fluid_player_stop(player_);
                fs_->delete_fluid_player(player_);
                player_ = nullptr;
            }
            open_ = 0;
            playing_ = false;
            finished_ = nullptr;
        }

        void Render(float* stereo, int frames)
        {
            MidiFinished finished;
            uint32_t device = 0;
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (!synth_ || !fontLoaded_ || (!playing_ && tailFrames_ <= 0))
                    return;
                if (!playing_)
                    tailFrames_ -= frames;
                scratch_.assign(static_cast<size_t>(frames) * 2, 0.0f);
                fs_->fluid_synth_write_float(synth_, frames, scratch_.data(), 0, 2, scratch_.data(), 1, 2);
                for (size_t i = 0; i < scratch_.size(); ++i)
                    stereo[i] += scratch_[i];
                if (playing_ && player_ && fs_->fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
                    playing_ = false;
                    tailFrames_ = device_->OutputRate() * kTailMilliseconds / 1000;
                    finished = std::move(finished_);
                    finished_ = nullptr;
                    device = open_;
                }
            }
            if (finished)
                finished(device);
        }

        SoundDevice* device_;
        // Made and read on the main thread only, where the sequencer is driven.
        std::unique_ptr<SilentMidiOutput> fallback_;
        std::string problem_;
        fluid_settings_t* settings_ = nullptr;
        bool fontTried_ = false;
        // Guards everything below, and the synthesiser while it renders or a player changes.
        std::mutex lock_;
        const FluidSynthApi* fs_ = nullptr;
        fluid_synth_t* synth_ = nullptr;
        bool synthTried_ = false;
        bool fontLoaded_ = false;
        fluid_player_t* player_ = nullptr;
        uint32_t nextId_ = 1;
        uint32_t open_ = 0;
        bool playing_ = false;
        int tailFrames_ = 0;
        MidiFinished finished_;
        uint32_t volume_ = 0xFFFFFFFF;
        std::vector<float> scratch_;
    };

} // namespace

std::unique_ptr<MidiOutput> CreateBuildMidiOutput(SoundDevice* device)
{
    return std::make_unique<FluidSynthMidiOutput>(device);
}

} // namespace platform
