/*
 * Turns a practice's times and speeds into display text and derives the result's counts and
 * accuracy from its judged entries.
 */
#include "flow/Practice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Corvane::Velomir {

std::string PracticeSettings::Clock(float seconds) {
    // Non-finite values are caught first because casting them to int is undefined; negatives
    // become 0, and 83.9 gives "1:23".
    int whole = std::isfinite(seconds) ? static_cast<int>(std::floor(std::max(seconds, 0.0f))) : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

std::string PracticeSettings::SpeedText(float speed) {
    return std::to_string(static_cast<int>(std::lround(speed * 100.0f))) + "%";
}

int PracticeRecord::Count(Outcome outcome) const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [outcome](const Entry& e) { return e.outcome == outcome; }));
}

float PracticeRecord::Accuracy() const {
    const int notes = singleNotes + longNotes;
    if (notes <= 0)
        return 0.0f;
    // A partly eaten long note counts in full: 6 hits, 1 complete and 1 partial of 10 notes give
    // 80.
    int good = Count(Outcome::Hit) + Count(Outcome::LongComplete) + Count(Outcome::LongPartial);
    return 100.0f * static_cast<float>(good) / static_cast<float>(notes);
}

} // namespace Corvane::Velomir
