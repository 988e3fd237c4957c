/*
 * Computes gradient noise at a point by blending the four corners of the unit cell around it.
 * Permutation supplies a fixed table that turns each corner's coordinates into a hash, Gradient
 * turns the hash and the offset from that corner into a contribution, and Fade and Lerp mix the
 * four. The table is built on first use from constants, so results repeat from run to run.
 */
#include "platform/core/Noise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace Corvane::Velomir::Platform {

namespace {

// A fixed shuffle of 0..255 (made once from a linear congruential sequence), repeated.
const std::array<std::uint8_t, 512>& Permutation() {
    static const std::array<std::uint8_t, 512> table = [] {
        std::array<std::uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i)
            p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        std::uint32_t state = 2463534242u;
        // Each step swaps entry i with one at 0..i, so p remains a permutation of 0..255.
        for (int i = 255; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            const int j = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(i + 1));
            std::swap(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(j)]);
        }
        // Two copies in a row let PerlinNoise index up to 255 + 255 + 1 = 511 without wrapping.
        std::array<std::uint8_t, 512> doubled{};
        for (std::size_t i = 0; i < 512; ++i)
            doubled[i] = p[i & 255];
        return doubled;
    }();
    return table;
}

float Fade(float t) {
    // The slope is zero at t = 0 and t = 1, so neighbouring cells join without a crease.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// The dot product of the offset with one of eight gradient directions.
float Gradient(std::uint8_t hash, float x, float y) {
    switch (hash & 7) {
    case 0:
        return x + y;
    case 1:
        return -x + y;
    case 2:
        return x - y;
    case 3:
        return -x - y;
    case 4:
        return x;
    case 5:
        return -x;
    case 6:
        return y;
    default:
        return -y;
    }
}

} // namespace

float PerlinNoise(float x, float y) {
    const auto& p = Permutation();
    const float fx = std::floor(x), fy = std::floor(y);
    // Cells repeat after 256 units, negatives included: x = -0.25 floors to -1, which masks to
    // 255, and the offset becomes 0.75.
    const std::size_t xi = static_cast<std::size_t>(static_cast<std::int64_t>(fx) & 255);
    const std::size_t yi = static_cast<std::size_t>(static_cast<std::int64_t>(fy) & 255);
    x -= fx;
    y -= fy;
    const float u = Fade(x), v = Fade(y);
    const std::uint8_t aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
    const std::uint8_t ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
    const float value = Lerp(Lerp(Gradient(aa, x, y), Gradient(ba, x - 1.0f, y), u),
                             Lerp(Gradient(ab, x, y - 1.0f), Gradient(bb, x - 1.0f, y - 1.0f), u), v);
    // The plane's noise lies within about +-1; centre it on 0.5.
    return 0.5f + 0.5f * value;
}

} // namespace Corvane::Velomir::Platform
