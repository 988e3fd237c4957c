#pragma once
// Small 2D vector helpers the stick and its controllers share, in single precision.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace Corvane::Velomir::InputController::VectorMath {

inline float SqrMagnitude(glm::vec2 v) {
    return v.x * v.x + v.y * v.y;
}

inline float Magnitude(glm::vec2 v) {
    return std::sqrt(SqrMagnitude(v));
}

// The unit vector along v; (0, 0) for a vector too short to have a direction.
inline glm::vec2 Normalized(glm::vec2 v) {
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : glm::vec2(0.0f);
}

// v with its length limited to maxLength.
inline glm::vec2 ClampMagnitude(glm::vec2 v, float maxLength) {
    const float sqr = SqrMagnitude(v);
    if (sqr > maxLength * maxLength)
        return v / std::sqrt(sqr) * maxLength;
    return v;
}

// The angle between two vectors in degrees, 0 to 180; 0 when either has no direction.
inline float UnsignedAngle(glm::vec2 from, glm::vec2 to) {
    const float denominator = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denominator < 1e-15f)
        return 0.0f;
    const float cosine = std::clamp((from.x * to.x + from.y * to.y) / denominator, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

} // namespace Corvane::Velomir::InputController::VectorMath
