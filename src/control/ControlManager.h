#pragma once
// Turns the player's input into the aeroplane's offset from its flight path. The aeroplane (the
// player object) is a child of a carrier that follows the path; only its local position (x, y, 0)
// and its roll inside the carrier are driven here, within a circle of radius Radius().
//
// Sits on the flight rig's "Vehicles" object next to the gyro and stick controllers. The mode is
// re-read from the settings at every StartControl, so a changed setting applies at the next level.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "settings/ControlMode.h"

namespace Corvane::Velomir::InputController {

class GyroController;
class StickController;

class ControlManager : public Platform::Component {
public:
    // Coefficient of the follow step's exponential smoothing.
    static constexpr float k_ExpDampingCoef = 8.0f;
    // The radius the control speeds are tuned for.
    static constexpr float standardRadius = 26.0f;

    // Scene references, set by the rig's builder.
    Platform::Ref<StickController> stickController;
    Platform::Ref<GyroController> gyroController;
    // The player object whose local position and roll are driven.
    Platform::Ref<Platform::SceneObject> m_target;

    // standardRadius / Radius(): controllers scale every input increment by it, so the aeroplane
    // crosses the circle at the same world speed whatever the level's radius.
    float radiusRate = 1.0f;

    float Radius() const { return m_radius; }
    void SetRadius(float value);

    ControlMode GetControlMode() const { return m_controlMode; }
    // Joystick: gyroscope off, stick enabled. Gyro: gyroscope on, the stored inversion and
    // sensitivities copied into the gyro controller, stick disabled. Other values touch neither
    // controller. The value is stored in every case.
    void SetControlMode(ControlMode mode);

    // Applies the axis locks to the accumulated input, pulls it back onto the unit disc, writes
    // both changes back and returns the offset (input x radius).
    glm::vec2 CalcPos(glm::vec2& input) const;

    // The player back at the centre and level; the controllers' accumulated input is untouched.
    void ResetPlayer();

    // Applies the stored mode and hands the player to that mode's controller.
    void StartControl();
    // Ends the gyro movement task at its next step and hides the stick.
    void StopControl();
    // Pause, game over and revive hide the control instead of stopping it.
    void HideControlUI();
    void ShowControlUI();

    void LockAxis(bool x, bool y);
    void CancelAxisLock();
    bool XAxisLocked() const { return m_xAxisLock; }
    bool YAxisLocked() const { return m_yAxisLock; }

    // The step both controllers move the player with, once per input sample: adds the increment
    // (already scaled by radiusRate) to the accumulated input, takes the offset from CalcPos, moves
    // the player's local position toward it by damping x (1 - e^(-coef x frame time)) and banks it
    // by the distance still to go sideways. Returns the offset.
    glm::vec2 FollowStep(Platform::Transform& player, glm::vec2& input, glm::vec2 increment, float damping,
                         float expDampingCoef = k_ExpDampingCoef) const;

    // The follow step's roll: (player's local x - targetX) x 0.5 degrees about the local z axis.
    static glm::quat Roll(const Platform::Transform& player, float targetX);

private:
    float m_radius = standardRadius;
    bool m_xAxisLock = false;
    bool m_yAxisLock = false;
    ControlMode m_controlMode = ControlMode::Gyro;
};

} // namespace Corvane::Velomir::InputController
