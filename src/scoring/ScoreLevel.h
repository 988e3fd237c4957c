#pragma once
// The grades of a result. Each grade's value is the lowest completion percentage that earns it, so
// grades compare by value: a grade is "at least" another when its value is greater or equal.
#include <string_view>

namespace Corvane::Velomir::ScoreSystem {

enum class ScoreLevel : int {
    SSS = 98,
    SS = 94,
    S = 90,
    A = 80,
    B = 70,
    C = 60,
};

// The grade's name exactly as texts and analytics events write it ("SSS" ... "C").
std::string_view ToString(ScoreLevel level);

// True when `level` is as good as `minimum` or better.
constexpr bool IsAtLeast(ScoreLevel level, ScoreLevel minimum) {
    return static_cast<int>(level) >= static_cast<int>(minimum);
}

} // namespace Corvane::Velomir::ScoreSystem
