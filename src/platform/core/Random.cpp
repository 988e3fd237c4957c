/*
 * Integer and float draws all go through next(), which advances one shared state, so adding or
 * reordering calls changes later results.
 */
#include "platform/core/Random.h"

namespace Corvane::Velomir::Platform {

// PCG32 (O'Neill): small, fast, and the same sequence on every platform and standard library.
void Random::setSeed(std::uint64_t seed) {
    m_seed = seed;
    m_state = 0;
    m_inc = (seed << 1u) | 1u;
    next();
    m_state += 0x853c49e6748fea9bULL ^ seed;
    next();
}

std::uint32_t Random::next() {
    std::uint64_t old = m_state;
    m_state = old * 6364136223846793005ULL + m_inc;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask keeps the left shift at 0 when rot is 0; a shift by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min)
        return min;
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Rejection keeps every value equally likely.
    std::uint32_t threshold = (0u - span) % span;
    std::uint32_t r;
    // For span 6 the threshold is 4: draws 0 to 3 are retried, leaving a multiple of 6.
    do {
        r = next();
    } while (r < threshold);
    return static_cast<int>(static_cast<std::int64_t>(min) + r % span);
}

float Random::value() {
    // 24 bits fit a float exactly, and dividing by 2^24 - 1 makes 1.0 reachable.
    return static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

} // namespace Corvane::Velomir::Platform
