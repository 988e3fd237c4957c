#include "control/AutoPilot.h"

#include <algorithm>
#include <cmath>

#include "control/ControlManager.h"
#include "control/GyroController.h"
#include "platform/input/InputSystem.h"

namespace Corvane::Velomir::InputController {

using namespace Platform;

void AutoPilot::awake() {
    m_gyro = object().getComponent<GyroController>();
    m_control = object().getComponent<ControlManager>();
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
    if (!input || !m_gyro || !m_control || !target || !m_gyro->IsControlling())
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
    glm::vec3 rate = RateFor(m_gyro->AccumulatedInput(), wanted, m_gyro->m_gyroFactorX, m_gyro->m_gyroFactorY,
                             m_control->radiusRate, m_gyro->ReverseX(), m_gyro->ReverseY(), maxRate);
    input->injectGyroRate(rate);
}

} // namespace Corvane::Velomir::InputController
