#include <atomic>

#include <SDL.h>

#include "platform/sound_device.h"

namespace platform {

namespace {

    SoundDeviceFactory& Factory()
    {
        static SoundDeviceFactory factory;
        return factory;
    }

    class SdlSoundDevice;

    // What SDL's callback is handed: the device once it exists (the device needs the rate and period
    // the opened output has, so it is made after the output).
    struct CallbackSlot {
        std::atomic<SdlSoundDevice*> device { nullptr };
    };

    // The default output through SDL's audio callback. SDL's audio subsystem is started with the
    // device and stopped with it, so the client's other SDL use is unaffected.
    class SdlSoundDevice final : public SoundDevice {
    public:
        SdlSoundDevice(SDL_AudioDeviceID id, const SDL_AudioSpec& obtained, std::unique_ptr<CallbackSlot> slot)
            : SoundDevice(obtained.freq, obtained.samples)
            , id_(id)
            , slot_(std::move(slot))
        {
            slot_->device.store(this, std::memory_order_release);
            SDL_PauseAudioDevice(id_, 0);
        }
        ~SdlSoundDevice() override
        {
            // Closing waits for a running callback, so the mixer is idle before the base goes.
            SDL_CloseAudioDevice(id_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        void Render(Uint8* stream, int length) { Mix(reinterpret_cast<int16_t*>(stream), length / 4); }

    protected:
        bool StartOutput() override
        {
            SDL_PauseAudioDevice(id_, 0);
            return true;
        }

    private:
        SDL_AudioDeviceID id_;
        std::unique_ptr<CallbackSlot> slot_;
    };

    void Callback(void* userdata, Uint8* stream, int length)
    {
        if (SdlSoundDevice* device = static_cast<CallbackSlot*>(userdata)->device.load(std::memory_order_acquire))
            device->Render(stream, length);
        else
            SDL_memset(stream, 0, static_cast<size_t>(length));
    }

    // Null when there is no output; sound then stays off without a word, as the client expects.
    std::unique_ptr<SoundDevice> OpenSdlDevice()
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return nullptr;
        auto slot = std::make_unique<CallbackSlot>();
        SDL_AudioSpec want {};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = Callback;
        want.userdata = slot.get();
        SDL_AudioSpec have {};
        const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (id == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        return std::make_unique<SdlSoundDevice>(id, have, std::move(slot));
    }

} // namespace

std::unique_ptr<SoundDevice> OpenSoundDevice()
{
    if (Factory())
        return Factory()();
    return OpenSdlDevice();
}

void SetSoundDeviceFactory(SoundDeviceFactory factory) { Factory() = std::move(factory); }

} // namespace platform
