#pragma once
// Writing clips to disk, reading them back, and the level measurements the generator logs.
#include "contentgen/Dsp.h"

#include <filesystem>
#include <stdexcept>

namespace Corvane::Velomir::Tools {

class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Level {
    double peakDb = -300; // sample peak, dBFS
    double rmsDb = -300;  // whole-clip RMS, dBFS
};

Level measure(const Mono& clip);
Level measure(const Stereo& audio);

// Integrated loudness (ITU-R BS.1770: K-weighting, 400 ms blocks, absolute and relative gates), LUFS.
double integratedLoudness(const Stereo& audio);

// Scales a clip so its sample peak sits at peakDb.
void normalizePeak(Mono& clip, double peakDb);

// Look-ahead peak limiter: no sample leaves the ceiling, gain changes stay smooth.
void limitPeaks(Stereo& audio, double ceilingDb);

// 16-bit PCM mono WAV at 44.1 kHz.
void writeWav(const std::filesystem::path& file, const Mono& clip);
// Ogg Vorbis at 44.1 kHz, mono or stereo, quality 0..1. The stream serial number is fixed so that
// the same audio always gives the same file; the stream decodes to exactly as many frames as written.
void writeOgg(const std::filesystem::path& file, const Mono& clip, double quality);
void writeOgg(const std::filesystem::path& file, const Stereo& audio, double quality);

struct DecodedAudio {
    int sampleRate = 0;
    int channels = 0;
    int format = 0;             // libsndfile format word
    std::vector<float> samples; // interleaved
    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};
DecodedAudio readAudio(const std::filesystem::path& file);

} // namespace Corvane::Velomir::Tools
