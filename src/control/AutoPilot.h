#pragma once
// The autoplay pilot: flies the level as a player would, through the same input path — in tilt
// mode it turns the (emulated) gyroscope toward the target the focus marker shows; in stick mode it
// puts a finger on the on-screen stick and drags it. The controllers, the follow step and the hit
// tests see exactly what a player's tilting or dragging would give them.
#include <functional>
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::InputController {

class GyroController;
class ControlManager;
class StickController;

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
    // The stick deflection (inside the unit disc) whose output moves the stick controller's input
    // from `input` to `wanted` in one step, or as far as full deflection goes; `output` maps a
    // deflection's length to the output's length.
    static glm::vec2 DeflectionFor(glm::vec2 input, glm::vec2 wanted, float radiusRate,
                                   const std::function<float(float)>& output, float deadZone);

protected:
    void awake() override;
    // After the frame's steering step, so the rate it sets is the one the next step applies.
    void lateUpdate() override;

private:
    void SteerStick(glm::vec2 wanted);

    Platform::Ref<GyroController> m_gyro;
    Platform::Ref<StickController> m_stick;
    // The pilot's finger on the stick: where it went down (screen pixels), once down.
    bool m_fingerDown = false;
    glm::vec2 m_pressAt{0.0f};
    Platform::Ref<ControlManager> m_control;
};

} // namespace Corvane::Velomir::InputController
