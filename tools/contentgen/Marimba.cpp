#include "contentgen/Marimba.h"

#include "charttool/Pitch.h"

namespace Corvane::Velomir::Tools {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

} // namespace

Mono renderMarimbaKey(int key) {
    const double f0 = keyFrequency(key);
    const double x = (key - 1) / 87.0;
    const double duration = lerp(2.0, 0.6, x);
    const std::size_t frames = secondsToFrames(duration);
    // Bar modes: the maker's tuning of the first two overtones, then the free bar's own.
    struct Mode {
        double ratio, amplitude, tau;
    };
    const double tau = lerp(0.9, 0.22, x);
    const Mode modes[] = {
        {1.0, 1.0, tau}, {4.0, 0.35, tau * 0.22}, {9.9, 0.12, tau * 0.08}, {17.5, 0.05, tau * 0.04}};
    // The tube under the bar rings a little longer on the fundamental.
    const double tubeTau = tau * 1.6;

    Mono clip(frames, 0.0f);
    for (const Mode& mode : modes) {
        const double f = f0 * mode.ratio;
        if (f > 16000.0) {
            continue;
        }
        const double w = kTwoPi * f / kSampleRate;
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            clip[i] += static_cast<float>(mode.amplitude * std::sin(w * static_cast<double>(i)) *
                                          attackDecay(t, 0.0015, mode.tau));
        }
    }
    const double w0 = kTwoPi * f0 / kSampleRate;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        clip[i] +=
            static_cast<float>(0.3 * std::sin(w0 * static_cast<double>(i)) * attackDecay(t, 0.02, tubeTau));
    }

    // The soft mallet: a brief low thump of felt on wood.
    Rng rng(0x3A817ull + static_cast<std::uint64_t>(key));
    Biquad felt = Biquad::lowpass(std::clamp(f0 * 3.0, 300.0, 2500.0), 0.8);
    for (std::size_t i = 0; i < std::min(frames, secondsToFrames(0.03)); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        clip[i] += static_cast<float>(0.35 * felt.process(static_cast<float>(rng.bipolar())) *
                                      attackDecay(t, 0.0008, 0.006));
    }
    fadeOutTail(clip, lerp(0.3, 0.1, x));
    return clip;
}

} // namespace Corvane::Velomir::Tools
