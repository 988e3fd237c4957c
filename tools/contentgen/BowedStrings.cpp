/*
 * Renders one bowed note by passing three slightly detuned sawtooth voices and a little noise
 * through parallel resonances, then two cut filters and an envelope. The slow and fast entry
 * points differ only in the Bowing values they hand to the shared renderer. Voice phases, vibrato
 * phases and bow noise are drawn in turn from one generator seeded by family and key, so adding or
 * moving a draw changes every value after it.
 */
#include "contentgen/BowedStrings.h"

#include "charttool/Pitch.h"

namespace Corvane::Velomir::Tools {

namespace {

// Filled by position in the two entry points, so reordering fields would silently change the
// sound. attack, sustain and release together set the clip length: 0.32 + 1.8 + 0.65 = 2.77 s for
// the slow family.
struct Bowing {
    double attack;       // seconds to full tone
    double sustain;      // seconds held at the bow's pressure
    double release;      // seconds to silence
    double vibratoDepth; // cents
    double spread;       // cents between the section's voices
    std::uint64_t seed;
};

// A band-limited sawtooth whose frequency may change every sample (the vibrato).
class SweptSaw {
public:
    explicit SweptSaw(double phase) : m_phase(phase) {}
    // Starts from a plain ramp of -1 to 1 and bends the sample on each side of the wrap towards
    // zero, which softens the jump that would otherwise alias. The width of the bend is the
    // current step, so it follows the vibrato. One subtraction is enough to wrap the phase as long
    // as hz stays below the sample rate.
    float next(double hz) {
        const double dt = hz / kSampleRate;
        double value = 2.0 * m_phase - 1.0;
        if (m_phase < dt) {
            const double t = m_phase / dt;
            value -= t + t - t * t - 1.0;
        } else if (m_phase > 1.0 - dt) {
            const double t = (m_phase - 1.0) / dt;
            value -= t * t + t + t + 1.0;
        }
        m_phase += dt;
        if (m_phase >= 1.0) {
            m_phase -= 1.0;
        }
        return static_cast<float>(value);
    }

private:
    double m_phase;
};

Mono renderBowed(int key, const Bowing& bowing) {
    const double f0 = keyFrequency(key);
    const double length = bowing.attack + bowing.sustain + bowing.release;
    const std::size_t frames = secondsToFrames(length);
    Rng rng(bowing.seed + static_cast<std::uint64_t>(key));
    const double cents[] = {-bowing.spread, 0.0, bowing.spread};
    SweptSaw voices[] = {SweptSaw(rng.uniform()), SweptSaw(rng.uniform()), SweptSaw(rng.uniform())};
    const double vibratoRate[] = {5.3, 5.7, 6.1};
    double vibratoPhase[] = {rng.uniform() * kTwoPi, rng.uniform() * kTwoPi, rng.uniform() * kTwoPi};
    // Body resonances (the wood and the air inside), then the bridge's gentle top cut.
    Biquad air = Biquad::bandpass(std::max(280.0, f0), 1.2);
    Biquad wood = Biquad::bandpass(std::clamp(f0 * 2.5, 500.0, 3000.0), 1.0);
    Biquad presence = Biquad::bandpass(3200.0, 1.5);
    Biquad top = Biquad::lowpass(std::min(9000.0, 2200.0 + f0 * 5.0), 0.7);
    Biquad rumble = Biquad::highpass(std::max(40.0, f0 * 0.6), 0.7);
    OnePole bowNoiseTone(4000.0);

    Mono clip(frames, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Vibrato comes in once the note has settled, as a player's would.
        const double depth = bowing.vibratoDepth * std::clamp((t - bowing.attack * 0.8) / 0.4, 0.0, 1.0);
        double saw = 0;
        for (int v = 0; v < 3; ++v) {
            vibratoPhase[v] += kTwoPi * vibratoRate[v] / kSampleRate;
            // Cents become a frequency ratio, 1200 to the octave. In the slow family the outer
            // voice peaks at 3.5 + 14 = 17.5 cents, a factor of about 1.0102.
            const double hz = f0 * std::pow(2.0, (cents[v] + depth * std::sin(vibratoPhase[v])) / 1200.0);
            saw += voices[v].next(hz);
        }
        saw /= 3.0;
        const double bowNoise = bowNoiseTone.process(static_cast<float>(rng.bipolar())) * 0.06;
        const auto source = static_cast<float>(saw + bowNoise);
        const double body = 0.55 * source + 0.9 * air.process(source) + 0.6 * wood.process(source) +
                            0.25 * presence.process(source);
        double envelope;
        if (t < bowing.attack) {
            const double a = t / bowing.attack;
            envelope = a * a * (3.0 - 2.0 * a);
        } else if (t < bowing.attack + bowing.sustain) {
            // Sags from 1 to 0.88 over the sustain, and the release starts from the same 0.88;
            // change one figure without the other and the note clicks at the join.
            envelope = 1.0 - 0.12 * (t - bowing.attack) / std::max(bowing.sustain, 1e-3);
        } else {
            const double r = (t - bowing.attack - bowing.sustain) / bowing.release;
            envelope = 0.88 * std::max(0.0, 1.0 - r) * std::max(0.0, 1.0 - r);
        }
        // The envelope comes after the filters, so it also shapes their ringing.
        clip[i] = static_cast<float>(envelope * rumble.process(top.process(static_cast<float>(body))));
    }
    fadeOutTail(clip, 0.05);
    return clip;
}

} // namespace

Mono renderStringSlowKey(int key) {
    return renderBowed(key, {0.32, 1.8, 0.65, 14.0, 3.5, 0x57A10ull});
}

Mono renderStringFastKey(int key) {
    return renderBowed(key, {0.035, 0.45, 0.4, 4.0, 1.5, 0xFA57ull});
}

} // namespace Corvane::Velomir::Tools
