#pragma once
// A tap controller on the rim of the circle around the path: a tap on the other half of the screen
// makes the object jump across the circle with a spin (touches are ignored until it lands); a
// finger on its own half makes it glide along the rim to the finger's height.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Camera;
}

namespace Corvane::Velomir::InputController {

class ClickController : public Platform::Component {
public:
    float m_DistanceFromCamera = 75.0f;
    float m_radius = 0.0f;
    float m_diameter = 0.0f;
    bool m_quickMoving = false;
    // A jump across the whole circle takes this long.
    float m_maxRotateTime = 0.4f;
    float m_rotateTime = 0.0f;
    glm::vec3 m_rotateAngle{0.0f, 0.0f, 360.0f};
    // The camera whose view sets the circle (a scene reference).
    Platform::Ref<Platform::Camera> m_realCamera;
    glm::vec2 m_inputCenter{0.0f};
    float m_screenCircleRadius = 0.0f;
    // Gliding half way round the rim takes this long.
    float m_halfCircleTime = 1.0f;

    // The rim point at the height of a touch `axis` pixels from the screen's centre: on the
    // object's own side with keepDir, else on the other side.
    glm::vec2 CalcMappingPos(glm::vec2 axis, bool keepDir) const;

protected:
    void start() override;
    void update() override;

private:
    void QuickMove(glm::vec2 axis);
    void Glide(glm::vec2 axis);
};

} // namespace Corvane::Velomir::InputController
