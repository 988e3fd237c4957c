/*
 * Provides the sample rate, buffers, noise, filters, oscillator and envelopes that the synths
 * combine one sample at a time. Filters and oscillators keep their state between calls, so each
 * instance serves one signal and must be fed in time order. Coefficients and frame counts all
 * derive from the one sample rate constant. Calculations run in double, while audio is stored and
 * passed along as float.
 */
#pragma once
// Small signal-processing building blocks shared by every synth of the content generator.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace Corvane::Velomir::Tools {

inline constexpr int kSampleRate = 44100;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Mono = std::vector<float>;

// frames() looks at left only, so both channels must be kept at the same length; mixInto relies on
// this when it writes to right.
struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
    explicit Stereo(std::size_t frames = 0) : left(frames), right(frames) {}
    std::size_t frames() const { return left.size(); }
};

inline double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
// Zero, negative and NaN gains all give the -300 floor instead of an infinity or NaN.
inline double gainToDb(double gain) {
    return gain > 0 ? 20.0 * std::log10(gain) : -300.0;
}
// Rounds to the nearest frame, so 0.02 s is 882 frames. Negative times become 0 before the cast to
// an unsigned type.
inline std::size_t secondsToFrames(double seconds) {
    return seconds <= 0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

// Seeded noise: every clip owns its generator, so output never depends on thread timing.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // The state steps by an odd constant and wraps modulo 2^64, so it passes through every value
    // before repeating, and no seed can get stuck. The shifts and multiplications then scramble
    // that regular sequence.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, all that a double holds exactly, and divides by 2^53, so the result
    // is at least 0 and below 1.
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double bipolar() { return 2.0 * uniform() - 1.0; }
    double range(double low, double high) { return low + (high - low) * uniform(); }

private:
    std::uint64_t m_state;
};

// RBJ cookbook biquads, transposed direct form II.
class Biquad {
public:
    static Biquad lowpass(double hz, double q = std::numbers::sqrt2 / 2) { return design(Kind::Low, hz, q); }
    static Biquad highpass(double hz, double q = std::numbers::sqrt2 / 2) {
        return design(Kind::High, hz, q);
    }
    static Biquad bandpass(double hz, double q) { return design(Kind::Band, hz, q); }

    // Advances the filter by one sample. m_z1 must be updated first, because it needs the m_z2
    // left by the previous sample.
    float process(float x) {
        const double y = m_b0 * x + m_z1;
        m_z1 = m_b1 * x - m_a1 * y + m_z2;
        m_z2 = m_b2 * x - m_a2 * y;
        return static_cast<float>(y);
    }

private:
    enum class Kind { Low, High, Band };
    static Biquad design(Kind kind, double hz, double q) {
        // The range ends at 19845 Hz, short of half the sample rate, so sin(w) stays positive.
        // With a positive q that keeps alpha above zero and the filter stable.
        hz = std::clamp(hz, 10.0, 0.45 * kSampleRate);
        const double w = kTwoPi * hz / kSampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double cosw = std::cos(w);
        Biquad f;
        double a0 = 1.0 + alpha;
        switch (kind) {
        case Kind::Low:
            f.m_b0 = (1.0 - cosw) / 2.0;
            f.m_b1 = 1.0 - cosw;
            f.m_b2 = f.m_b0;
            break;
        case Kind::High:
            f.m_b0 = (1.0 + cosw) / 2.0;
            f.m_b1 = -(1.0 + cosw);
            f.m_b2 = f.m_b0;
            break;
        case Kind::Band:
            f.m_b0 = alpha;
            f.m_b1 = 0.0;
            f.m_b2 = -alpha;
            break;
        }
        f.m_a1 = -2.0 * cosw;
        f.m_a2 = 1.0 - alpha;
        // Dividing by a0 here, once, spares process a division per sample.
        f.m_b0 /= a0;
        f.m_b1 /= a0;
        f.m_b2 /= a0;
        f.m_a1 /= a0;
        f.m_a2 /= a0;
        return f;
    }
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_z1 = 0, m_z2 = 0;
};

