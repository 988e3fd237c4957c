#include "contentgen/SynthStrings.h"

#include "charttool/Pitch.h"

namespace Corvane::Velomir::Tools {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

struct Articulation {
    double seconds;
    double attack;      // seconds to full level
    double sustain;     // level after the attack's overshoot has settled
    double settleTau;   // how fast it settles
    double release;     // fade at the end of the clip
    double cutoffStart; // filter cutoff, as a multiple of the fundamental
    double cutoffEnd;
    double cutoffTau;
    double vibratoCents;
    std::uint64_t seed;
};

// Seven saws spread symmetrically around the key (the middle one strongest, so the ear and a tuner
// both hear the key itself), each with its own slow drift, summed and filtered.
Mono ensemble(int key, const Articulation& a) {
    const double f0 = keyFrequency(key);
    const std::size_t frames = secondsToFrames(a.seconds);
    static constexpr double spread[] = {0.0, -5.0, 5.0, -10.0, 10.0, -15.0, 15.0}; // cents
    static constexpr double gains[] = {1.0, 0.6, 0.6, 0.45, 0.45, 0.3, 0.3};
    Rng rng(a.seed + static_cast<std::uint64_t>(key) * 131ull);
    struct Voice {
        double phase, step, driftPhase, driftRate;
        double gain;
    };
    std::vector<Voice> voices;
    for (int v = 0; v < 7; ++v) {
        const double hz = f0 * std::pow(2.0, spread[v] / 1200.0);
        voices.push_back(
            {rng.uniform(), hz / kSampleRate, rng.uniform() * kTwoPi, rng.range(0.15, 0.45), gains[v]});
    }
    Mono clip(frames, 0.0f);
    Svf filter;
    Biquad dcBlock = Biquad::highpass(std::max(20.0, f0 * 0.5));
    const double nyquistGuard = 0.42 * kSampleRate;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // A shared vibrato that fades in, as a player's would.
        const double vibrato =
            a.vibratoCents * std::min(1.0, t / 0.4) * std::sin(kTwoPi * 5.2 * t) / 1200.0 * std::log(2.0);
        double sum = 0;
        for (auto& voice : voices) {
            const double drift =
                1.0 + vibrato + 0.0006 * std::sin(voice.driftPhase + kTwoPi * voice.driftRate * t);
            const double dt = voice.step * drift;
            double value = 2.0 * voice.phase - 1.0;
            // polyBLEP: band-limits the saw's reset.
            if (voice.phase < dt) {
                const double u = voice.phase / dt;
                value -= u + u - u * u - 1.0;
            } else if (voice.phase > 1.0 - dt) {
                const double u = (voice.phase - 1.0) / dt;
                value -= u * u + u + u + 1.0;
            }
            voice.phase += dt;
            if (voice.phase >= 1.0) {
                voice.phase -= 1.0;
            }
            sum += voice.gain * value;
        }
        const double cutoffMultiple =
            a.cutoffEnd + (a.cutoffStart - a.cutoffEnd) * std::exp(-t / a.cutoffTau);
        filter.set(std::min(nyquistGuard, std::max(200.0, f0 * cutoffMultiple)), 0.9);
        const double filtered = filter.low(static_cast<float>(sum / 3.7));
        double envelope;
        if (t < a.attack) {
            // A rounded rise: strings never click on.
            const double u = t / a.attack;
            envelope = u * u * (3.0 - 2.0 * u);
        } else {
            envelope = a.sustain + (1.0 - a.sustain) * std::exp(-(t - a.attack) / a.settleTau);
        }
        clip[i] = static_cast<float>(dcBlock.process(static_cast<float>(filtered)) * envelope);
    }
    fadeOutTail(clip, a.release);
    return clip;
}

} // namespace

Mono renderSynthStringFastKey(int key) {
    const double x = (key - 1) / 87.0;
    return ensemble(
        key, {0.9, 0.008, 0.55, 0.12, 0.35, lerp(12.0, 5.0, x), lerp(4.0, 2.5, x), 0.09, 4.0, 0x57F0ull});
}

Mono renderSynthStringSlowKey(int key) {
    const double x = (key - 1) / 87.0;
    return ensemble(key,
                    {2.6, 0.25, 0.8, 0.6, 0.9, lerp(2.0, 1.5, x), lerp(6.0, 3.0, x), 0.8, 6.0, 0x5105ull});
}

} // namespace Corvane::Velomir::Tools
