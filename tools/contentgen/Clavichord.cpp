/*
 * Builds a clavichord note from up to 48 slightly stretched partials, each sounded by two strings
 * a hair apart in pitch. Every string partial is a decaying rotation advanced once per sample, as
 * cheap as a few multiplications. The loudness of the finished string tone then sets the level of
 * the noise strike, so the strike must be added after it.
 */
#include "contentgen/Clavichord.h"

#include "charttool/Pitch.h"

namespace Corvane::Velomir::Tools {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

} // namespace

Mono renderClavichordKey(int key) {
    const double f0 = keyFrequency(key);
    const double x = (key - 1) / 87.0;
    const double duration = lerp(1.8, 0.9, x);
    const std::size_t frames = secondsToFrames(duration);
    // The tangent strikes close to the string's end: nearly every partial sounds, the low ones
    // barely stronger than the high ones, which gives the instrument its thin, singing edge.
    const double strikePoint = 0.07;
    const double baseTau = lerp(1.1, 0.35, x);
    const double detune = std::pow(2.0, 1.2 / 1200.0); // the second string of the pair

    std::vector<double> re, im, stepRe, stepIm;
    for (int k = 1; k <= 48; ++k) {
        // Stiffness pushes high partials sharp, while the division keeps the first exactly on f0:
        // partial 10 lands at about 10.04 * f0. The values rise with k, so the loop can stop at
        // the first one over the limit.
        const double fk = k * f0 * (1.0 + 0.00004 * k * k) / 1.00004;
        if (fk > 15000.0) {
            break;
        }
        // The sine term weighs each partial by the strike position: about 0.22 for k = 1, nearly 1
        // for k = 7, and almost nothing for k = 14.
        const double amplitude = std::abs(std::sin(std::numbers::pi * k * strikePoint)) *
                                 std::pow(static_cast<double>(k), -0.55) * std::exp(-fk / 7000.0);
        const double tau = baseTau / (1.0 + 0.18 * (k - 1)) + 0.02;
        for (const double f : {fk, fk * detune}) {
            const double w = kTwoPi * f / kSampleRate;
            const double r = std::exp(-1.0 / (tau * kSampleRate));
            // Half each, so the two strings together start at the partial's full amplitude.
            re.push_back(amplitude * 0.5);
            im.push_back(0.0);
            stepRe.push_back(r * std::cos(w));
            stepIm.push_back(r * std::sin(w));
        }
    }

    Mono clip(frames, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (std::size_t p = 0; p < re.size(); ++p) {
            sum += im[p];
            const double nextRe = re[p] * stepRe[p] - im[p] * stepIm[p];
            im[p] = re[p] * stepIm[p] + im[p] * stepRe[p];
            re[p] = nextRe;
        }
        const double t = static_cast<double>(i) / kSampleRate;
        clip[i] = static_cast<float>(sum * std::min(1.0, t / 0.001));
    }

    // The tangent's click: a few milliseconds of bright noise, and the soundboard's short thump.
    Rng rng(0xC1A71ull + static_cast<std::uint64_t>(key));
    // The peak of the first 30 ms scales the strike noise, keeping its balance with the strings
    // alike across keys whose partial counts differ.
    double peak = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(frames, secondsToFrames(0.03)); ++i) {
        peak = std::max(peak, static_cast<double>(std::abs(clip[i])));
    }
    Biquad click = Biquad::highpass(2500.0, 0.7);
    Biquad thump = Biquad::lowpass(260.0, 0.8);
    for (std::size_t i = 0; i < std::min(frames, secondsToFrames(0.04)); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const auto white = static_cast<float>(rng.bipolar());
        clip[i] += static_cast<float>(peak * (0.25 * click.process(white) * attackDecay(t, 0.0003, 0.0025) +
                                              0.35 * thump.process(white) * attackDecay(t, 0.001, 0.012)));
    }
    fadeOutTail(clip, lerp(0.25, 0.12, x));
    return clip;
}

} // namespace Corvane::Velomir::Tools
