// The generator's level measurements and limiter, on signals whose answer is known.
#include "contentgen/Audio.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvane::Velomir::Tools;

TEST(Audio, LoudnessOfAReferenceSineAndTheLimitersCeiling) {
    // A 997 Hz sine of amplitude 0.1 in both channels reads -20 LUFS (K-weighting is about flat there).
    Stereo sine(secondsToFrames(5.0));
    for (std::size_t i = 0; i < sine.frames(); ++i) {
        sine.left[i] = sine.right[i] = static_cast<float>(0.1 * std::sin(kTwoPi * 997.0 * i / kSampleRate));
    }
    EXPECT_NEAR(integratedLoudness(sine), -20.0, 0.1);
    // Quiet stretches are gated out rather than dragging the figure down.
    Stereo withSilence(secondsToFrames(10.0));
    std::copy(sine.left.begin(), sine.left.end(), withSilence.left.begin());
    std::copy(sine.right.begin(), sine.right.end(), withSilence.right.begin());
    EXPECT_NEAR(integratedLoudness(withSilence), -20.0, 0.2);

    // Loud noise with sharp spikes: nothing may pass the ceiling, and quiet parts keep their level.
    Rng rng(7);
    Stereo loud(secondsToFrames(2.0));
    for (std::size_t i = 0; i < loud.frames(); ++i) {
        const double spike = i % 4410 == 0 ? 3.0 : 1.0;
        loud.left[i] = static_cast<float>(spike * (i < loud.frames() / 2 ? 0.9 : 0.05) * rng.bipolar());
        loud.right[i] = static_cast<float>(spike * (i < loud.frames() / 2 ? 0.9 : 0.05) * rng.bipolar());
    }
    const float quietBefore = loud.left[loud.frames() - 1000];
    limitPeaks(loud, -1.5);
    EXPECT_LE(measure(loud).peakDb, -1.5 + 1e-4);
    EXPECT_NEAR(loud.left[loud.frames() - 1000], quietBefore, 1e-6);
}

} // namespace
