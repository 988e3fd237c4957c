#pragma once
// A decoded sound: interleaved 16-bit PCM frames with a name, a channel count and a sample rate.
// Clips are shared between the cache, sources and the mixer's voices. A clip opened from a file
// knows its layout and length from the file's header at once; its samples are decoded later, on
// the decoding thread, and only when somebody will hear them (a simulation decodes nothing).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Platform {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    // Longest clip we accept, in samples (all channels): about eleven minutes of 48 kHz stereo.
    // Decoding stops there, so a damaged header cannot make us allocate without bound.
    static constexpr std::int64_t kMaxSamples = std::int64_t{1} << 26;
    static constexpr int kMaxChannels = 8;
    // Full scale of a stored sample: value / 32768 is the sample in -1..1.
    static constexpr float kFullScale = 32768.0f;

    // Nothing when the layout is impossible (no channels, no frames, a ragged last frame, a sample
    // rate out of range). Non-finite samples become silence and samples beyond full scale (a
    // float file may hold any value) are clipped to it, so no clip can blow up a mix.
    static std::shared_ptr<const AudioClip> fromSamples(std::string name, int channels, int sampleRate,
                                                        std::vector<float> interleaved);

    // WAV, FLAC or Ogg Vorbis from memory, decoded at once. A file that does not decode gives
    // nothing and a warning naming `origin` (the path it came from); it never throws.
    static std::shared_ptr<const AudioClip> decode(std::span<const std::byte> bytes, std::string name,
                                                   std::string_view origin);
    // The same from a file; the clip is named after the file's stem ("piano_40").
    static std::shared_ptr<const AudioClip> decodeFile(const std::filesystem::path& file);
    // Reads only the file's header: a clip of known layout and length whose samples come with
    // decodeNow() (or the decoding thread). Nothing, and a warning, when the header is unreadable.
    // At a `speed` other than 1 the clip is the file time-stretched to 1/speed of its pace with its
    // pitch kept (length / speed long); speeds run from ClipReader::kMinSpeed to kMaxSpeed.
    // A clip longer than kStreamAboveSeconds (a song) is streamed unless asked otherwise: never
    // decoded whole, each voice that plays it reads from a window of a few seconds (ClipStream.h).
    enum class Storage { Automatic, Whole, Streamed };
    static constexpr double kStreamAboveSeconds = 20.0;
    static std::shared_ptr<const AudioClip> openFile(const std::filesystem::path& file, double speed = 1.0,
                                                     Storage storage = Storage::Automatic);

    const std::string& name() const { return m_name; }
    int channels() const { return m_channels; }
    int sampleRate() const { return m_sampleRate; }
    std::int64_t frames() const { return m_frames; }
    // 1 for the file as it is; otherwise the pace it was stretched to.
    double speed() const { return m_speed; }
    // Seconds.
    double length() const { return static_cast<double>(m_frames) / m_sampleRate; }

    // Played through streams of decoded frames, never decoded whole: decoded() stays false.
    bool streamed() const { return m_streamed; }
    // The file a clip opened from one reads from, and its length in frames before any stretch.
    const std::filesystem::path& file() const { return m_file; }
    std::int64_t sourceFrames() const { return m_sourceFrames; }

    // The samples are there (any thread; once true, pcm() never changes again).
    bool decoded() const { return m_state.load(std::memory_order_acquire) == State::Decoded; }
    // The file's audio turned out to be unreadable: the clip stays silent.
    bool failed() const { return m_state.load(std::memory_order_acquire) == State::Failed; }
    // Decodes on this thread unless done already (or another thread is at it: then waits for it).
    // True when the samples are there; false for a streamed clip, which is never whole. Safe from
    // any thread but the audio device's.
    bool decodeNow() const;
    // Interleaved samples; empty until decoded.
    std::span<const std::int16_t> pcm() const {
        return decoded() ? std::span<const std::int16_t>(m_pcm) : std::span<const std::int16_t>();
    }
    // One channel's sample of one frame, -1..1 (silence until decoded).
    float sample(std::int64_t frame, int channel) const {
        if (!decoded())
            return 0.0f;
        return static_cast<float>(m_pcm[static_cast<std::size_t>(frame * m_channels + channel)]) / kFullScale;
    }
    // Bytes the samples take decoded whole (whether decoded yet or not; a streamed clip holds only
    // its streams' windows).
    std::size_t sampleBytes() const {
        return static_cast<std::size_t>(m_frames * m_channels) * sizeof(std::int16_t);
    }

    AudioClip(std::string name, int channels, int sampleRate, std::int64_t frames);

private:
    enum class State : std::uint8_t { Pending, Decoded, Failed };
    bool decodeFromFile() const;

    std::string m_name;
    int m_channels;
    int m_sampleRate;
    std::int64_t m_frames;
    std::filesystem::path m_file;    // where a pending clip decodes from
    std::int64_t m_sourceFrames = 0; // the file's frames (before any stretch)
    double m_speed = 1.0;
    bool m_streamed = false;
    mutable std::mutex m_decodeMutex;
    mutable std::vector<std::int16_t> m_pcm;
    mutable std::atomic<State> m_state{State::Pending};
};

} // namespace Corvane::Velomir::Platform
