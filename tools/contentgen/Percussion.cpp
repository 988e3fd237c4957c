/*
 * Synthesises the knocks and drums from a few building blocks: sums of decaying sine modes, a sine
 * that sweeps down in pitch, and short bursts of filtered noise. The mode renderer supplies the
 * ringing part of the wood blocks and the snare, and the noise burst adds the contact sound on
 * top. The two entry points, one for knocks by name and one for drums by enum, pick the numbers
 * for these blocks. Each noisy voice has its own fixed seed, so its noise does not depend on what
 * was rendered before it.
 */
#include "contentgen/Percussion.h"

namespace Corvane::Velomir::Tools {

namespace {

// A short burst of filtered noise: the contact of stick, mallet or beater.
void addNoiseBurst(Mono& clip, Biquad filter, double gain, double tau, std::uint64_t seed) {
    Rng rng(seed);
    // Stops after eight decay times, so a tau of 0.002 s touches at most 16 ms, and never runs
    // past the end of the clip.
    const std::size_t frames = std::min(clip.size(), secondsToFrames(tau * 8.0));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        clip[i] += static_cast<float>(gain * filter.process(static_cast<float>(rng.bipolar())) *
                                      attackDecay(t, 0.0003, tau));
    }
}

// A block of hard wood: a few inharmonic modes, the upper ones dying first.
Mono woodBlock(double hz, double tau, double attack, double seconds, double click, std::uint64_t seed) {
    static constexpr double ratios[] = {1.0, 2.32, 3.91, 5.61};
    static constexpr double gains[] = {1.0, 0.42, 0.22, 0.1};
    std::vector<Mode> modes;
    for (int m = 0; m < 4; ++m) {
        // Higher modes decay faster: a tau of 0.05 s gives about 0.050, 0.026, 0.018 and 0.014 s.
        modes.push_back({hz * ratios[m], gains[m], tau / (1.0 + 0.9 * m)});
    }
    Mono clip = renderModes(modes, seconds, attack);
    // The click is centred at three times the block's pitch, so 620 Hz puts it at 1860 Hz. The cap
    // takes effect for blocks above 2000 Hz.
    addNoiseBurst(clip, Biquad::bandpass(std::min(3.0 * hz, 6000.0), 1.2), click, 0.002, seed);
    fadeOutTail(clip, 0.05);
    return clip;
}

} // namespace

// Makes each mode by turning a complex number through a fixed angle per sample while shrinking it,
// which avoids a sine and an exponential for every sample. Modes are added together without
// normalising, so the gains set the sum's level.
Mono renderModes(const std::vector<Mode>& modes, double seconds, double attack) {
    Mono clip(secondsToFrames(seconds), 0.0f);
    for (const auto& mode : modes) {
        const double w = kTwoPi * mode.hz / kSampleRate;
        // The shrink factor per sample, chosen so that the mode falls to 1/e of its gain after tau
        // seconds.
        const double r = std::exp(-1.0 / (mode.tau * kSampleRate));
        double re = mode.gain;
        double im = 0;
        const double stepRe = r * std::cos(w);
        const double stepIm = r * std::sin(w);
        for (std::size_t i = 0; i < clip.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // The imaginary part is a sine that starts at zero, so the mode begins without a jump.
            // An attack of 0 skips the ramp and the division by it.
            clip[i] += static_cast<float>(im * (attack > 0 ? std::min(1.0, t / attack) : 1.0));
            // The new real part is held aside because the imaginary part below still needs the old
            // one.
            const double nextRe = re * stepRe - im * stepIm;
            im = re * stepIm + im * stepRe;
            re = nextRe;
        }
    }
    return clip;
}

Mono renderKick(const KickShape& shape, std::uint64_t seed) {
    Mono clip(secondsToFrames(shape.seconds), 0.0f);
    double phase = 0;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The pitch falls exponentially towards endHz: from 160 to 55 Hz, it is near 94 Hz after
        // one sweepTau.
        const double hz = shape.endHz + (shape.startHz - shape.endHz) * std::exp(-t / shape.sweepTau);
        // Phase is summed step by step because the frequency keeps changing; multiplying the
        // current frequency by t would bend the sweep.
        phase += kTwoPi * hz / kSampleRate;
        clip[i] = static_cast<float>(std::sin(phase) * attackDecay(t, 0.0015, shape.ampTau));
    }
    // Soft beater: the click is darkened so the kick thumps rather than taps.
    addNoiseBurst(clip, Biquad::lowpass(2500.0), shape.click, 0.003, seed);
    fadeOutTail(clip, 0.04);
    return clip;
}

// Each name here needs a matching branch in renderKnock, which otherwise returns an empty clip.
const std::vector<std::string>& knockFamilies() {
    static const std::vector<std::string> families{
        "knock_average_fast", "knock_light_fast", "knock_heavy_fast",
        "knock_average_slow", "knock_light_slow", "knock_heavy_slow",
    };
    return families;
}

