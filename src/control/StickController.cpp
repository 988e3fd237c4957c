/*
 * Passes the stick's values on to the control manager's follow step for the current target.
 * StartControl sets that target and shows the stick; without a target, values are ignored.
 * Visibility has two layers: a remembered setting, applied in start and by SetJoystickEnable, and
 * plain showing or hiding that leaves the setting alone.
 */
#include "control/StickController.h"

#include "control/ControlManager.h"
#include "control/Joystick.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

namespace Corvane::Velomir::InputController {

namespace {
// Full deflection moves the accumulated input by this much per value.
} // namespace

void StickController::awake() {
    // MovePlyer relies on a ControlManager sitting on the same object.
    m_controlManager = object().getComponent<ControlManager>();
}

void StickController::start() {
    if (Joystick* stick = m_joystick.get()) {
        // The handler captures this, so onDestroy removes it from the stick.
        m_listener = stick->OnValueChange.addListener([this](glm::vec2 dir) { MovePlyer(dir); });
        const glm::vec2 screen = Joystick::ScreenSize(engine());
        // A 1920 by 1080 screen leaves the stick an area of 1790 by 950.
        stick->SetSafeArea(glm::vec2(screen.x - m_safeAreaWidth, screen.y - m_safeAreaHeight));
    }
    // The setting is false by default, so the stick starts hidden; this also overrides a
    // ShowJoystick made before start.
    SetStickActive(m_joystickEnabled);
}

void StickController::onDestroy() {
    if (Joystick* stick = m_joystick.get())
        stick->OnValueChange.removeListener(m_listener);
}

void StickController::SetJoystickEnable(bool enabled) {
    m_joystickEnabled = enabled;
    SetStickActive(enabled);
}

void StickController::ShowJoystick() {
    SetStickActive(true);
}

void StickController::HideJoystick() {
    SetStickActive(false);
}

void StickController::SetStickActive(bool active) {
    if (Joystick* stick = m_joystick.get())
        stick->object().setActive(active);
}

void StickController::StartControl(Platform::SceneObject* target) {
    m_target = target;
    ShowJoystick();
}

// Hides the stick only: m_target and the accumulated input stay as they are.
void StickController::StopControl() {
    HideJoystick();
}

void StickController::MovePlyer(glm::vec2 dir) {
    Platform::SceneObject* target = m_target.get();
    if (!target)
        return;
    if (dir == glm::vec2(0.0f)) {
        // Released: the next touch steers from the centre again, so the player first glides back
        // toward it; until then it holds its place, level.
        input = glm::vec2(0.0f);
        // glm's constructor takes w first, so this is the identity rotation.
        target->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    // The gain is per raised value, not per second: a dir of (0.5, 0) with a radiusRate of 1 adds
    // (0.1, 0).
    const glm::vec2 increment = dir * k_StickStep * m_controlManager->radiusRate;
    m_controlManager->FollowStep(target->transform(), input, increment, m_Damping, k_ExpDampingCoef);
}

// Needs a target to be set, since m_target is used without a test.
glm::quat StickController::CalcRotation(float targetX) const {
    return ControlManager::Roll(m_target->transform(), targetX);
}

} // namespace Corvane::Velomir::InputController
