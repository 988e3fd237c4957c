#include "contentgen/Piano.h"

#include "charttool/Pitch.h"

namespace Corvane::Velomir::Tools {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

} // namespace

Mono renderPianoKey(int key) {
    const double f0 = keyFrequency(key);
    const double x = (key - 1) / 87.0; // 0 in the bass, 1 at the top
    const double duration = lerp(2.5, 1.5, x);
    const std::size_t frames = secondsToFrames(duration);
    // Stiff strings stretch their overtones: f_k = k f0 sqrt(1 + B k^2), B growing up the keyboard.
    const double stiffness = 5e-5 * std::pow(10.0, 2.3 * x);
    const double promptTau = lerp(0.9, 0.16, x);
    const double lingerTau = lerp(5.0, 1.1, x);
    const double detune = std::pow(2.0, lerp(0.8, 1.6, x) / 1200.0);
    const double brightness = std::min(9000.0, 1500.0 + 7.0 * f0);
    const double hammerPosition = 0.122; // strike point as a fraction of the string

    // Each partial is two damped complex phasors advanced by one multiplication per sample.
    std::vector<double> re, im, stepRe, stepIm;
    for (int k = 1; k <= 64; ++k) {
        // Tuned so the fundamental itself sits on the key's equal-tempered pitch, in tune with the songs.
        const double fk = k * f0 * std::sqrt((1.0 + stiffness * k * k) / (1.0 + stiffness));
        if (fk > 16000.0) {
            break;
        }
        const double amplitude = std::abs(std::sin(std::numbers::pi * k * hammerPosition)) *
                                 std::pow(static_cast<double>(k), -0.8) * std::exp(-fk / brightness);
        const double prompt = promptTau / (1.0 + fk / 2200.0);
        const double linger = lingerTau / (1.0 + fk / 1400.0);
        const double lingerShare = lerp(0.32, 0.2, x);
        const std::pair<double, double> strings[] = {{fk * detune, prompt}, {fk / detune, linger}};
        const double shares[] = {1.0 - lingerShare, lingerShare};
        for (int s = 0; s < 2; ++s) {
            const double w = kTwoPi * strings[s].first / kSampleRate;
            const double r = std::exp(-1.0 / (strings[s].second * kSampleRate));
            re.push_back(amplitude * shares[s]);
            im.push_back(0.0);
            stepRe.push_back(r * std::cos(w));
            stepIm.push_back(r * std::sin(w));
        }
    }

    Mono clip(frames, 0.0f);
    const double attack = 0.0015;
    for (std::size_t i = 0; i < frames; ++i) {
        double sum = 0;
        // Written out rather than std::complex so the loop vectorises without NaN-checking calls.
        for (std::size_t p = 0; p < re.size(); ++p) {
            sum += im[p];
            const double nextRe = re[p] * stepRe[p] - im[p] * stepIm[p];
            im[p] = re[p] * stepIm[p] + im[p] * stepRe[p];
            re[p] = nextRe;
        }
        const double t = static_cast<double>(i) / kSampleRate;
        clip[i] = static_cast<float>(sum * (1.0 - std::exp(-t / attack)));
    }

    // Felt hammer: a few milliseconds of band-limited noise around the upper partials, and a short
    // low knock from the soundboard that matters mostly in the bass.
    Rng rng(0x9A1170ull + static_cast<std::uint64_t>(key));
    double partialPeak = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(frames, secondsToFrames(0.05)); ++i) {
        partialPeak = std::max(partialPeak, static_cast<double>(std::abs(clip[i])));
    }
    Biquad hammerBand = Biquad::bandpass(std::clamp(f0 * 4.0, 600.0, 5000.0), 0.8);
    Biquad knockBand = Biquad::lowpass(180.0, 0.9);
    const std::size_t noiseFrames = std::min(frames, secondsToFrames(0.08));
    for (std::size_t i = 0; i < noiseFrames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double white = rng.bipolar();
        const double hammer = hammerBand.process(static_cast<float>(white)) * attackDecay(t, 0.0005, 0.004);
        const double knock = knockBand.process(static_cast<float>(white)) * attackDecay(t, 0.001, 0.018);
        clip[i] += static_cast<float>(partialPeak * (0.5 * hammer + lerp(0.9, 0.2, x) * knock));
    }

    fadeOutTail(clip, lerp(0.3, 0.15, x));
    return clip;
}

} // namespace Corvane::Velomir::Tools
