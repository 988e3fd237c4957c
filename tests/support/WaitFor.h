#pragma once
// Waiting on another thread, a process or a device: for the condition itself, with a deadline far
// beyond what it takes on a quiet machine, never for a fixed time. A loaded two-core machine
// running the sanitizer build may be slower by a hundredfold.
#include <chrono>
#include <thread>

namespace Corvane::Velomir::Testing {

// How long a test waits for what takes milliseconds on a quiet machine before it gives up.
inline constexpr std::chrono::seconds kPatience{120};

// Checks `condition` until it holds (true) or `deadline` has passed (false), leaving the core to
// the others between checks. The condition may do work of its own each time (run a frame, pump a
// queue).
template <class Condition>
bool waitFor(Condition&& condition, std::chrono::steady_clock::duration deadline = kPatience) {
    const auto giveUp = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

} // namespace Corvane::Velomir::Testing
