#include "platform/audio/HeadlessAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"

namespace Corvane::Velomir::Platform {

HeadlessAudioDevice::HeadlessAudioDevice(int sampleRate, const std::filesystem::path& capture)
    : m_rate(sampleRate), m_buffer(static_cast<std::size_t>(kChunkFrames) * AudioMixer::kChannels) {
    if (!capture.empty())
        m_capture.open(capture, AudioMixer::kChannels, m_rate);
}

HeadlessAudioDevice::~HeadlessAudioDevice() {
    stop();
}

void HeadlessAudioDevice::stop() {
    m_mixer = nullptr;
    m_capture.close();
}

void HeadlessAudioDevice::advanceTo(double seconds) {
    // From the total rather than frame by frame, so that no rounding piles up over a long run.
    auto target = static_cast<std::int64_t>(std::llround(std::max(0.0, seconds) * m_rate));
    if (target > m_frames)
        mixFrames(target - m_frames);
}

void HeadlessAudioDevice::mixFrames(std::int64_t frames) {
    while (frames > 0) {
        int n = static_cast<int>(std::min<std::int64_t>(frames, kChunkFrames));
        if (m_mixer && m_capture.isOpen()) {
            m_mixer->mix(m_buffer.data(), n);
            m_capture.write(
                std::span<const float>(m_buffer.data(), static_cast<std::size_t>(n) * AudioMixer::kChannels));
        } else if (m_mixer) {
            // Nobody hears this mix: the voices only move on.
            m_mixer->mix(nullptr, n);
        }
        m_frames += n;
        frames -= n;
    }
}

} // namespace Corvane::Velomir::Platform
