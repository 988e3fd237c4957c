/*
 * Steers an aeroplane towards a target by turning the target's position into roll, pitch and yaw
 * inputs. The controller is looked up on the same object first, because start registers the
 * physics step only if one was found. Each step then reads the plane's attitude, height and speed
 * and answers with a single Move call.
 */
#include "control/AeroplaneAiControlMod.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "control/AeroplaneControllerMod.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Noise.h"
#include "platform/physics/PhysicsSystem.h"

namespace Corvane::Velomir::InputController {

void AeroplaneAiControlMod::awake() {
    m_AeroplaneController = object().getComponent<AeroplaneControllerMod>();
    // A negative value means no noise row was chosen; zero or above is kept.
    if (m_RandomPerlin < 0.0f)
        m_RandomPerlin = std::min(engine().random().range(0.0f, 100.0f), 99.999f);
}

void AeroplaneAiControlMod::start() {
    if (!m_AeroplaneController) {
        Platform::Log::error("AeroplaneAiControlMod: " + object().name() + " has no aeroplane to fly");
        return;
    }
    if (auto* physics = engine().subsystem<Platform::PhysicsSystem>())
        physics->onFixedStep(*this, [this](float) { Step(); });
    else
        Platform::Log::error("AeroplaneAiControlMod: no physics to fly " + object().name() + " in");
}

void AeroplaneAiControlMod::Step() {
    AeroplaneControllerMod* plane = m_AeroplaneController.get();
    if (!plane)
        return;
    Platform::SceneObject* target = m_Target.get();
    if (!target) {
        plane->Move(0.0f, 0.0f, 0.0f, 0.0f, false);
        return;
    }
    const float time = static_cast<float>(engine().time().time);
    // Noise of 0.5 gives no sideways offset, 0.75 gives half of m_LateralWanderDistance.
    const float wander = Platform::PerlinNoise(time * m_LateralWanderSpeed, m_RandomPerlin) * 2.0f - 1.0f;
    const glm::vec3 aim =
        target->transform().position() + transform().right() * wander * m_LateralWanderDistance;
    const glm::vec3 local = transform().inverseTransformPoint(aim);

    const float yawAngle = std::atan2(local.x, local.z);
    const float maxClimb = glm::radians(m_MaxClimbAngle);
    // Nose up is negative: a target 100 ahead and 100 above gives -45 degrees before the climb
    // limit.
    const float pitchTarget = std::clamp(-std::atan2(local.y, local.z), -maxClimb, maxClimb);
    const float maxRoll = glm::radians(m_MaxRollAngle);
    const float rollTarget = std::clamp(yawAngle, -maxRoll, maxRoll);

    float pitch = (pitchTarget - plane->PitchAngle()) * m_PitchSensitivity;
    float roll = 0.0f;
    float yaw = 0.0f;
    // Roll and yaw stay zero through the step that first exceeds the takeoff height; steering
    // starts on the next and continues if the plane sinks again.
    if (!m_TakenOff) {
        if (plane->Altitude() > m_TakeoffHeight)
            m_TakenOff = true;
    } else {
        yaw = yawAngle;
        roll = -(plane->RollAngle() - rollTarget) * m_RollSensitivity;
    }
    const float speedEffect = 1.0f + plane->ForwardSpeed() * m_SpeedEffect;
    plane->Move(roll * speedEffect, pitch * speedEffect, yaw * speedEffect, 0.5f, false);
}

} // namespace Corvane::Velomir::InputController
