/*
 * Maps each grade to its name; the views point at string literals, so they stay valid for the
 * whole run.
 */
#include "scoring/ScoreLevel.h"

namespace Corvane::Velomir::ScoreSystem {

std::string_view ToString(ScoreLevel level) {
    switch (level) {
    case ScoreLevel::SSS:
        return "SSS";
    case ScoreLevel::SS:
        return "SS";
    case ScoreLevel::S:
        return "S";
    case ScoreLevel::A:
        return "A";
    case ScoreLevel::B:
        return "B";
    case ScoreLevel::C:
        return "C";
    }
    // Reached only by a value that is none of the grades.
    return "C";
}

} // namespace Corvane::Velomir::ScoreSystem
