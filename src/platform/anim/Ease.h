#pragma once
// Easing curves for tweens: f(0) = 0 and f(1) = 1, with the usual Penner shapes in between.
#include <cstdint>

namespace Corvane::Velomir::Platform {

enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    InOutQuad,
    InQuart,
    InBack,
    OutBack,
};

// Overshoot of the back eases (about 10 % past the end).
inline constexpr float kBackOvershoot = 1.70158f;

// The eased fraction for a linear fraction t; exactly 0 at t <= 0 and exactly 1 at t >= 1, so a
// finished tween lands on its end value whatever the curve.
float evaluateEase(Ease ease, float t);

const char* easeName(Ease ease);

} // namespace Corvane::Velomir::Platform
