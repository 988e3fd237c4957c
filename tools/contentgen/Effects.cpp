/*
 * Synthesises the interface sounds by name, from filtered noise, struck modes, bells and simple
 * oscillators. The table lists each name with its target peak, and renderEffect picks the recipe
 * for a name without reading or applying that peak. Layered sounds are assembled with addAt, which
 * lengthens the clip as needed, so their closing fade has to follow the last layer. Fixed seeds
 * make the noise the same on every run.
 */
#include "contentgen/Effects.h"

#include "charttool/Pitch.h"
#include "contentgen/Percussion.h"

namespace Corvane::Velomir::Tools {

namespace {

// Grows the target with silence when the source runs past its end, so layers can start from an
// empty clip and nothing is cut off.
void addAt(Mono& target, const Mono& source, double seconds, double gain) {
    const std::size_t at = secondsToFrames(seconds);
    if (target.size() < at + source.size()) {
        target.resize(at + source.size(), 0.0f);
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        target[at + i] += static_cast<float>(gain * source[i]);
    }
}

// Air rushing past: noise through a band-pass that sweeps from lowHz to highHz.
Mono whoosh(double seconds, double lowHz, double highHz, double peakAt, std::uint64_t seed) {
    Mono clip(secondsToFrames(seconds), 0.0f);
    Rng rng(seed);
    Svf filter;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(clip.size());
        // The sweep moves by equal ratios, not equal steps: from 350 to 3200 Hz it passes about
        // 1058 Hz halfway through.
        filter.set(lowHz * std::pow(highHz / lowHz, u), 1.4);
        // A quarter sine up and a squared cosine down, both equal to 1 at peakAt, so the two
        // halves meet without a step.
        const double envelope =
            u < peakAt ? std::sin(0.5 * std::numbers::pi * u / peakAt)
                       : std::pow(std::cos(0.5 * std::numbers::pi * (u - peakAt) / (1 - peakAt)), 2);
        clip[i] = static_cast<float>(envelope * filter.band(static_cast<float>(rng.bipolar())));
    }
    return clip;
}

// Paper: a swell of tiny crackles with a soft flap as the page lands.
Mono pageTurn(int variant) {
    Rng rng(700 + static_cast<std::uint64_t>(variant));
    const double seconds = 0.34 + 0.06 * variant;
    // The remainder spreads the five pages over five different colours in a mixed order: variants
    // 1 to 5 give 3950, 3050, 4400, 3500 and 2600 Hz.
    const double brightness = 2600.0 + 450.0 * ((variant * 3) % 5);
    // The extra 0.15 s leaves room for the flap, which starts 0.04 s before the swell ends and
    // lasts 0.12 s.
    Mono clip(secondsToFrames(seconds + 0.15), 0.0f);
    Biquad tone = Biquad::bandpass(brightness, 0.7);
    Biquad lowCut = Biquad::highpass(700.0);
    double crackle = 0;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double u = std::min(1.0, t / seconds);
        // u stops at 1, so the sine does not turn negative, where a power of 1.5 would give NaN.
        const double swell = std::pow(std::sin(std::numbers::pi * u), 1.5);
        // At the height of the swell this adds about 176 crackles a second, since 0.004 * 44100 =
        // 176.4, and fewer towards its ends.
        if (rng.uniform() < 0.004 * swell) {
            crackle += rng.range(0.4, 1.0);
        }
        // Each crackle fades by a factor of e in about 400 samples, or 9 ms; crackles that come
        // close together pile up.
        crackle *= 0.9975;
        const double rustle = (0.35 * swell + crackle) * rng.bipolar();
        clip[i] = lowCut.process(tone.process(static_cast<float>(rustle)));
    }
    Mono flap(secondsToFrames(0.12), 0.0f);
    Biquad flapTone = Biquad::lowpass(900.0, 0.7);
    for (std::size_t i = 0; i < flap.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        flap[i] = static_cast<float>(flapTone.process(static_cast<float>(rng.bipolar())) *
                                     attackDecay(t, 0.004, 0.025));
    }
    addAt(clip, flap, seconds - 0.04, 1.6);
    fadeOutTail(clip, 0.05);
    return clip;
}

Mono didiLoop() {
    // Eight ticks, alternating two pitches; each dies away long before the next, so the clip loops
    // without a seam.
    const std::size_t period = secondsToFrames(0.075);
    // The length is a whole number of periods, and the even tick count keeps the two pitches
    // alternating when the last tick runs into the first.
    Mono clip(8 * period, 0.0f);
    for (int tick = 0; tick < 8; ++tick) {
        const double hz = tick % 2 == 0 ? 2200.0 : 1750.0;
        const Mono blip = renderModes({{hz, 1.0, 0.006}, {hz * 2.01, 0.25, 0.003}}, 0.06, 0.0004);
        for (std::size_t i = 0; i < blip.size(); ++i) {
            // Written directly instead of through addAt, which could lengthen the clip and upset
            // the loop. There is no bounds check, so a blip must stay within one period: 0.06 s
            // against 0.075 s.
            clip[tick * period + i] += blip[i];
        }
    }
    return clip;
}

} // namespace

