#pragma once
// A decoded sound: interleaved float PCM frames with a name, a channel count and a sample rate.
// Clips are immutable once made and shared between the cache, sources and the mixer's voices.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Platform {

class AudioClip {
public:
    // Longest clip we accept, in samples (all channels): about eleven minutes of 48 kHz stereo.
    // Decoding stops there, so a damaged header cannot make us allocate without bound.
    static constexpr std::int64_t kMaxSamples = std::int64_t{1} << 26;
    static constexpr int kMaxChannels = 8;

    // Nothing when the layout is impossible (no channels, no frames, a ragged last frame, a sample
    // rate out of range). Non-finite samples become silence and samples beyond full scale (a
    // float file may hold any value) are clipped to it, so no clip can blow up a mix.
    static std::shared_ptr<const AudioClip> fromSamples(std::string name, int channels, int sampleRate,
                                                        std::vector<float> interleaved);

    // WAV, FLAC or Ogg Vorbis from memory. A file that does not decode gives nothing and a warning
    // naming `origin` (the path it came from); it never throws.
    static std::shared_ptr<const AudioClip> decode(std::span<const std::byte> bytes, std::string name,
                                                   std::string_view origin);
    // The same from a file; the clip is named after the file's stem ("piano_40").
    static std::shared_ptr<const AudioClip> decodeFile(const std::filesystem::path& file);

    const std::string& name() const { return m_name; }
    int channels() const { return m_channels; }
    int sampleRate() const { return m_sampleRate; }
    std::int64_t frames() const { return m_frames; }
    // Seconds.
    double length() const { return static_cast<double>(m_frames) / m_sampleRate; }
    std::span<const float> samples() const { return m_samples; }
    // One channel's sample of one frame.
    float sample(std::int64_t frame, int channel) const {
        return m_samples[static_cast<std::size_t>(frame * m_channels + channel)];
    }

    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> interleaved);

private:
    std::string m_name;
    int m_channels;
    int m_sampleRate;
    std::int64_t m_frames;
    std::vector<float> m_samples;
};

} // namespace Corvane::Velomir::Platform
