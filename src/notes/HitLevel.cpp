/*
 * Turns a hit grade into fixed text.
 */
#include "notes/HitLevel.h"

namespace Corvane::Velomir::Notes {

std::string_view HitLevelName(HitLevel level) {
    switch (level) {
    case HitLevel::PERFECT:
        return "PERFECT";
    case HitLevel::GREAT:
        return "GREAT";
    case HitLevel::GOOD:
        return "GOOD";
    }
    // Reached by a cast value outside the enumerators, such as 15.
    return "GOOD";
}

} // namespace Corvane::Velomir::Notes
