/*
 * Flies a rigid body by a simple aerodynamic model, one step per call to Move. A step limits the
 * inputs, measures the attitude, fills idle axes with self-levelling, then works out speed,
 * throttle, drag, velocity steering, forces and torques. Later stages read what earlier ones left
 * in the members, so the order matters: lift and torque both use the alignment factor set by the
 * aerodynamic stage. Until start has found a body, Move only stores its inputs.
 */
#include "control/AeroplaneControllerMod.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"

namespace Corvane::Velomir::InputController {

namespace {

// Passing the larger bound first gives a falling ramp: with a = 300 and b = 0, a value of 150
// gives 0.5 and 300 gives 0. Equal bounds give 0 instead of dividing by zero.
float InverseLerp(float a, float b, float value) {
    return a == b ? 0.0f : std::clamp((value - a) / (b - a), 0.0f, 1.0f);
}

// The rotation whose forward is `forward` and whose up is as near `up` as it can be.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const glm::vec3 z = glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    // When up is parallel to forward the cross product vanishes and cannot be normalised, so
    // another axis stands in: world y, or world x when forward is itself nearly vertical.
    if (glm::dot(x, x) < 1e-12f)
        x = glm::cross(std::abs(z.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), z);
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

} // namespace

void AeroplaneControllerMod::start() {
    Platform::RigidBody* body = object().getComponent<Platform::RigidBody>();
    if (!body)
        body = object().getComponentInChildren<Platform::RigidBody>();
    if (!body) {
        Platform::Log::error("AeroplaneControllerMod: " + object().name() + " has no rigid body to fly");
        setEnabled(false);
        return;
    }
    m_Rigidbody = body;
    // Kept as the baselines CalculateDrag works from each step; starting from the body's current
    // values there would compound the increase.
    m_OriginalDrag = body->drag();
    m_OriginalAngularDrag = body->angularDrag();
    // Our aircraft have no wheels (they start in the air), so there is no wheel motor to set.
    body->setVelocity(transform().forward() * m_InitSpeed);
}

void AeroplaneControllerMod::Move(float rollInput, float pitchInput, float yawInput, float throttleInput,
                                  bool airBrakes) {
    m_rollInput = rollInput;
    m_pitchInput = pitchInput;
    m_yawInput = yawInput;
    m_throttleInput = throttleInput;
    m_airBrakes = airBrakes;
    // Not started yet, or nothing to fly.
    if (!m_Rigidbody)
        return;
    const float dt = engine().time().fixedDeltaTime;
    ClampInputs();
    CalculateRollAndPitchAngles();
    AutoLevel();
    CalculateForwardSpeed();
    ControlThrottle(dt);
    CalculateDrag();
    CaluclateAerodynamicEffect(dt);
    CalculateLinearForces();
    CalculateTorque();
    CalculateAltitude();
}

void AeroplaneControllerMod::ClampInputs() {
    m_rollInput = std::clamp(m_rollInput, -1.0f, 1.0f);
    m_pitchInput = std::clamp(m_pitchInput, -1.0f, 1.0f);
    m_yawInput = std::clamp(m_yawInput, -1.0f, 1.0f);
    m_throttleInput = std::clamp(m_throttleInput, -1.0f, 1.0f);
}

void AeroplaneControllerMod::CalculateRollAndPitchAngles() {
    glm::vec3 flatForward = transform().forward();
    flatForward.y = 0.0f;
    // With the nose straight up or down there is no heading to measure against, so the previous
    // angles stay.
    if (glm::dot(flatForward, flatForward) > 0.0f) {
        flatForward = glm::normalize(flatForward);
        // Level directions are viewed from the aeroplane's own frame: with the right wing down,
        // level right appears above the wing, so its local y and the roll are positive.
        const glm::quat toLocal = glm::inverse(transform().rotation());
        const glm::vec3 localFlatForward = toLocal * flatForward;
        m_pitchAngle = std::atan2(localFlatForward.y, localFlatForward.z);
        const glm::vec3 flatRight = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), flatForward);
        const glm::vec3 localFlatRight = toLocal * flatRight;
        m_rollAngle = std::atan2(localFlatRight.y, localFlatRight.x);
    }
}

void AeroplaneControllerMod::AutoLevel() {
    m_BankedTurnAmount = std::sin(m_rollAngle);
    // Exactly zero means the axis is left alone. A roll of 0.5 radians then gives an input of -0.1
    // at the default strength. This runs after ClampInputs, so the levelling input is not limited
    // to [-1, 1].
    if (m_rollInput == 0.0f)
        m_rollInput = -m_rollAngle * m_AutoRollLevel;
    if (m_pitchInput == 0.0f)
        m_pitchInput = -m_pitchAngle * m_AutoPitchLevel -
                       std::abs(m_BankedTurnAmount * m_BankedTurnAmount * m_AutoTurnPitch);
}

