#pragma once
// Steers the aeroplane by turning the phone: once per frame the device gyroscope's rates about the
// device's own y and x axes become increments of the accumulated input, and the player moves with
// the control manager's follow step. The default control mode and the only one the guide uses; the
// guide gates movement by switching the gyroscope off and on.
//
// The rates are read from the engine's gyroscope (emulated on desktop), so input injected there
// steers exactly as a player's would.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Task.h"

namespace Corvane::Velomir::Platform {
class Gyroscope;
}

namespace Corvane::Velomir::InputController {

class ControlManager;

class GyroController : public Platform::Component {
public:
    static constexpr float k_ExpDampingCoef = 8.0f;

    // Per-axis dead zone (rad/s): a smaller rate counts as 0, this rate itself passes.
    float m_range = 0.06f;
    // Smoothing of the follow step.
    float m_Damping = 0.5f;
    // Base steering factor, and the effective ones the control manager derives from the
    // sensitivities (1..10 gives 0.02..0.2; the defaults 6 and 4 give 0.12 and 0.08).
    float m_gyroFactor = 0.2f;
    float m_gyroFactorX = 0.12f;
    float m_gyroFactorY = 0.08f;

    // The device gyroscope's enabled flag, shared with the guide and the control manager (the
    // last writer wins). While it is off the movement task moves nothing.
    void setGyroEnable(bool enabled);

    bool ReverseX() const { return m_reverseX; }
    void SetReverseX(bool value) { m_reverseX = value; }
    bool ReverseY() const { return m_reverseY; }
    void SetReverseY(bool value) { m_reverseY = value; }
    void SetSensitivityX(float value) { m_gyroFactorX = m_gyroFactor * value; }
    void SetSensitivityY(float value) { m_gyroFactorY = m_gyroFactor * value; }

    // Stores the player, sets the controlling flag and starts MovePlayer. A movement task still
    // running from an earlier start is replaced, so one task steers at a time.
    void StartControl(Platform::SceneObject* target);
    // The movement task ends at its next step, without moving the player.
    void StopControl() { m_isControlling = false; }
    bool IsControlling() const { return m_isControlling; }

    // The movement task: one follow step per frame while controlling.
    Platform::Task MovePlayer();
    // The follow step's roll toward targetX (see ControlManager::Roll).
    glm::quat CalcRotation(float targetX) const;

    // The running task's accumulated input (inside the unit disc); (0, 0) at each task start.
    glm::vec2 AccumulatedInput() const { return m_input; }

protected:
    void awake() override;

private:
    Platform::Gyroscope* Gyro();

    Platform::Ref<ControlManager> m_controlManager;
    Platform::Gyroscope* m_gyro = nullptr;
    bool m_reverseY = false;
    bool m_reverseX = false;
    bool m_isControlling = false;
    Platform::Ref<Platform::SceneObject> m_target;
    glm::vec2 m_input{0.0f};
    Platform::TaskHandle m_moveTask;
};

} // namespace Corvane::Velomir::InputController
