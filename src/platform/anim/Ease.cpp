/*
 * Maps a linear fraction to an eased one with a polynomial per curve; the ends are returned before
 * the switch, so rounding cannot disturb them.
 */
#include "platform/anim/Ease.h"

namespace Corvane::Velomir::Platform {

float evaluateEase(Ease ease, float t) {
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    constexpr float s = kBackOvershoot;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::InOutQuad:
        if (t < 0.5f)
            return 2.0f * t * t;
        // Meets the first half at 0.5 and slows towards the end: t = 0.75 gives -1 + 2.5 * 0.75 =
        // 0.875.
        return -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::InBack:
        return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
        float u = t - 1.0f;
        // InBack mirrored, 1 - InBack(1 - t), so it overshoots near the end instead of dipping
        // below 0 first.
        return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    }
    return t;
}

const char* easeName(Ease ease) {
    switch (ease) {
    case Ease::Linear:
        return "Linear";
    case Ease::InQuad:
        return "InQuad";
    case Ease::InOutQuad:
        return "InOutQuad";
    case Ease::InQuart:
        return "InQuart";
    case Ease::InBack:
        return "InBack";
    case Ease::OutBack:
        return "OutBack";
    }
    return "?";
}

} // namespace Corvane::Velomir::Platform
