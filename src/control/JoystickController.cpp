/*
 * Keeps its object on a circle and moves it in two ways. Stick values arrive through the listener
 * added in start() and push the object a step, which is then projected back onto the rim.
 * Separately, update() times the first touch and turns a fast, long swipe into a tweened jump.
 * m_quickMoving links the two: while a jump runs, stick values are ignored. The listener captures
 * this object, so onDestroy() has to remove it.
 */
#include "control/JoystickController.h"

#include <cmath>

#include "control/Joystick.h"
#include "control/VectorMath.h"
#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"

namespace Corvane::Velomir::InputController {

void JoystickController::start() {
    if (InputController::Joystick* stick = Joystick.get())
        m_listener = stick->OnValueChange.addListener([this](glm::vec2 axis) { OnValueChange(axis); });
    const float fieldOfView = m_realCamera ? m_realCamera->fieldOfView : 60.0f;
    // Half the view height at that distance: 75 and 60 degrees give 75 x tan(30) = 43.3. It must
    // be known before the first OnValueChange() below, which projects onto it.
    m_radius = m_DistanceFromCamera * std::tan(glm::radians(fieldOfView) * 0.5f);
    m_diameter = m_radius * 2.0f;
    // The first value always places the object, here on the rim to the right of its start.
    OnValueChange(glm::vec2(1.0f, 0.0f));
}

void JoystickController::onDestroy() {
    if (InputController::Joystick* stick = Joystick.get())
        stick->OnValueChange.removeListener(m_listener);
}

glm::vec2 JoystickController::CalcMappingPos(glm::vec2 axis) const {
    return VectorMath::Normalized(axis) * m_radius;
}

glm::vec2 JoystickController::CalcFinalPos(glm::vec2 pos) const {
    const float theta = glm::radians(VectorMath::UnsignedAngle(pos, glm::vec2(1.0f, 0.0f)));
    glm::vec2 onRim = glm::vec2(std::cos(theta), std::sin(theta)) * m_radius;
    // The angle is unsigned, so a point below the x axis comes out mirrored above it; (0, -5)
    // gives 90 degrees and needs its y turned back.
    if (pos.y < 0.0f)
        onRim.y = -onRim.y;
    return onRim;
}

void JoystickController::OnValueChange(glm::vec2 axis) {
    // A stick step now would set the position that the running tween is also setting.
    if (m_quickMoving)
        return;
    const glm::vec3 local = transform().localPosition();
    const glm::vec3 candidate =
        local + glm::vec3(axis.x, axis.y, 0.0f) * engine().time().deltaTime * m_Smooth;
    const glm::vec2 finalPos = CalcFinalPos(glm::vec2(candidate.x, candidate.y));
    const glm::vec2 target = CalcMappingPos(axis);
    // Runs around the rim toward the stick's direction and settles within m_stopMoveDis of it.
    if (glm::distance(target, finalPos) > m_stopMoveDis || m_forInit) {
        transform().setLocalPosition(glm::vec3(finalPos, 0.0f));
        m_forInit = false;
    }
}

void JoystickController::update() {
    auto* input = engine().subsystem<Platform::InputSystem>();
    if (!input || input->touchCount() == 0)
        return;
    const Platform::Touch& touch = input->touch(0);
    switch (touch.phase) {
    case Platform::TouchPhase::Began:
        m_startPos = glm::vec3(input->pointerPosition(), 0.0f);
        break;
    case Platform::TouchPhase::Moved:
        // Time adds up in frames where the finger moves; frames where it rests do not count toward
        // the limit.
        m_moveTime += engine().time().deltaTime;
        break;
    case Platform::TouchPhase::Ended: {
        const glm::vec2 swipe = touch.position - glm::vec2(m_startPos);
        if (m_moveTime <= m_maxMoveTime && VectorMath::Magnitude(swipe) > m_minMoveDist)
            QuickMove(swipe);
        m_moveTime = 0.0f;
        break;
    }
    default:
        break;
    }
}

void JoystickController::QuickMove(glm::vec2 swipe) {
    const glm::vec3 local = transform().localPosition();
    const glm::vec2 from(local.x, local.y);
    // A full diameter along the swipe, then back onto the rim. From (r, 0), a swipe left ends at
    // (-r, 0) and takes the full 0.6 s; a swipe up ends about 1.05 r away and takes about 0.32 s.
    const glm::vec2 goal = CalcFinalPos(from + VectorMath::Normalized(swipe) * m_diameter);
    const float distance = glm::distance(from, goal);
    m_rotateTime = distance * m_maxRotateTime / m_diameter;
    m_quickMoving = true;

    // Two turns for a jump past the centre, one for a short one; against the swipe's direction.
    const float turns = distance > m_radius ? 2.0f : 1.0f;
    const float sense = swipe.x > 0.0f ? -1.0f : 1.0f;
    auto& tweens = Platform::TweenSystem::of(engine());
    tweens
        .localRotate(transform(), m_rotateAngle * turns * sense, m_rotateTime,
                     Platform::RotateMode::Beyond360)
        .onComplete([this] { m_quickMoving = false; });
    // Same duration as the rotation, whose completion alone gives control back to the stick.
    tweens.localMove(transform(), glm::vec3(goal, 0.0f), m_rotateTime);
}

} // namespace Corvane::Velomir::InputController