// Higher partials are both weaker and shorter, so the tone mellows as it rings: with tau 0.35 the
// octave decays with 0.21 s and the top partial with about 0.05 s.
Mono renderBell(double hz, double seconds, double tau) {
    return renderModes({{hz, 1.0, tau},
                        {hz * 2.0, 0.5, tau * 0.6},
                        {hz * 2.76, 0.35, tau * 0.45},
                        {hz * 5.4, 0.18, tau * 0.25},
                        {hz * 8.93, 0.08, tau * 0.15}},
                       seconds, 0.001);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// A name added here also needs a branch in renderEffect, or it renders as an empty clip.
const std::vector<EffectInfo>& effects() {
    static const std::vector<EffectInfo> list{
        {"SFXPickup", -3.0}, {"SFXHit", -4.0},   {"SFXCrash", -2.0},  {"book1", -4.0},  {"book2", -4.0},
        {"book3", -4.0},     {"book4", -4.0},    {"book5", -4.0},     {"unlock", -2.0}, {"miss", -6.0},
        {"didi", -6.0},      {"didi_end", -2.0}, {"metronome", -3.0},
    };
    return list;
}

Mono renderEffect(std::string_view name) {
    if (name == "SFXPickup") {
        Mono clip = whoosh(0.45, 350.0, 3200.0, 0.4, 501);
        // The chime outlasts the 0.45 s whoosh, so addAt extends the clip and the fade below works
        // on the new end.
        addAt(clip, renderBell(keyFrequency(68), 0.8, 0.35), 0.14, 0.35);
        addAt(clip, renderBell(keyFrequency(75), 0.7, 0.3), 0.2, 0.25);
        fadeOutTail(clip, 0.15);
        return clip;
    }
    if (name == "SFXHit") {
        Mono clip =
            renderModes({{1250.0, 1.0, 0.014}, {2700.0, 0.4, 0.007}, {320.0, 0.5, 0.012}}, 0.15, 0.0004);
        fadeOutTail(clip, 0.03);
        return clip;
    }
    if (name == "SFXCrash") {
        Mono clip = renderKick({110.0, 38.0, 0.05, 0.16, 0.0, 0.7}, 502);
        Rng rng(503);
        Biquad dull = Biquad::lowpass(500.0, 0.8);
        for (std::size_t i = 0; i < clip.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            clip[i] += static_cast<float>(0.8 * dull.process(static_cast<float>(rng.bipolar())) *
                                          attackDecay(t, 0.002, 0.06));
        }
        fadeOutTail(clip, 0.1);
        return clip;
    }
    // The length is checked first, so reading name[4] is within bounds, and only the digits 1 to 5
    // get through.
    if (name.size() == 5 && name.substr(0, 4) == "book" && name[4] >= '1' && name[4] <= '5') {
        return pageTurn(name[4] - '0');
    }
    if (name == "unlock") {
        Mono clip;
        const int keys[] = {64, 68, 71, 76};
        for (int i = 0; i < 4; ++i) {
            // Each bell starts 0.07 s later but is 0.08 s shorter, so the ends nearly coincide,
            // from 1.3 s for the first to 1.27 s for the last. Gains climb from 0.5 to 0.8 towards
            // the top note.
            addAt(clip, renderBell(keyFrequency(keys[i]), 1.3 - 0.08 * i, 0.45), 0.07 * i, 0.5 + 0.1 * i);
        }
        addAt(clip, whoosh(0.5, 2000.0, 9000.0, 0.5, 504), 0.1, 0.15);
        fadeOutTail(clip, 0.3);
        return clip;
    }
    if (name == "miss") {
        Mono clip(secondsToFrames(0.22), 0.0f);
        Saw saw(110.0, 0.0);
        Biquad muffle = Biquad::lowpass(800.0, 0.9);
        double phase = 0;
        for (std::size_t i = 0; i < clip.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // The saw holds 110 Hz while this second tone slides down to about 97 Hz by the end,
            // so the two drift apart and rub. Summing the phase step by step keeps the wave
            // continuous as its pitch falls.
            phase += (110.0 - 60.0 * t) / kSampleRate;
            // The fractional part of the phase picks the sign, giving a square wave.
            const double buzz = 0.7 * saw.next() + 0.5 * (phase - std::floor(phase) < 0.5 ? 1.0 : -1.0);
            const double envelope = std::min(1.0, t / 0.005) * std::max(0.0, 1.0 - t / 0.22);
            clip[i] = static_cast<float>(envelope * muffle.process(static_cast<float>(buzz)));
        }
        fadeOutTail(clip, 0.03);
        return clip;
    }
    if (name == "didi") {
        return didiLoop();
    }
    if (name == "metronome") {
        // A wood-block tick: a sharp attack that says exactly where the beat is, gone in 60 ms so
        // it never blurs the next one.
        Mono clip =
            renderModes({{1900.0, 1.0, 0.008}, {4100.0, 0.35, 0.003}, {760.0, 0.4, 0.01}}, 0.08, 0.0002);
        fadeOutTail(clip, 0.02);
        return clip;
    }
    if (name == "didi_end") {
        Mono clip = renderModes({{95.0, 1.0, 0.05}, {185.0, 0.5, 0.03}, {410.0, 0.2, 0.015}}, 0.45, 0.001);
        Rng rng(505);
        Biquad slap = Biquad::bandpass(1300.0, 0.9);
        for (std::size_t i = 0; i < clip.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            clip[i] += static_cast<float>(1.2 * slap.process(static_cast<float>(rng.bipolar())) *
                                          attackDecay(t, 0.0005, 0.012));
        }
        fadeOutTail(clip, 0.08);
        return clip;
    }
    // No recipe matched, so the caller gets a clip with no frames.
    return {};
}

} // namespace Corvane::Velomir::Tools
