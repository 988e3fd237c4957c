#pragma once
// Keeps its object under the finger: at a fixed distance in front of the main camera, inside a
// circle around the screen's centre, smoothed. A finger in the top-right corner band (where the
// screen's buttons sit) is not followed. With no finger down the object stays where it is.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace Corvane::Velomir::InputController {

class GestureController : public Platform::Component {
public:
    int m_movableWidth = 0;
    int m_movableHeight = 0;
    // The last point followed, in the world.
    glm::vec3 targetPos{0.0f};
    float m_DistanceFromCamera = 75.0f;
    float m_maxMoveRadius = 0.0f;
    glm::vec2 m_center{0.0f};
    // The smoothing's state, kept from one touch to the next.
    glm::vec3 velocity{0.0f};
    // Seconds the smoothing takes to catch up.
    float m_smoothTime = 0.1f;

    // A screen point limited to the circle of m_maxMoveRadius around the centre.
    glm::vec2 GetMovePos(glm::vec2 input) const;

protected:
    void start() override;
    void update() override;
};

} // namespace Corvane::Velomir::InputController
