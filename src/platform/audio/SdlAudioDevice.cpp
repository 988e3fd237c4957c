#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(int sampleRate, int bufferFrames, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL keeps this object's address as userdata, so it lives on the heap: moving the unique_ptr
    // out to the caller leaves the address valid.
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
    // m_device is still 0 here, so the destructor skips its own SDL_QuitSubSystem and the one
    // below stays the only match for the init.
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
    // SDL opens a device paused, so storing the mixer before unpausing lets the first callback
    // find it.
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
    // The callback no longer adds samples, so this last service() empties the ring before the file
    // closes. A second stop(), as from the destructor, finds the capture closed and skips this.
    if (m_capture.isOpen()) {
        service();
        if (const std::uint64_t dropped = m_ringDropped.load(std::memory_order_relaxed))
            Log::warning("The audio recording misses " + std::to_string(dropped) +
                         " frames (the game stalled for longer than its recording buffer)");
        m_capture.close();
    }
}

bool SdlAudioDevice::capture(const std::filesystem::path& file) {
    if (!m_capture.open(file, AudioMixer::kChannels, m_rate))
        return false;
    // Four seconds of stereo: the main thread would have to stall that long to lose any.
    m_ring.assign(static_cast<std::size_t>(m_rate) * 4 * AudioMixer::kChannels, 0.0f);
    return true;
}

bool SdlAudioDevice::finishRecording() {
    // What the callback has handed over so far goes in; the ring is no longer read afterwards.
    service();
    return m_capture.close();
}

void SdlAudioDevice::service() {
    if (!m_capture.isOpen() || m_ring.empty())
        return;
    const std::uint64_t written = m_ringWritten.load(std::memory_order_acquire);
    std::uint64_t read = m_ringRead.load(std::memory_order_relaxed);
    const std::size_t size = m_ring.size();
    // Runs at most twice, since a write takes one contiguous piece. With 384000 slots, read 383000
    // and written 385000, it writes 1000 samples from slot 383000, then 1000 from slot 0.
    while (read < written) {
        const std::size_t at = static_cast<std::size_t>(read % size);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(written - read, size - at));
        m_capture.write(std::span<const float>(m_ring.data() + at, n));
        read += n;
    }
    // Stored only after the writes: it hands the slots back to the callback, which could otherwise
    // overwrite samples still being read.
    m_ringRead.store(read, std::memory_order_release);
}

void SdlAudioDevice::callback(void* user, std::uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    const int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
    if (AudioMixer* mixer = self->m_mixer.load(std::memory_order_acquire))
        mixer->mix(reinterpret_cast<float*>(stream), frames);
    else
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
    if (self->m_ring.empty())
        return;
    // Copy into the recording's ring; a block that does not fit is dropped whole (and counted).
    const auto samples = static_cast<std::uint64_t>(frames) * AudioMixer::kChannels;
    const std::uint64_t written = self->m_ringWritten.load(std::memory_order_relaxed);
    const std::uint64_t read = self->m_ringRead.load(std::memory_order_acquire);
    const std::size_t size = self->m_ring.size();
    // With 384000 slots and 383000 samples unread, a block of 2048 samples would need 385048, so
    // its 1024 frames are dropped. The written counter stays put, so the recording joins up across
    // the gap.
    if (written + samples - read > size) {
        self->m_ringDropped.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
        return;
    }
    const auto* in = reinterpret_cast<const float*>(stream);
    for (std::uint64_t i = 0; i < samples; ++i)
        self->m_ring[static_cast<std::size_t>((written + i) % size)] = in[i];
    // Release pairs with the acquire in service(): the samples are in place before the new count
    // is seen.
    self->m_ringWritten.store(written + samples, std::memory_order_release);
}

} // namespace Corvane::Velomir::Platform
