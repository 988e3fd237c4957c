#pragma once
// The controller of the stick mode: every value the stick raises (once per frame while it is held
// or springing back) steers the player with the control manager's follow step. The stick is a rate
// control: a held deflection keeps moving the target; letting go re-centres the target.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::InputController {

class ControlManager;
class Joystick;

class StickController : public Platform::Component {
public:
    static constexpr float k_ExpDampingCoef = 8.0f;
    // Input gained per frame at full deflection (before radiusRate).
    static constexpr float k_StickStep = 0.2f;
    // Bands along the right and top edges (pixels) that the stick leaves to other buttons.
    static constexpr float m_safeAreaHeight = 130.0f;
    static constexpr float m_safeAreaWidth = 130.0f;

    // The stick (a scene reference, set by the rig's builder).
    Platform::Ref<Joystick> m_joystick;
    // Accumulated input, inside the unit disc.
    glm::vec2 input{0.0f};
    float m_Damping = 0.6f;

    // Remembers whether the stick should show and shows or hides it accordingly.
    void SetJoystickEnable(bool enabled);
    bool JoystickEnabled() const { return m_joystickEnabled; }
    void ShowJoystick();
    void HideJoystick();

    void StartControl(Platform::SceneObject* target);
    void StopControl();

    // The stick's value handler.
    void MovePlyer(glm::vec2 dir);
    glm::quat CalcRotation(float targetX) const;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void SetStickActive(bool active);

    Platform::Ref<ControlManager> m_controlManager;
    Platform::Ref<Platform::SceneObject> m_target;
    bool m_joystickEnabled = false;
    int m_listener = 0;
};

} // namespace Corvane::Velomir::InputController
