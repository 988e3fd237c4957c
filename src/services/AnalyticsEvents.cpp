/*
 * Builds the event texts by joining fixed prefixes with numbers and names. The functions keep no
 * state, so equal arguments give equal texts.
 */
#include "services/AnalyticsEvents.h"

#include <algorithm>
#include <cmath>

namespace Corvane::Velomir::AnalyticsEvents {

std::string LevelStart(int sceneIndex) {
    return "Level-" + std::to_string(sceneIndex);
}

std::string Reborn(int revives) {
    return "Reborn-" + std::to_string(revives);
}

std::string Step(int step) {
    return "step-" + std::to_string(step);
}

std::string LevelDesc(int levelIndex) {
    return "level-" + std::to_string(levelIndex);
}

std::string MountDesc(int planeIndex) {
    return "mount-" + std::to_string(planeIndex);
}

std::string Outcome(bool success, int revives, float completionPercent, std::string_view gradeName,
                    int unlockNumber) {
    std::string text = success ? "Success" : "Fail";
    text += "_Reborn-" + std::to_string(revives);
    // Truncated toward zero; a figure that is not a number at all reads as 0 rather than as garbage.
    float completion = std::isfinite(completionPercent) ? std::clamp(completionPercent, -1e6f, 1e6f) : 0.0f;
    // The clamp to one million either way keeps the value within the range of int, where the cast
    // is defined: 87.9 becomes 87, -0.5 becomes 0 and 5e9 becomes 1000000.
    text += "_Completion-" + std::to_string(static_cast<int>(completion));
    text += "_ScoreLevel-";
    text += gradeName;
    // Zero is still written; a negative number alone leaves the part out.
    if (unlockNumber >= 0)
        text += "_unlock-" + std::to_string(unlockNumber);
    return text;
}

} // namespace Corvane::Velomir::AnalyticsEvents
