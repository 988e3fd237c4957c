#pragma once
// What a song's audio says about it, found by aubio: the beat and its tempo, the onsets with their
// strength, and per onset the pitch that sounds just after it and how long it holds. Everything a
// chart and a flight path are made from (SongChart.h); nothing here knows the game's notes.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Velomir::Music {

// Whether this build can analyse songs (it is built with aubio). Without it an import is refused
// with kCannotImport; songs imported elsewhere still fly.
bool AnalysisAvailable();
inline constexpr const char* kCannotImport =
    "this build of Velomir cannot import music (it was built without the aubio analysis library)";

// One channel of samples in -1..1.
struct MonoSignal {
    std::vector<float> samples;
    int sampleRate = 0;
    double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

struct Onset {
    double time = 0.0;
    // The detection function's value at the onset: how marked it is against its neighbours.
    float strength = 0.0f;
    // The pitch sounding just after it, as a MIDI number (69 is A4); below 0 when nothing pitched sounds.
    float midi = -1.0f;
    // Seconds from the onset for which that pitch holds steady (0 when unpitched).
    double sustain = 0.0;
    // Loudness just after it, dBFS.
    float loudness = -120.0f;
};

struct SongAnalysis {
    double seconds = 0.0;
    float tempo = 0.0f; // beats per minute
    std::vector<double> beats;
    std::vector<Onset> onsets;
    // Loudness every kLoudnessStep seconds (dBFS, RMS); the flight path climbs and dives with it.
    static constexpr double kLoudnessStep = 0.5;
    std::vector<float> loudness;
    // Mean loudness over the sounding part, dBFS.
    float meanLoudness = -120.0f;
    // Onsets per second over the whole song.
    double onsetRate() const { return seconds > 0.0 ? static_cast<double>(onsets.size()) / seconds : 0.0; }
};

// The shortest and longest songs the game builds a level for.
inline constexpr double kMinSongSeconds = 20.0;
inline constexpr double kMaxSongSeconds = 15.0 * 60.0;

// Progress from 0 to 1 as the analysis goes (called on the analysing thread); `cancel` set from
// another thread stops it early (nothing is returned then, with "cancelled" as the reason).
struct AnalysisControl {
    std::function<void(float)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

// The analysis, or nothing with `refusal` saying why the game cannot fly the song: too short or
// too long, silent, or without a beat (noise, speech, a drone). Runs on any thread.
std::optional<SongAnalysis> AnalyseSong(const MonoSignal& signal, std::string& refusal,
                                        const AnalysisControl& control = {});

} // namespace Corvane::Velomir::Music
