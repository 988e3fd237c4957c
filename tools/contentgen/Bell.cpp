/*
 * Synthesises one bell note per key as a bank of decaying sine partials with a short noise strike
 * on top. Each entry of the partial table becomes a vector that turns and shrinks a little every
 * sample, and the sample loop sums their imaginary parts, so every partial starts at zero. The
 * noise is added once the ringing part is complete, and a fade closes the clip.
 */
#include "contentgen/Bell.h"

#include "charttool/Pitch.h"

namespace Corvane::Velomir::Tools {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// ratio multiplies the key's frequency and tauShare scales the key's ring time: for key 1 the
// octave decays with 1.8 * 0.55 = 0.99 s.
struct Partial {
    double ratio, gain, tauShare;
};
// The harmonic ones carry the pitch; the bar's own modes give the metal its colour. The second
// fundamental, a hair sharp, makes the slow beat of a real bell's split mode.
constexpr Partial kPartials[] = {
    {1.0, 1.0, 1.0},   {1.0012, 0.35, 0.9}, {2.0, 0.42, 0.55},  {3.0, 0.16, 0.35},
    {2.76, 0.26, 0.3}, {5.40, 0.13, 0.14},  {8.93, 0.06, 0.07}, {13.34, 0.03, 0.04},
};

} // namespace

Mono renderBellKey(int key) {
    const double f0 = keyFrequency(key);
    const double x = (key - 1) / 87.0;
    const double duration = lerp(3.5, 1.4, x);
    const std::size_t frames = secondsToFrames(duration);
    const double ringTau = lerp(1.8, 0.5, x);

    std::vector<double> re, im, stepRe, stepIm;
    for (const auto& partial : kPartials) {
        const double hz = f0 * partial.ratio;
        // Partials near the 22050 Hz limit would fold back as false tones: with f0 at 4000 Hz the
        // 5.40 mode would land at 21600 Hz, so it is left out.
        if (hz > 16000.0) {
            continue;
        }
        const double w = kTwoPi * hz / kSampleRate;
        const double r = std::exp(-1.0 / (ringTau * partial.tauShare * kSampleRate));
        re.push_back(partial.gain);
        im.push_back(0.0);
        stepRe.push_back(r * std::cos(w));
        stepIm.push_back(r * std::sin(w));
    }
    Mono clip(frames, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (std::size_t p = 0; p < re.size(); ++p) {
            sum += im[p];
            // nextRe is held back because the im update still needs the old re.
            const double nextRe = re[p] * stepRe[p] - im[p] * stepIm[p];
            im[p] = re[p] * stepIm[p] + im[p] * stepRe[p];
            re[p] = nextRe;
        }
        const double t = static_cast<double>(i) / kSampleRate;
        clip[i] = static_cast<float>(sum * std::min(1.0, t / 0.0008));
    }

    // The hammer's tick: a few milliseconds of bright noise.
    Rng rng(0xBE11ull + static_cast<std::uint64_t>(key));
    Biquad tick = Biquad::bandpass(std::clamp(f0 * 5.0, 1500.0, 9000.0), 1.5);
    const std::size_t tickFrames = std::min(frames, secondsToFrames(0.02));
    for (std::size_t i = 0; i < tickFrames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        clip[i] += static_cast<float>(0.3 * tick.process(static_cast<float>(rng.bipolar())) *
                                      attackDecay(t, 0.0002, 0.0025));
    }
    fadeOutTail(clip, lerp(0.5, 0.2, x));
    return clip;
}

} // namespace Corvane::Velomir::Tools
