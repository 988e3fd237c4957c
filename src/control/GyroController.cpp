#include "control/GyroController.h"

#include <cmath>

#include "control/ControlManager.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

namespace Corvane::Velomir::InputController {

namespace {
// How often the sensor is asked to report, in seconds.
constexpr float kGyroUpdateInterval = 0.01f;

float DeadZone(float rate, float range) {
    return std::abs(rate) < range ? 0.0f : rate;
}
} // namespace

void GyroController::awake() {
    m_controlManager = object().getComponent<ControlManager>();
    Gyro();
}

Platform::Gyroscope* GyroController::Gyro() {
    // The device's sensor is the engine's. Without an input system there is nothing to read and
    // the controller steers nothing; one added later is picked up then.
    if (!m_gyro) {
        if (auto* input = engine().subsystem<Platform::InputSystem>()) {
            m_gyro = &input->gyro();
            m_gyro->setUpdateInterval(kGyroUpdateInterval);
        }
    }
    return m_gyro;
}

void GyroController::setGyroEnable(bool enabled) {
    if (Platform::Gyroscope* gyro = Gyro())
        gyro->setEnabled(enabled);
}

void GyroController::StartControl(Platform::SceneObject* target) {
    m_target = target;
    m_isControlling = true;
    // Where the desktop stands in for the phone, the hands learn how far this flight's steering
    // reaches and start level, as the steering starts from the centre.
    if (auto* input = engine().subsystem<Platform::InputSystem>()) {
        const float rate = m_controlManager ? m_controlManager->radiusRate : 1.0f;
        input->gyroEmulation().steeringGain = glm::vec2(m_gyroFactorX, m_gyroFactorY) * rate;
        input->levelGyroHands();
    }
    m_moveTask.stop();
    m_moveTask = startTask(MovePlayer());
}

Platform::Task GyroController::MovePlayer() {
    m_input = glm::vec2(0.0f);
    while (m_isControlling) {
        Platform::SceneObject* target = m_target.get();
        Platform::Gyroscope* gyro = Gyro();
        if (gyro && gyro->enabled() && target) {
            const glm::vec3 rate = gyro->rotationRateUnbiased();
            float rx = DeadZone(rate.x, m_range);
            float ry = DeadZone(rate.y, m_range);
            if (m_reverseY)
                rx = -rx;
            if (m_reverseX)
                ry = -ry;
            // Turning about the device y axis steers sideways, about its x axis up and down. The
            // rate is applied per frame, not per second.
            const glm::vec2 increment =
                glm::vec2(ry * m_gyroFactorX, -(rx * m_gyroFactorY)) * m_controlManager->radiusRate;
            m_controlManager->FollowStep(target->transform(), m_input, increment, m_Damping,
                                         k_ExpDampingCoef);
        }
        co_await Platform::Wait::nextFrame();
    }
}

glm::quat GyroController::CalcRotation(float targetX) const {
    return ControlManager::Roll(m_target->transform(), targetX);
}

} // namespace Corvane::Velomir::InputController
