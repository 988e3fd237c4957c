#include "music/SongAnalysis.h"

#include <algorithm>
#include <cmath>
#include <memory>

#if VELOMIR_MUSIC_IMPORT
#include <aubio/aubio.h>
#endif

namespace Corvane::Velomir::Music {

#if !VELOMIR_MUSIC_IMPORT

bool AnalysisAvailable() {
    return false;
}

std::optional<SongAnalysis> AnalyseSong(const MonoSignal&, std::string& refusal, const AnalysisControl&) {
    refusal = kCannotImport;
    return std::nullopt;
}

#else

bool AnalysisAvailable() {
    return true;
}

namespace {
// The analysis runs at about 22 kHz: beats, onsets and melody all lie well below 11 kHz, and half
// the samples halve the time.
constexpr int kTargetRate = 22050;
constexpr unsigned kHop = 256;     // 11.6 ms at 22 kHz: an onset is placed to within half of it
constexpr unsigned kWindow = 1024; // onsets and beats
// The melody's pitch (and the beat) are followed every other hop, over 46 ms: enough for a sung or played
// line, and the pitch tracker is the costliest part.
constexpr unsigned kPitchWindow = 1024;
constexpr unsigned kPitchHop = 2 * kHop;
// Quieter than this over the whole song is silence; a frame quieter than kQuietFrame has no pitch.
constexpr float kSilentSong = -50.0f;
constexpr float kQuietFrame = -45.0f;
// The pitch detector's confidence a note's pitch needs, and the looser one that keeps it held.
constexpr float kPitchConfidence = 0.6f;
constexpr float kHoldConfidence = 0.45f;
// A held pitch may wander this far (semitones) and drop out for this many frames.
constexpr float kHoldSpread = 0.8f;
constexpr int kHoldGapFrames = 2;
constexpr double kMaxSustain = 8.0;
// A song has a beat the game can fly when enough beats come and most of them keep the same pace.
constexpr std::size_t kMinBeats = 8;
constexpr double kSteadyShare = 0.5;
constexpr std::size_t kBeatNeighbours = 4;

float Decibels(double meanSquare) {
    return meanSquare > 1e-12 ? static_cast<float>(10.0 * std::log10(meanSquare)) : -120.0f;
}

struct AubioDeleter {
    void operator()(aubio_tempo_t* p) const { del_aubio_tempo(p); }
    void operator()(aubio_onset_t* p) const { del_aubio_onset(p); }
    void operator()(aubio_pitch_t* p) const { del_aubio_pitch(p); }
    void operator()(fvec_t* p) const { del_fvec(p); }
};
template <class T> using Owned = std::unique_ptr<T, AubioDeleter>;

// The signal at about kTargetRate: each output sample the mean of `factor` input samples.
MonoSignal Decimated(const MonoSignal& in) {
    const int factor =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(in.sampleRate) / kTargetRate)));
    if (factor == 1)
        return in;
    MonoSignal out;
    out.sampleRate = in.sampleRate / factor;
    out.samples.resize(in.samples.size() / static_cast<std::size_t>(factor));
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
        float sum = 0.0f;
        for (int k = 0; k < factor; ++k)
            sum += in.samples[i * static_cast<std::size_t>(factor) + static_cast<std::size_t>(k)];
        out.samples[i] = sum / static_cast<float>(factor);
    }
    return out;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}
} // namespace

