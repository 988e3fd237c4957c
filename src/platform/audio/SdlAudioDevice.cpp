#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>
#include <cstring>

#include "platform/audio/AudioMixer.h"

namespace Corvane::Velomir::Platform {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(int sampleRate, int bufferFrames, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = &SdlAudioDevice::callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // The format and channel count stay ours (SDL converts if it must); rate and buffer are the
    // driver's choice, and the mixer follows its rate.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->m_device = id;
    device->m_rate = have.freq;
    device->m_bufferFrames = have.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    device->m_driver = std::string("sdl-") + (driver ? driver : "unknown");
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    stop();
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDevice::start(AudioMixer& mixer) {
    m_mixer.store(&mixer, std::memory_order_release);
    SDL_PauseAudioDevice(m_device, 0);
}

void SdlAudioDevice::stop() {
    if (m_device == 0)
        return;
    SDL_PauseAudioDevice(m_device, 1);
    // Waits for a callback in progress to finish, so the mixer is not touched afterwards.
    SDL_LockAudioDevice(m_device);
    m_mixer.store(nullptr, std::memory_order_release);
    SDL_UnlockAudioDevice(m_device);
}

void SdlAudioDevice::callback(void* user, std::uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    const int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
    if (AudioMixer* mixer = self->m_mixer.load(std::memory_order_acquire))
        mixer->mix(reinterpret_cast<float*>(stream), frames);
    else
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
}

} // namespace Corvane::Velomir::Platform
