/*
 * Reads the steady clock as seconds since its first use, and measures frames as differences
 * between reads.
 */
#include "platform/core/Time.h"

#include <chrono>

namespace Corvane::Velomir::Platform {

double realClockSeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

RealFrameClock::RealFrameClock() : m_last(realClockSeconds()) {}

double RealFrameClock::now() {
    return realClockSeconds();
}

double RealFrameClock::advance() {
    double current = realClockSeconds();
    double delta = current - m_last;
    // Kept for the next call, so consecutive deltas join without gaps.
    m_last = current;
    return delta;
}

} // namespace Corvane::Velomir::Platform
