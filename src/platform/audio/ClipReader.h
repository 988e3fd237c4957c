#pragma once
// Reads a sound file's frames in order as 16-bit samples, from any frame on: either as they are, or
// time-stretched to 1/speed of their pace with the pitch kept (Rubber Band in its real-time mode,
// fed chunk by chunk, so a stretched song can start anywhere and never needs the whole song as
// float). Each sample is clipped and made 16-bit as it is read. One thread at a time; the decoding
// thread is the one that uses it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace RubberBand {
class RubberBandStretcher;
}

namespace Corvane::Velomir::Platform {

// A sample in -1..1 to 16 bits: clipped to full scale, non-finite as silence.
inline std::int16_t toPcm16(float x) {
    if (!std::isfinite(x))
        return 0;
    float v = std::nearbyint(std::clamp(x, -1.0f, 1.0f) * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

class ClipReader {
public:
    // Slowest and fastest speeds a clip can be stretched to.
    static constexpr double kMinSpeed = 0.25;
    static constexpr double kMaxSpeed = 4.0;

    // Opens `file` (whose header gave `channels`, `sampleRate` and `sourceFrames`) so that the next
    // read gives output frame `firstFrame`; at speed s, output frame n is the source at frame n × s.
    // Nothing, with the reason in `error`, when the file cannot be opened, has changed since its
    // header was read, or cannot seek there.
    static std::unique_ptr<ClipReader> open(const std::filesystem::path& file, int channels, int sampleRate,
                                            std::int64_t sourceFrames, double speed, std::int64_t firstFrame,
                                            std::string& error);
    ~ClipReader();
    ClipReader(const ClipReader&) = delete;
    ClipReader& operator=(const ClipReader&) = delete;

    // Output frames a source of `sourceFrames` frames gives at `speed` (the clip's length).
    static std::int64_t stretchedLength(std::int64_t sourceFrames, double speed);

    // When set, the source starts over from its first frame at its end instead of ending (a looping
    // voice), so the frames run on without a seam.
    void setLoop(bool loop) { m_loop = loop; }

    // Reads up to `frames` interleaved frames into `out`; fewer only at the end of the source (or
    // when it cannot be read any further: then `failed()`).
    std::int64_t read(std::int16_t* out, std::int64_t frames);
    bool failed() const { return m_failed; }
    // Why the last read stopped early, for the log.
    const std::string& error() const { return m_error; }

private:
    ClipReader() = default;
    std::int64_t readPlain(std::int16_t* out, std::int64_t frames);
    std::int64_t readStretched(std::int16_t* out, std::int64_t frames);
    // Source frames into m_chunk (interleaved float), wrapping round at the end when looping.
    std::int64_t readSource(std::int64_t frames);

    sf_private_tag* m_file = nullptr;
    int m_channels = 1;
    std::int64_t m_sourceFrames = 0;
    std::int64_t m_sourcePosition = 0;
    double m_speed = 1.0;
    bool m_loop = false;
    bool m_failed = false;
    bool m_inputDone = false;
    std::string m_error;
    std::vector<float> m_chunk;
    std::unique_ptr<RubberBand::RubberBandStretcher> m_stretcher;
    std::vector<std::vector<float>> m_planes; // one channel each, in and out of the stretcher
    std::vector<float*> m_planePointers;
    std::int64_t m_skip = 0; // output frames the stretcher gives before the first true one
};

} // namespace Corvane::Velomir::Platform
