/*
 * Answers time queries through one process-wide pointer, falling back to the system clocks while
 * it is null.
 */
#include "platform/core/WallClock.h"

#include <chrono>
#include <ctime>

#include "platform/core/Time.h"

namespace Corvane::Velomir::Platform {

namespace {
const SystemWallClock k_system;
const WallClock* s_installed = nullptr;
} // namespace

const WallClock& WallClock::current() {
    return s_installed ? *s_installed : k_system;
}

void WallClock::install(const WallClock* clock) {
    s_installed = clock;
}

double SystemWallClock::seconds() const {
    return realClockSeconds();
}

std::int64_t SystemWallClock::unixSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

CalendarDate SystemWallClock::today() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Keeps only pointers, so the clock must outlive the scope, and nested scopes must end in reverse
// order.
ScopedWallClock::ScopedWallClock(const WallClock& clock) : m_previous(s_installed) {
    s_installed = &clock;
}

ScopedWallClock::~ScopedWallClock() {
    s_installed = m_previous;
}

} // namespace Corvane::Velomir::Platform
