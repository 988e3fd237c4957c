#include "contentgen/ElectricClavichord.h"

#include "charttool/Pitch.h"

namespace Corvane::Velomir::Tools {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

} // namespace

Mono renderElectricClavichordKey(int key) {
    const double f0 = keyFrequency(key);
    const double x = (key - 1) / 87.0; // 0 in the bass, 1 at the top
    const double duration = lerp(2.2, 1.1, x);
    const std::size_t frames = secondsToFrames(duration);

    // The tine's modulator sits fourteen partials up; where that would fold back over the top of the
    // band the ratio comes down (still a whole number, so the sidebands stay harmonic) and the index
    // shrinks, so the top octave rings clean instead of hissing.
    int tineRatio = 14;
    while (tineRatio > 1 && tineRatio * f0 > 11000.0) {
        --tineRatio;
    }
    const double tineIndex = tineRatio >= 3 ? lerp(1.6, 0.5, x) : 0.0;
    const double bodyIndex = lerp(2.2, 0.8, x);
    const double bodyTau = lerp(0.55, 0.18, x);  // how quickly the body loses its edge
    const double ampTau = lerp(1.6, 0.45, x);    // the note's own decay
    const double tineTau = lerp(0.09, 0.035, x); // the bell at the strike
    const double detune = std::pow(2.0, 3.0 / 1200.0);

    Mono clip(frames, 0.0f);
    double bodyCarrier = 0, bodyModulator = 0, tineCarrier = 0, tineModulator = 0;
    const double step = kTwoPi * f0 / kSampleRate;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double bodyMod = bodyIndex * (0.25 + 0.75 * std::exp(-t / bodyTau)) * std::sin(bodyModulator);
        const double body = std::sin(bodyCarrier + bodyMod);
        const double tineMod = tineIndex * std::exp(-t / tineTau) * std::sin(tineModulator);
        const double tine = std::sin(tineCarrier + tineMod);
        // The tine stack fades faster than the body, leaving a round, slightly hollow sustain.
        const double envelope = attackDecay(t, 0.0015, ampTau);
        const double tineEnvelope = attackDecay(t, 0.001, ampTau * 0.6);
        clip[i] = static_cast<float>(0.7 * body * envelope + 0.45 * tine * tineEnvelope);
        bodyCarrier += step;
        bodyModulator += step;
        tineCarrier += step * detune;
        tineModulator += step * detune * tineRatio;
    }
    fadeOutTail(clip, lerp(0.3, 0.15, x));
    return clip;
}

} // namespace Corvane::Velomir::Tools
