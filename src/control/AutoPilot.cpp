#include "control/AutoPilot.h"

#include <algorithm>
#include <cmath>

#include "control/ControlManager.h"
#include "control/GyroController.h"
#include "control/Joystick.h"
#include "control/StickController.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/RectTransform.h"

namespace Corvane::Velomir::InputController {

using namespace Platform;

void AutoPilot::awake() {
    m_gyro = object().getComponent<GyroController>();
    m_control = object().getComponent<ControlManager>();
    m_stick = object().getComponent<StickController>();
}

glm::vec2 AutoPilot::DeflectionFor(glm::vec2 input, glm::vec2 wanted, float radiusRate,
                                   const std::function<float(float)>& output, float deadZone) {
    // The stick step adds output x k_StickStep x radiusRate to the input each frame.
    glm::vec2 change = (wanted - input) / (StickController::k_StickStep * radiusRate);
    float needed = std::min(glm::length(change), 1.0f);
    if (needed <= 0.0f || output(1.0f) <= 0.0f)
        return glm::vec2(0.0f);
    // The output grows with the deflection: find the deflection whose output is the one needed.
    float lo = deadZone, hi = 1.0f;
    if (lo * output(lo) >= needed)
        return needed < 0.5f * lo * output(lo) ? glm::vec2(0.0f) : glm::normalize(change) * lo * 1.0001f;
    for (int i = 0; i < 30; ++i) {
        float mid = 0.5f * (lo + hi);
        (mid * output(mid) < needed ? lo : hi) = mid;
    }
    return glm::normalize(change) * hi;
}

void AutoPilot::SteerStick(glm::vec2 wanted) {
    auto* input = engine().subsystem<InputSystem>();
    Joystick* stick = m_stick ? m_stick->m_joystick.get() : nullptr;
    if (!input || !stick || !stick->isActiveAndEnabled())
        return;
    RectTransform* root = stick->Root();
    if (!root)
        return;
    if (!m_fingerDown) {
        // Down on the middle of the stick where it rests, as a thumb would (the stick's parent spans
        // the screen, centred, in pixels).
        m_pressAt = glm::vec2(stick->transform().localPosition()) + Joystick::ScreenSize(engine()) * 0.5f;
        input->injectTouchDown(0, m_pressAt);
        m_fingerDown = true;
        return;
    }
    const Joystick& j = *stick;
    glm::vec2 deflection = DeflectionFor(
        m_stick->input, wanted, m_control->radiusRate,
        [&j](float length) { return j.mOutputCurve.Evaluate(length); }, j.DeadZone());
    glm::vec2 half = Joystick::RectSize(*root) * 0.5f;
    input->injectTouchMove(0, m_pressAt + deflection * half);
}

glm::vec3 AutoPilot::RateFor(glm::vec2 input, glm::vec2 wanted, float factorX, float factorY,
                             float radiusRate, bool reverseX, bool reverseY, float maxRate) {
    // The gyro step adds (ry * factorX, -rx * factorY) * radiusRate to the input each frame.
    glm::vec2 change = wanted - input;
    float ry = factorX > 0.0f ? change.x / (factorX * radiusRate) : 0.0f;
    float rx = factorY > 0.0f ? -change.y / (factorY * radiusRate) : 0.0f;
    if (reverseX)
        ry = -ry;
    if (reverseY)
        rx = -rx;
    return {std::clamp(rx, -maxRate, maxRate), std::clamp(ry, -maxRate, maxRate), 0.0f};
}

void AutoPilot::lateUpdate() {
    auto* input = engine().subsystem<InputSystem>();
    if (!input || !m_control || !target)
        return;
    bool stickMode = m_control->GetControlMode() == ControlMode::Joystick;
    if (!stickMode && (!m_gyro || !m_gyro->IsControlling()))
        return;
    glm::vec3 world;
    if (!target(world))
        return;
    // The target's offset from the path, in the frame the aeroplane is steered in.
    glm::vec3 local = transform().inverseTransformPoint(world);
    float radius = m_control->Radius();
    glm::vec2 wanted = radius > 0.0f ? glm::vec2(local.x, local.y) / radius : glm::vec2(0.0f);
    if (float length = glm::length(wanted); length > 1.0f)
        wanted /= length;
    if (stickMode) {
        SteerStick(wanted);
        return;
    }
    glm::vec3 rate = RateFor(m_gyro->AccumulatedInput(), wanted, m_gyro->m_gyroFactorX, m_gyro->m_gyroFactorY,
                             m_control->radiusRate, m_gyro->ReverseX(), m_gyro->ReverseY(), maxRate);
    input->injectGyroRate(rate);
}

} // namespace Corvane::Velomir::InputController
