#include "contentgen/Timpani.h"

#include "charttool/Pitch.h"

namespace Corvane::Velomir::Tools {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// The kettle's air load pulls the head's (n,1) modes close to a harmonic series on the principal
// (1,1) mode, which is what gives a timpano its pitch.
struct DrumMode {
    double ratio, gain, tauShare;
};
constexpr DrumMode kModes[] = {
    {1.00, 1.00, 1.00}, {1.50, 0.55, 0.62}, {1.98, 0.36, 0.48}, {2.44, 0.22, 0.36},
    {2.89, 0.14, 0.28}, {3.33, 0.09, 0.22}, {1.67, 0.10, 0.30}, {2.29, 0.07, 0.25},
};

} // namespace

Mono renderTimpaniKey(int key) {
    const double f0 = keyFrequency(key);
    const double x = (key - 1) / 87.0;
    const double duration = lerp(3.0, 1.0, x);
    const std::size_t frames = secondsToFrames(duration);
    const double principalTau = lerp(1.1, 0.25, x);
    const double bendDepth = 0.012; // a hard stroke raises the tension for a moment
    const double bendTau = 0.06;

    Mono clip(frames, 0.0f);
    for (const auto& mode : kModes) {
        const double hz = f0 * mode.ratio;
        if (hz > 15000.0) {
            continue;
        }
        const double tau = principalTau * mode.tauShare;
        double phase = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double bend = 1.0 + bendDepth * std::exp(-t / bendTau);
            phase += kTwoPi * hz * bend / kSampleRate;
            clip[i] += static_cast<float>(mode.gain * std::sin(phase) * attackDecay(t, 0.002, tau));
        }
    }

    // The (0,1) mode radiates well but dies within a tenth of a second: the thud under the note.
    const double thudHz = std::max(30.0, f0 * 0.62);
    double thudPhase = 0;
    const std::size_t thudFrames = std::min(frames, secondsToFrames(0.4));
    for (std::size_t i = 0; i < thudFrames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        thudPhase += kTwoPi * thudHz / kSampleRate;
        clip[i] += static_cast<float>(0.5 * std::sin(thudPhase) * attackDecay(t, 0.002, 0.05));
    }

    // Felt on calfskin: a soft, dark burst of noise.
    Rng rng(0x71A4ull + static_cast<std::uint64_t>(key));
    Biquad felt = Biquad::lowpass(std::clamp(f0 * 6.0, 400.0, 3000.0), 0.7);
    const std::size_t feltFrames = std::min(frames, secondsToFrames(0.06));
    for (std::size_t i = 0; i < feltFrames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        clip[i] += static_cast<float>(0.35 * felt.process(static_cast<float>(rng.bipolar())) *
                                      attackDecay(t, 0.001, 0.008));
    }
    fadeOutTail(clip, lerp(0.5, 0.2, x));
    return clip;
}

} // namespace Corvane::Velomir::Tools
