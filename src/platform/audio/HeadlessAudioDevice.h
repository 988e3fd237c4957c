#pragma once
// A device without sound: mixes on the caller's thread exactly up to the time it is told, and can
// write everything it mixed to a WAV file for listening to a headless run afterwards.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFile.h"

namespace Corvane::Velomir::Platform {

class HeadlessAudioDevice final : public AudioDevice {
public:
    // `capture`: a WAV file to write the whole mix to (none when empty).
    explicit HeadlessAudioDevice(int sampleRate = 48000, const std::filesystem::path& capture = {});
    ~HeadlessAudioDevice() override;

    std::string_view name() const override { return "headless"; }
    int sampleRate() const override { return m_rate; }
    bool realTime() const override { return false; }
    double latencyFrames() const override { return 0.0; }
    int bufferFrames() const override { return kChunkFrames; }
    void start(AudioMixer& mixer) override { m_mixer = &mixer; }
    void stop() override;
    // Mixes frames until round(seconds × rate) frames have been mixed in all.
    void advanceTo(double seconds) override;
    // Mixes exactly this many more frames.
    void mixFrames(std::int64_t frames);

    std::int64_t framesMixed() const { return m_frames; }
    bool capturing() const { return m_capture.isOpen(); }
    // Brings the capture up to date on disk and returns where it can be read so far (its file is in
    // place once the recording is finished or the device stops).
    std::filesystem::path flushCapture() { return m_capture.flush(); }
    bool finishRecording() override { return m_capture.close(); }

private:
    static constexpr int kChunkFrames = 1024;
    int m_rate;
    AudioMixer* m_mixer = nullptr;
    std::int64_t m_frames = 0;
    std::vector<float> m_buffer;
    AudioFileWriter m_capture;
};

} // namespace Corvane::Velomir::Platform
