#pragma once
// Critically damped smoothing toward a moving goal (the closed-form spring of "Critically Damped
// Ease-In/Ease-Out Smoothing", Game Programming Gems 4): the value approaches the goal without
// overshooting it, and `velocity` carries the motion from one step to the next.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <limits>

namespace Corvane::Velomir::InputController {

// One step of `dt` seconds; smoothTime is roughly the time to reach the goal, maxSpeed limits the
// speed (infinity: no limit). A step never passes the goal: it lands on it instead.
inline glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& goal, glm::vec3& velocity,
                            float smoothTime, float dt,
                            float maxSpeed = std::numeric_limits<float>::infinity()) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (!(dt > 0.0f))
        return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 change = current - goal;
    const float maxChange = maxSpeed * smoothTime;
    const float length = glm::length(change);
    if (length > maxChange && length > 0.0f)
        change *= maxChange / length;
    const glm::vec3 target = current - change;
    const glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = target + (change + temp) * decay;
    if (glm::dot(goal - current, output - goal) > 0.0f) {
        output = goal;
        velocity = glm::vec3(0.0f);
    }
    return output;
}

} // namespace Corvane::Velomir::InputController