std::optional<SongAnalysis> AnalyseSong(const MonoSignal& input, std::string& refusal,
                                        const AnalysisControl& control) {
    const double seconds = input.seconds();
    if (seconds < kMinSongSeconds) {
        refusal = "it is too short to fly (" + std::to_string(static_cast<int>(seconds)) +
                  " s; a song needs " + std::to_string(static_cast<int>(kMinSongSeconds)) + " s or more)";
        return std::nullopt;
    }
    if (seconds > kMaxSongSeconds) {
        refusal = "it is too long to fly (" + std::to_string(static_cast<int>(seconds / 60.0)) +
                  " minutes; a song may last 15 minutes at most)";
        return std::nullopt;
    }
    const MonoSignal signal = Decimated(input);
    const auto rate = static_cast<uint_t>(signal.sampleRate);
    const double hopSeconds = static_cast<double>(kHop) / signal.sampleRate;

    // The beat is tracked every other hop too: it only has to find the pulse, the onsets place the notes.
    Owned<aubio_tempo_t> tempo(new_aubio_tempo("default", kWindow, kPitchHop, rate));
    Owned<aubio_onset_t> onset(new_aubio_onset("default", kWindow, kHop, rate));
    Owned<aubio_pitch_t> pitch(new_aubio_pitch("yinfast", kPitchWindow, kPitchHop, rate));
    Owned<fvec_t> hop(new_fvec(kHop)), pitchHop(new_fvec(kPitchHop)), tempoOut(new_fvec(2)),
        onsetOut(new_fvec(2)), pitchOut(new_fvec(1));
    if (!tempo || !onset || !pitch || !hop || !pitchHop) {
        refusal = "the analysis could not be set up";
        return std::nullopt;
    }
    aubio_onset_set_minioi_s(onset.get(), 0.05f);
    aubio_pitch_set_unit(pitch.get(), "midi");
    aubio_pitch_set_silence(pitch.get(), kQuietFrame);

    SongAnalysis song;
    song.seconds = seconds;
    const std::size_t frames = signal.samples.size() / kHop;
    // Loudness per hop; pitch and its confidence per pitch hop.
    std::vector<float> frameLoudness(frames, -120.0f);
    std::vector<float> frameMidi(frames / 2 + 1, -1.0f), frameConfidence(frames / 2 + 1, 0.0f);
    double totalSquare = 0.0;
    const std::size_t progressEvery = std::max<std::size_t>(1, frames / 100);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* at = signal.samples.data() + f * kHop;
        double square = 0.0;
        for (unsigned i = 0; i < kHop; ++i) {
            hop->data[i] = at[i];
            pitchHop->data[(f % 2) * kHop + i] = at[i];
            square += static_cast<double>(at[i]) * at[i];
        }
        totalSquare += square;
        frameLoudness[f] = Decibels(square / kHop);
        aubio_onset_do(onset.get(), hop.get(), onsetOut.get());
        if (onsetOut->data[0] != 0.0f) {
            Onset found;
            found.time = std::max(0.0, static_cast<double>(aubio_onset_get_last_s(onset.get())));
            found.strength = aubio_onset_get_descriptor(onset.get());
            song.onsets.push_back(found);
        }
        if (f % 2 == 1) {
            aubio_tempo_do(tempo.get(), pitchHop.get(), tempoOut.get());
            if (tempoOut->data[0] != 0.0f)
                song.beats.push_back(aubio_tempo_get_last_s(tempo.get()));
            aubio_pitch_do(pitch.get(), pitchHop.get(), pitchOut.get());
            frameMidi[f / 2] = pitchOut->data[0];
            frameConfidence[f / 2] = aubio_pitch_get_confidence(pitch.get());
        }
        if (f % progressEvery == 0) {
            if (control.cancel && control.cancel->load(std::memory_order_relaxed)) {
                refusal = "cancelled";
                return std::nullopt;
            }
            if (control.progress)
                control.progress(0.95f * static_cast<float>(f) / static_cast<float>(frames));
        }
    }
    song.meanLoudness = Decibels(totalSquare / std::max<std::size_t>(1, frames * kHop));
    if (song.meanLoudness < kSilentSong) {
        refusal = "it is silent";
        return std::nullopt;
    }

    // The beat: enough of them, most keeping the pace of the beats around them (a song may change
    // its tempo); the tempo is the song's most common pace.
    std::vector<double> intervals;
    for (std::size_t i = 1; i < song.beats.size(); ++i)
        intervals.push_back(song.beats[i] - song.beats[i - 1]);
    const double period = Median(intervals);
    std::size_t steady = 0;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const std::size_t from = i >= kBeatNeighbours ? i - kBeatNeighbours : 0;
        const std::size_t to = std::min(intervals.size(), i + kBeatNeighbours + 1);
        const double local = Median(std::vector<double>(intervals.begin() + static_cast<std::ptrdiff_t>(from),
                                                        intervals.begin() + static_cast<std::ptrdiff_t>(to)));
        steady += std::abs(intervals[i] - local) <= 0.15 * local ? 1 : 0;
    }
    if (song.beats.size() < kMinBeats || period <= 0.0 ||
        static_cast<double>(steady) < kSteadyShare * static_cast<double>(intervals.size()) ||
        song.onsets.size() < kMinBeats) {
        refusal = "it has no beat the game can fly";
        return std::nullopt;
    }
    song.tempo = static_cast<float>(60.0 / period);

    // Each onset's pitch: the median of the confident pitch hops just after it (the attack itself
    // is noise), then how long that pitch holds.
    const double pitchSeconds = static_cast<double>(kPitchHop) / signal.sampleRate;
    const std::size_t pitchFrames = frames / 2;
    auto loudAt = [&](std::size_t p) { return frameLoudness[std::min(frames - 1, 2 * p + 1)]; };
    for (Onset& o : song.onsets) {
        const auto first = static_cast<std::size_t>(o.time / pitchSeconds) + 1;
        std::vector<double> pitched;
        for (std::size_t p = first; p < std::min(pitchFrames, first + 4); ++p)
            if (frameConfidence[p] >= kPitchConfidence && frameMidi[p] > 0.0f && loudAt(p) > kQuietFrame)
                pitched.push_back(frameMidi[p]);
        if (first < pitchFrames)
            o.loudness = loudAt(first);
        if (pitched.size() < 2)
            continue;
        o.midi = static_cast<float>(Median(pitched));
        std::size_t last = first;
        int gap = 0;
        for (std::size_t p = first; p < pitchFrames; ++p) {
            const bool holds = frameConfidence[p] >= kHoldConfidence && loudAt(p) > kQuietFrame &&
                               std::abs(frameMidi[p] - o.midi) <= kHoldSpread;
            if (holds) {
                last = p;
                gap = 0;
            } else if (++gap > kHoldGapFrames) {
                break;
            }
            if (static_cast<double>(p - first) * pitchSeconds > kMaxSustain)
                break;
        }
        o.sustain = static_cast<double>(last + 1 - first) * pitchSeconds;
    }

    const auto step = static_cast<std::size_t>(SongAnalysis::kLoudnessStep / hopSeconds);
    for (std::size_t f = 0; f < frames; f += step) {
        double sum = 0.0;
        std::size_t n = 0;
        for (std::size_t g = f; g < std::min(frames, f + step); ++g, ++n)
            sum += std::pow(10.0, frameLoudness[g] / 10.0);
        song.loudness.push_back(Decibels(sum / static_cast<double>(std::max<std::size_t>(1, n))));
    }
    if (control.progress)
        control.progress(1.0f);
    return song;
}

#endif

} // namespace Corvane::Velomir::Music