// State-variable filter whose cutoff may change every sample (sweeps, wah-like whooshes).
class Svf {
public:
    // Call this before the first sample: with the initial zero coefficients the filter puts out
    // silence. Only coefficients change here and the integrator state is kept, so a moving cutoff
    // does not restart the sound.
    void set(double hz, double q) {
        const double g = std::tan(std::numbers::pi * std::clamp(hz, 10.0, 0.45 * kSampleRate) / kSampleRate);
        m_k = 1.0 / q;
        m_a1 = 1.0 / (1.0 + g * (g + m_k));
        m_a2 = g * m_a1;
        m_a3 = g * m_a2;
    }
    // Band-pass output with unit gain at the centre.
    float band(float x) {
        step(x);
        // The raw band output peaks at q, and m_k is 1 / q, which brings the centre back to 1.
        // band and low each advance the filter, so use just one of them per input sample.
        return static_cast<float>(m_k * m_band);
    }
    float low(float x) {
        step(x);
        return static_cast<float>(m_low);
    }

private:
    void step(double x) {
        const double v3 = x - m_ic2;
        const double v1 = m_a1 * m_ic1 + m_a2 * v3;
        const double v2 = m_ic2 + m_a2 * m_ic1 + m_a3 * v3;
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        m_band = v1;
        m_low = v2;
    }
    double m_k = 1, m_a1 = 0, m_a2 = 0, m_a3 = 0;
    double m_ic1 = 0, m_ic2 = 0, m_band = 0, m_low = 0;
};

// One-pole low-pass, for smoothing and gentle darkening.
class OnePole {
public:
    explicit OnePole(double hz) : m_a(std::exp(-kTwoPi * hz / kSampleRate)) {}
    float process(float x) {
        // The two weights add up to 1, so a steady input passes at its own level.
        m_y = (1.0 - m_a) * x + m_a * m_y;
        return static_cast<float>(m_y);
    }

private:
    double m_a;
    double m_y = 0;
};

// Band-limited sawtooth (polyBLEP), for pads and bass.
class Saw {
public:
    // Taking off the floor brings any starting phase into range: 1.25 becomes 0.25 and -0.25
    // becomes 0.75.
    Saw(double hz, double phase) : m_phase(phase - std::floor(phase)), m_step(hz / kSampleRate) {}
    float next() {
        double value = 2.0 * m_phase - 1.0;
        value -= blep(m_phase, m_step);
        m_phase += m_step;
        if (m_phase >= 1.0) {
            m_phase -= 1.0;
        }
        return static_cast<float>(value);
    }

private:
    // The correction is non-zero only within one step of the wrap. With dt = 0.01, phase 0.995
    // gives 0.25 and turns 0.99 into 0.74, while phase 0.005 gives -0.25 and turns -0.99 into
    // -0.74.
    static double blep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    double m_phase;
    double m_step;
};

// Linear attack then exponential decay with time constant tau, in seconds.
inline double attackDecay(double t, double attack, double tau) {
    if (t < 0) {
        return 0;
    }
    // The decay already runs during the attack, so the peak stays a little under 1: an attack of
    // 0.004 with tau 0.025 reaches about 0.85.
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-t / tau);
}

// A raised-cosine fade over the last `seconds` of a clip, so it ends on silence.
inline void fadeOutTail(Mono& clip, double seconds) {
    // A clip shorter than the fade is faded over its whole length, and an empty one is left alone.
    const std::size_t length = std::min(clip.size(), secondsToFrames(seconds));
    for (std::size_t i = 0; i < length; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(length);
        clip[clip.size() - length + i] *= static_cast<float>(0.5 + 0.5 * std::cos(std::numbers::pi * x));
    }
}

// Adds `source` into `target` from frame `at` with a gain and an equal-power pan (-1 left .. 1 right).
inline void mixInto(Stereo& target, const Mono& source, std::size_t at, double gain, double pan) {
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    // The factor sqrt2 makes the centre position unity gain on both sides; a hard pan gives 1.41
    // on one side and nothing on the other.
    const auto left = static_cast<float>(gain * std::cos(angle) * std::numbers::sqrt2);
    const auto right = static_cast<float>(gain * std::sin(angle) * std::numbers::sqrt2);
    for (std::size_t i = 0; i < source.size() && at + i < target.frames(); ++i) {
        target.left[at + i] += left * source[i];
        target.right[at + i] += right * source[i];
    }
}

} // namespace Corvane::Velomir::Tools
