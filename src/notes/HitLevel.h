#pragma once
// How close to the flight line a note was flown through; the values are the distance bounds.
#include <cstdint>
#include <string_view>

namespace Corvane::Velomir::Notes {

enum class HitLevel : std::int32_t {
    PERFECT = 14,
    GREAT = 16,
    GOOD = 20,
};

// "PERFECT", "GREAT" or "GOOD" (log lines and tools).
std::string_view HitLevelName(HitLevel level);

} // namespace Corvane::Velomir::Notes
