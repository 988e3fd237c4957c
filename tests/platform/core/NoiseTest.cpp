// The gradient noise the scenery's wander reads: bounded, smooth, repeatable.
#include <cmath>
#include <gtest/gtest.h>

#include "platform/core/Noise.h"

namespace Corvane::Velomir::Platform {
namespace {

TEST(PerlinNoise, IsBoundedSmoothAndHalfOnTheLattice) {
    float lowest = 1.0f, highest = 0.0f, steepest = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        // x runs from -50 to about 224, so negative coordinates are covered too, while y cycles
        // through 97 rows from 0 to 29.76.
        const float x = static_cast<float>(i) * 0.0137f - 50.0f, y = static_cast<float>(i % 97) * 0.31f;
        const float v = PerlinNoise(x, y);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        // A forward difference over 0.001 estimates the slope along x only; a jump of even 0.01
        // between the two samples would read as 10 and break the limit of 3.
        steepest = std::max(steepest, std::abs(PerlinNoise(x + 0.001f, y) - v) / 0.001f);
        EXPECT_EQ(v, PerlinNoise(x, y));
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_LT(lowest, 0.3f) << "it uses its range";
    EXPECT_GT(highest, 0.7f);
    EXPECT_LT(steepest, 3.0f) << "no jumps";
    EXPECT_FLOAT_EQ(PerlinNoise(3.0f, -7.0f), 0.5f);
    // Different rows wander differently.
    EXPECT_NE(PerlinNoise(0.4f, 12.5f), PerlinNoise(0.4f, 63.5f));
}

} // namespace
} // namespace Corvane::Velomir::Platform
