#pragma once
// The sound card through SDL's audio callback (any SDL driver, including "dummy" and "disk").
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFile.h"

namespace Corvane::Velomir::Platform {

class SdlAudioDevice final : public AudioDevice {
public:
    // Opens the default output for float stereo, asking for this rate and buffer size and taking
    // what the driver gives. Nothing (and the reason in `error`) when no device opens.
    static std::unique_ptr<SdlAudioDevice> open(int sampleRate, int bufferFrames, std::string& error);
    ~SdlAudioDevice() override;

    std::string_view name() const override { return m_driver; }
    int sampleRate() const override { return m_rate; }
    bool realTime() const override { return true; }
    // The buffer being played while the next one is mixed.
    double latencyFrames() const override { return static_cast<double>(m_bufferFrames); }
    int bufferFrames() const override { return m_bufferFrames; }
    void start(AudioMixer& mixer) override;
    void stop() override;
    // Records everything played into this WAV file: the device thread copies each block into a
    // ring that the main thread writes out once per frame (service) and when the device stops.
    // Call before start(); false when the file cannot be written.
    bool capture(const std::filesystem::path& file);
    bool finishRecording() override;
    void service() override;

private:
    SdlAudioDevice() = default;
    static void callback(void* user, std::uint8_t* stream, int bytes);

    std::uint32_t m_device = 0;
    int m_rate = 0;
    int m_bufferFrames = 0;
    std::string m_driver;
    std::atomic<AudioMixer*> m_mixer{nullptr};

    // The recording: a single-producer, single-consumer ring of interleaved samples.
    AudioFileWriter m_capture;
    std::vector<float> m_ring;
    std::atomic<std::uint64_t> m_ringWritten{0}; // samples, by the device thread
    std::atomic<std::uint64_t> m_ringRead{0};    // samples, by the main thread
    std::atomic<std::uint64_t> m_ringDropped{0}; // frames that found the ring full
};

} // namespace Corvane::Velomir::Platform
