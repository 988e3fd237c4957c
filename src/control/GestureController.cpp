/*
 * Moves its object smoothly toward the first touch. On each update the touch is dropped if it lies
 * in the top-right corner, else pulled into a circle on the screen, turned into a world point in
 * front of the main camera and approached by one smoothing step. The circle and the corner are
 * taken from the screen size once, in start(), so a later change of size is not picked up.
 */
#include "control/GestureController.h"

#include <cmath>

#include "control/Joystick.h"
#include "control/SmoothDamp.h"
#include "control/VectorMath.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"

namespace Corvane::Velomir::InputController {

void GestureController::start() {
    const glm::ivec2 screen(Joystick::ScreenSize(engine()));
    // The band along the right and top edges where the corner's buttons are.
    m_movableWidth = screen.x - 130;
    m_movableHeight = screen.y - 130;
    m_maxMoveRadius = static_cast<float>(screen.y / 2);
    m_center = glm::vec2(static_cast<float>(screen.x / 2), static_cast<float>(screen.y / 2));
}

glm::vec2 GestureController::GetMovePos(glm::vec2 input) const {
    const glm::vec2 offset = input - m_center;
    if (VectorMath::Magnitude(offset) <= m_maxMoveRadius)
        return input;
    const float theta = glm::radians(VectorMath::UnsignedAngle(offset, glm::vec2(1.0f, 0.0f)));
    // The angle carries no sign, so the sine takes it from the touch's side of the centre. With
    // centre (960, 540) and radius 540, a touch at (60, 540) becomes (420, 540).
    const float sine = input.y < m_center.y ? -std::sin(theta) : std::sin(theta);
    return m_center + glm::vec2(std::cos(theta), sine) * m_maxMoveRadius;
}

void GestureController::update() {
    auto* input = engine().subsystem<Platform::InputSystem>();
    if (!input || input->touchCount() == 0)
        return;
    const glm::vec2 position = input->touch(0).position;
    if (position.x >= static_cast<float>(m_movableWidth) && position.y >= static_cast<float>(m_movableHeight))
        return;
    Platform::Camera* camera = Platform::Camera::main(engine());
    if (!camera)
        return;
    const glm::vec2 point = GetMovePos(position);
    targetPos = camera->screenToWorldPoint({point.x, point.y, m_DistanceFromCamera});
    transform().setPosition(
        SmoothDamp(transform().position(), targetPos, velocity, m_smoothTime, engine().time().deltaTime));
}

} // namespace Corvane::Velomir::InputController