Mono renderKnock(std::string_view family) {
    // Light: a small high wood block; average: a larger, hollow block; heavy: a soft kick.
    // Fast ones are dry and short, slow ones ring and start a little softer.
    if (family == "knock_light_fast") {
        return woodBlock(1650.0, 0.028, 0.0004, 0.25, 0.6, 11);
    }
    if (family == "knock_light_slow") {
        return woodBlock(1250.0, 0.11, 0.0015, 0.5, 0.35, 12);
    }
    if (family == "knock_average_fast") {
        Mono clip = woodBlock(620.0, 0.05, 0.0006, 0.3, 0.5, 13);
        const Mono body = renderModes({{180.0, 0.5, 0.03}}, 0.3, 0.001);
        // Both clips last 0.3 s, so one index fits both; change the two lengths together. The body
        // is added after the block's fade and relies on its own decay, ten times its tau.
        for (std::size_t i = 0; i < clip.size(); ++i) {
            clip[i] += body[i];
        }
        return clip;
    }
    if (family == "knock_average_slow") {
        Mono clip = woodBlock(420.0, 0.17, 0.002, 0.6, 0.3, 14);
        const Mono body = renderModes({{140.0, 0.6, 0.09}}, 0.6, 0.002);
        for (std::size_t i = 0; i < clip.size(); ++i) {
            clip[i] += body[i];
        }
        return clip;
    }
    if (family == "knock_heavy_fast") {
        return renderKick({160.0, 55.0, 0.03, 0.12, 0.35, 0.45}, 15);
    }
    if (family == "knock_heavy_slow") {
        return renderKick({120.0, 45.0, 0.05, 0.35, 0.2, 0.9}, 16);
    }
    return {};
}

Mono renderDrum(Drum drum) {
    switch (drum) {
    case Drum::Kick:
        return renderKick({135.0, 48.0, 0.035, 0.2, 0.25, 0.5}, 21);
    case Drum::Snare: {
        Mono clip = renderModes({{185.0, 0.6, 0.06}, {330.0, 0.35, 0.04}}, 0.4, 0.0008);
        // The noise gets its own buffer so that the high-pass thins the wires without removing the
        // 185 and 330 Hz modes of the shell.
        Mono wires(clip.size(), 0.0f);
        addNoiseBurst(wires, Biquad::bandpass(2600.0, 0.6), 1.0, 0.08, 22);
        Biquad lowCut = Biquad::highpass(900.0);
        for (std::size_t i = 0; i < clip.size(); ++i) {
            clip[i] += 0.9f * lowCut.process(wires[i]);
        }
        fadeOutTail(clip, 0.05);
        return clip;
    }
    case Drum::ClosedHat:
    case Drum::OpenHat:
    case Drum::Crash: {
        const double tau = drum == Drum::ClosedHat ? 0.022 : drum == Drum::OpenHat ? 0.2 : 0.9;
        const double seconds = drum == Drum::ClosedHat ? 0.12 : drum == Drum::OpenHat ? 0.7 : 3.0;
        // Metal: inharmonic square partials plus noise, all above the music's body.
        static constexpr double partials[] = {317.0, 465.0, 570.0, 806.0, 1033.0, 1337.0};
        // Scales the partials: the lowest lands near 1363 Hz for the hats and 666 Hz for the
        // crash. All the fundamentals stay below the high-pass corner, so mainly their overtones
        // and the noise come through.
        const double lift = drum == Drum::Crash ? 2.1 : 4.3;
        Mono clip(secondsToFrames(seconds), 0.0f);
        Rng rng(drum == Drum::ClosedHat ? 23 : drum == Drum::OpenHat ? 24 : 25);
        Biquad highpass = Biquad::highpass(drum == Drum::Crash ? 3500.0 : 6500.0, 0.8);
        Biquad air = Biquad::lowpass(14000.0);
        for (std::size_t i = 0; i < clip.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            double metal = 0;
            for (double hz : partials) {
                // The sign of a sine gives a square wave. Six of them sum to at most 6, so the
                // metal adds no more than 0.48 to the noise.
                metal += std::sin(kTwoPi * hz * lift * t) > 0 ? 1.0 : -1.0;
            }
            const double source = 0.08 * metal + rng.bipolar();
            clip[i] = static_cast<float>(air.process(highpass.process(static_cast<float>(source))) *
                                         attackDecay(t, 0.0004, tau));
        }
        // The closed hat lasts just 0.12 s, so it needs a far shorter fade than the others' 0.3 s.
        fadeOutTail(clip, drum == Drum::ClosedHat ? 0.03 : 0.3);
        return clip;
    }
    case Drum::SideStick:
        return woodBlock(980.0, 0.03, 0.0003, 0.2, 0.8, 26);
    }
    return {};
}

} // namespace Corvane::Velomir::Tools
