/*
 * Chooses which controller steers the player and holds the shared step that turns accumulated
 * input into a position inside the circle. StartControl applies the stored mode and passes the
 * player on; FollowStep then adds an increment, limits the input through CalcPos, and eases the
 * player toward the resulting offset. The radius, the axis locks and the current mode are the
 * state these share.
 */
#include "control/ControlManager.h"

#include <algorithm>
#include <cmath>

#include "control/GyroController.h"
#include "control/StickController.h"
#include "platform/core/Engine.h"
#include "settings/Setting.h"

namespace Corvane::Velomir::InputController {

using Settings::Setting;

// The value must not be zero, as it is a divisor. A radius of 13 gives a rate of 2, so input grows
// twice as fast over half the distance.
void ControlManager::SetRadius(float value) {
    m_radius = value;
    radiusRate = standardRadius / value;
}

void ControlManager::SetControlMode(ControlMode mode) {
    switch (mode) {
    case ControlMode::Joystick:
        gyroController->setGyroEnable(false);
        stickController->SetJoystickEnable(true);
        break;
    case ControlMode::Gyro:
        gyroController->setGyroEnable(true);
        gyroController->SetReverseX(Setting::GetReverseX());
        gyroController->SetReverseY(Setting::GetReverseY());
        // The panel's 1..10 scale maps onto 0.02..0.2.
        gyroController->m_gyroFactorX = static_cast<float>(Setting::GetSensitivityX()) / 10.0f * 0.2f;
        gyroController->m_gyroFactorY = static_cast<float>(Setting::GetSensitivityY()) / 10.0f * 0.2f;
        stickController->SetJoystickEnable(false);
        break;
    default:
        // An unknown stored value leaves both controllers as they are.
        break;
    }
    m_controlMode = mode;
}

// Locks come before the length test, so a locked axis takes no share of the unit disc. An input of
// (1.2, 1.6) becomes (0.6, 0.8), or (15.6, 20.8) at radius 26. Because the input itself is cut
// back, pushing against the rim stores no excess that must be undone before turning back.
glm::vec2 ControlManager::CalcPos(glm::vec2& input) const {
    if (m_xAxisLock)
        input.x = 0.0f;
    if (m_yAxisLock)
        input.y = 0.0f;
    if (input.x * input.x + input.y * input.y > 1.0f)
        input /= std::sqrt(input.x * input.x + input.y * input.y);
    return input * m_radius;
}

void ControlManager::ResetPlayer() {
    Platform::Transform& player = m_target->transform();
    player.setLocalPosition(glm::vec3(0.0f));
    player.setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void ControlManager::StartControl() {
    SetControlMode(Setting::GetControlMode());
    // Any mode other than Joystick goes to the gyro controller, even a value for which
    // SetControlMode changed neither controller.
    if (m_controlMode == ControlMode::Joystick)
        stickController->StartControl(m_target.get());
    else
        gyroController->StartControl(m_target.get());
}

void ControlManager::StopControl() {
    gyroController->StopControl();
    stickController->HideJoystick();
}

void ControlManager::HideControlUI() {
    stickController->HideJoystick();
    if (m_controlMode != ControlMode::Joystick)
        gyroController->setGyroEnable(false);
}

void ControlManager::ShowControlUI() {
    if (m_controlMode == ControlMode::Joystick)
        stickController->ShowJoystick();
    else
        gyroController->setGyroEnable(true);
}

void ControlManager::LockAxis(bool x, bool y) {
    m_xAxisLock = x;
    m_yAxisLock = y;
}

void ControlManager::CancelAxisLock() {
    m_xAxisLock = false;
    m_yAxisLock = false;
}

glm::vec2 ControlManager::FollowStep(Platform::Transform& player, glm::vec2& input, glm::vec2 increment,
                                     float damping, float expDampingCoef) const {
    input += increment;
    const glm::vec2 offset = CalcPos(input);

    // Frame-rate independent smoothing on game time: a frozen game (time scale 0) does not move.
    const float dt = engine().time().deltaTime;
    // With damping 1, coefficient 8 and a frame of 1/60 second, t is about 0.125. The clamp keeps
    // a large damping from overshooting the offset.
    const float t = std::clamp(damping * (1.0f - std::exp(-expDampingCoef * dt)), 0.0f, 1.0f);
    const glm::vec3 current = player.localPosition();
    const float x = current.x + (offset.x - current.x) * t;
    const float y = current.y + (offset.y - current.y) * t;
    player.setLocalPosition(glm::vec3(x, y, 0.0f));
    // Uses the position just set, so the bank reflects the distance left after this step. At x = 0
    // with a target of 10 it is -5 degrees, which lowers the side toward the target.
    player.setLocalRotation(Roll(player, offset.x));
    return offset;
}

glm::quat ControlManager::Roll(const Platform::Transform& player, float targetX) {
    // Banks while still catching up sideways; level once the offset's x is reached.
    const float degrees = (player.localPosition().x - targetX) * 0.5f;
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
}

} // namespace Corvane::Velomir::InputController
