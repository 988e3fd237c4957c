/*
 * Keeps an object on the rim of a circle sized to the camera's view and moves it by the first
 * touch. Each update compares the touch's side of the screen with the object's side: opposite
 * sides start a tweened jump, the same side turns the object a little along the rim. Both take
 * their goal from CalcMappingPos, and start must have set the radii and centre first.
 */
#include "control/ClickController.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "control/Joystick.h"
#include "control/VectorMath.h"
#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"

namespace Corvane::Velomir::InputController {

void ClickController::start() {
    const float fieldOfView = m_realCamera ? m_realCamera->fieldOfView : 60.0f;
    m_radius = m_DistanceFromCamera * std::tan(glm::radians(fieldOfView) * 0.5f);
    m_diameter = m_radius * 2.0f;
    const glm::vec2 screen = Joystick::ScreenSize(engine());
    m_screenCircleRadius = screen.y * 0.5f;
    m_inputCenter = screen * 0.5f;
    // Starts on the right of the rim; the sign of the local x is what later tells the object's
    // side.
    transform().setLocalPosition({m_radius, 0.0f, 0.0f});
}

glm::vec2 ClickController::CalcMappingPos(glm::vec2 axis, bool keepDir) const {
    // A touch above or below the circle (a screen taller than wide) counts as its top or bottom.
    const float height = std::clamp(axis.y, -m_screenCircleRadius, m_screenCircleRadius);
    // Solves the circle for x at this height: with a screen radius of 500 and a height of 300, x
    // is 400, and the result is (0.8, 0.6) times the world radius.
    float x = std::sqrt(m_screenCircleRadius * m_screenCircleRadius - height * height);
    const float localX = transform().localPosition().x;
    if (keepDir) {
        if (localX < 0.0f)
            x = -x;
    } else if (localX > 0.0f) {
        x = -x;
    }
    return VectorMath::Normalized(glm::vec2(x, height)) * m_radius;
}

void ClickController::update() {
    if (m_quickMoving)
        return;
    auto* input = engine().subsystem<Platform::InputSystem>();
    if (!input || input->touchCount() == 0)
        return;
    const Platform::Touch& touch = input->touch(0);
    if (touch.phase != Platform::TouchPhase::Began && touch.phase != Platform::TouchPhase::Moved)
        return;
    const glm::vec2 axis = touch.position - m_inputCenter;
    // A negative product means opposite sides. Zero, a touch on the centre column or an object at
    // x = 0, counts as a jump too.
    if (axis.x * transform().localPosition().x <= 0.0f)
        QuickMove(axis);
    else
        Glide(axis);
}

void ClickController::QuickMove(glm::vec2 axis) {
    const glm::vec3 local = transform().localPosition();
    const glm::vec2 goal = CalcMappingPos(axis, false);
    const float distance = glm::distance(glm::vec2(local.x, local.y), goal);
    m_rotateTime = distance * m_maxRotateTime / m_diameter;
    m_quickMoving = true;
    // Two turns for a long jump, one for a short one; the spin turns away from the tap's side.
    const float turns = distance > m_radius ? 2.0f : 1.0f;
    const float sense = axis.x > 0.0f ? -1.0f : 1.0f;
    auto& tweens = Platform::TweenSystem::of(engine());
    // Both tweens share one duration, so the end of the spin also marks the landing and lets
    // touches in again.
    tweens
        .localRotate(transform(), m_rotateAngle * turns * sense, m_rotateTime,
                     Platform::RotateMode::Beyond360)
        .onComplete([this] { m_quickMoving = false; });
    tweens.localMove(transform(), glm::vec3(goal, 0.0f), m_rotateTime);
}

void ClickController::Glide(glm::vec2 axis) {
    const glm::vec3 local = transform().localPosition();
    const glm::vec2 current(local.x, local.y);
    const glm::vec2 goal = CalcMappingPos(axis, true);
    const float angle = VectorMath::UnsignedAngle(current, goal);
    if (angle < 1.0f)
        return;
    // Capped at the remaining angle so the object does not overshoot: at 60 frames a second and
    // the default time, a step is at most 3 degrees.
    float step = std::min(angle, engine().time().deltaTime * 180.0f / m_halfCircleTime);
    if ((current.x > 0.0f && current.y > goal.y) || (current.x < 0.0f && current.y < goal.y))
        step = -step;
    const glm::vec3 turned =
        glm::angleAxis(glm::radians(step), glm::vec3(0.0f, 0.0f, 1.0f)) * glm::vec3(current, 0.0f);
    transform().setLocalPosition({turned.x, turned.y, 0.0f});
}

} // namespace Corvane::Velomir::InputController