void AeroplaneControllerMod::CalculateForwardSpeed() {
    const glm::vec3 localVelocity = glm::inverse(transform().rotation()) * m_Rigidbody->velocity();
    m_forwardSpeed = std::max(0.0f, localVelocity.z);
}

void AeroplaneControllerMod::ControlThrottle(float dt) {
    if (m_Immobilized)
        m_throttleInput = -0.5f;
    // The input is a rate of change, not a lever position: full input at the default 0.3 takes
    // about 3.3 seconds from idle to full power.
    m_throttle = std::clamp(m_throttle + m_throttleInput * dt * m_ThrottleChangeSpeed, 0.0f, 1.0f);
    m_enginePower = m_throttle * m_MaxEnginePower;
}

void AeroplaneControllerMod::CalculateDrag() {
    Platform::RigidBody& body = *m_Rigidbody;
    const float extraDrag = glm::length(body.velocity()) * m_DragIncreaseFactor;
    body.setDrag(m_airBrakes ? (m_OriginalDrag + extraDrag) * m_AirBrakesEffect : m_OriginalDrag + extraDrag);
    body.setAngularDrag(m_OriginalAngularDrag * m_forwardSpeed);
}

void AeroplaneControllerMod::CaluclateAerodynamicEffect(float dt) {
    Platform::RigidBody& body = *m_Rigidbody;
    const glm::vec3 velocity = body.velocity();
    if (glm::dot(velocity, velocity) <= 0.0f)
        return;
    const glm::vec3 forward = transform().forward();
    const float along = glm::dot(forward, glm::normalize(velocity));
    // 1 when the nose points along the motion, 0.25 at 60 degrees off, 0 when sliding sideways.
    // Squaring drops the sign, but backward flight already has a forward speed of 0.
    m_AeroFactor = along * along;
    const float pull = std::clamp(m_AeroFactor * m_forwardSpeed * m_AerodynamicEffect * dt, 0.0f, 1.0f);
    const glm::vec3 newVelocity = glm::mix(velocity, forward * m_forwardSpeed, pull);
    body.setVelocity(newVelocity);
    if (glm::dot(newVelocity, newVelocity) > 1e-12f) {
        const float turn = std::clamp(m_AerodynamicEffect * dt, 0.0f, 1.0f);
        const glm::quat toward = LookRotation(newVelocity, transform().up());
        transform().setRotation(glm::slerp(transform().rotation(), toward, turn));
    }
}

void AeroplaneControllerMod::CalculateLinearForces() {
    Platform::RigidBody& body = *m_Rigidbody;
    glm::vec3 forces = m_enginePower * transform().forward();
    const glm::vec3 liftAxis = glm::cross(body.velocity(), transform().right());
    if (glm::dot(liftAxis, liftAxis) > 1e-12f) {
        const float zeroLiftFactor = InverseLerp(m_ZeroLiftSpeed, 0.0f, m_forwardSpeed);
        // At a forward speed of 150 with the default settings and perfect alignment this is 22500
        // x 0.002 x 0.5 = 22.5.
        const float liftPower = m_forwardSpeed * m_forwardSpeed * m_Lift * zeroLiftFactor * m_AeroFactor;
        forces += liftPower * glm::normalize(liftAxis);
    }
    body.addForce(forces);
}

void AeroplaneControllerMod::CalculateTorque() {
    glm::vec3 torque = m_pitchInput * m_PitchEffect * transform().right();
    torque += m_yawInput * m_YawEffect * transform().up();
    torque += -m_rollInput * m_RollEffect * transform().forward();
    torque += m_BankedTurnAmount * m_BankedTurnEffect * transform().up();
    // Speed and alignment scale the whole torque, so the controls have no grip at a standstill or
    // in a sideways slide.
    m_Rigidbody->addTorque(torque * m_forwardSpeed * m_AeroFactor);
}

void AeroplaneControllerMod::CalculateAltitude() {
    const glm::vec3 position = transform().position();
    if (auto* physics = engine().subsystem<Platform::PhysicsSystem>()) {
        // From below the aeroplane's own colliders, straight down.
        const Platform::Ray ray{position + glm::vec3(0.0f, -10.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f)};
        if (auto hit = physics->raycast(ray, std::numeric_limits<float>::infinity(), Platform::kAllLayers,
                                        Platform::TriggerQuery::Ignore)) {
            // Adds back the 10 units the ray started below the aeroplane.
            m_altitude = hit->distance + 10.0f;
            return;
        }
    }
    m_altitude = position.y;
}

} // namespace Corvane::Velomir::InputController
