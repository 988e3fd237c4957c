#pragma once
// The autoplay pilot: flies the level as a player would, through the same input path — it turns
// the (emulated) gyroscope toward the target the focus marker shows, so the gyro controller, the
// follow step and the hit tests see exactly what a player's tilting would give them.
#include <functional>
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::InputController {

class GyroController;
class ControlManager;

class AutoPilot : public Platform::Component {
public:
    // Where to fly: the world position of the next target, or false when there is none. The app
    // points it at the note scheduler's focus.
    std::function<bool(glm::vec3&)> target;
    // A hand moves the phone only so fast.
    float maxRate = 6.0f;

    // The rate (rad/s about the device's x and y axes) that moves the controller's input from
    // `input` to `wanted` in one step, for the given factors; the inverse of the gyro step.
    static glm::vec3 RateFor(glm::vec2 input, glm::vec2 wanted, float factorX, float factorY,
                             float radiusRate, bool reverseX, bool reverseY, float maxRate);

protected:
    void awake() override;
    // After the frame's steering step, so the rate it sets is the one the next step applies.
    void lateUpdate() override;

private:
    Platform::Ref<GyroController> m_gyro;
    Platform::Ref<ControlManager> m_control;
};

} // namespace Corvane::Velomir::InputController
