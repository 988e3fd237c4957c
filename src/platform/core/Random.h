#pragma once
// The game's one seeded source of random numbers (a whole run repeats with the same seed).
#include <cstdint>

namespace Corvane::Velomir::Platform {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    std::uint64_t seed() const { return m_seed; }

    // An integer in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive);
    // A float in [min, max].
    float range(float min, float max);
    // A float in [0, 1].
    float value();
    std::uint32_t next();

    // The generator's whole state, so that a run can be taken up again at exactly this point (a
    // replayed flight draws the numbers the flown one drew).
    struct State {
        std::uint64_t seed = 1;
        std::uint64_t state = 0;
        std::uint64_t inc = 1;
    };
    State state() const { return {m_seed, m_state, m_inc}; }
    // The increment of PCG must be odd; an even one is made odd.
    void setState(const State& state) {
        m_seed = state.seed;
        m_state = state.state;
        m_inc = state.inc | 1u;
    }

private:
    std::uint64_t m_seed = 1;
    std::uint64_t m_state = 0;
    std::uint64_t m_inc = 0;
};

} // namespace Corvane::Velomir::Platform
