#pragma once
// A rim controller: moves its own object around a circle in front of the camera toward the stick's
// direction, and jumps across the circle, spinning, on a quick swipe. It works wherever a scene
// attaches it; the control manager does not choose it.
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Camera;
}

namespace Corvane::Velomir::InputController {

class Joystick;

class JoystickController : public Platform::Component {
public:
    // The stick it listens to and the camera whose view sets the circle (scene references).
    Platform::Ref<InputController::Joystick> Joystick;
    // Rim speed: stick deflection x frame time x this, in the object's local units.
    float m_Smooth = 200.0f;
    glm::vec3 m_startPos{0.0f};
    float m_moveTime = 0.0f;
    // A swipe is quick when it took at most this long and ran farther than this many pixels.
    float m_maxMoveTime = 0.2f;
    float m_minMoveDist = 300.0f;
    // The circle is the camera's view height at this distance.
    float m_DistanceFromCamera = 75.0f;
    float m_radius = 0.0f;
    float m_diameter = 0.0f;
    Platform::Ref<Platform::Camera> m_realCamera;
    // The object stops once it is within this distance of the stick's direction on the rim.
    float m_stopMoveDis = 1.0f;
    bool m_quickMoving = false;
    // A jump across the whole circle takes this long.
    float m_maxRotateTime = 0.6f;
    float m_rotateTime = 0.0f;
    glm::vec3 m_rotateAngle{0.0f, 0.0f, 360.0f};
    bool m_forInit = true;

    // The stick's direction on the rim.
    glm::vec2 CalcMappingPos(glm::vec2 axis) const;
    // The point of the rim in the direction of pos.
    glm::vec2 CalcFinalPos(glm::vec2 pos) const;

    // The stick's value handler.
    void OnValueChange(glm::vec2 axis);

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void QuickMove(glm::vec2 swipe);

    int m_listener = 0;
};

} // namespace Corvane::Velomir::InputController
