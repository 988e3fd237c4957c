/*
 * Keeps a body's settings, velocities and pending pushes, and hands them to the physics system and
 * the Bullet body when these exist. A non-null m_system means the body is registered, while
 * m_binding->body, checked separately, is the live Bullet object. Changed settings are announced
 * through bodyChanged, velocities go straight to Bullet, and forces and torques only add up in
 * fields here.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletBindings.h"

namespace Corvane::Velomir::Platform {

// Defined here because the header only forward-declares BodyBinding, and unique_ptr needs the full
// type to destroy m_binding.
RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    if (m_system)
        m_system->removeBody(*this);
}

void RigidBody::onEnable() {
    // Without a physics system the body stays unregistered, and the setters just store their
    // values.
    if (!m_system)
        if (PhysicsSystem* physics = engine().subsystem<PhysicsSystem>())
            physics->addBody(*this);
}

void RigidBody::onDisable() {
    if (m_system)
        m_system->removeBody(*this);
}

void RigidBody::setMass(float mass) {
    // The floor keeps the impulse division in addForce away from zero: setMass(0) stores 1e-7.
    mass = std::max(mass, 1e-7f);
    if (m_mass == mass)
        return;
    m_mass = mass;
    if (m_system)
        m_system->bodyChanged(*this);
}

void RigidBody::setUseGravity(bool use) {
    if (m_useGravity == use)
        return;
    m_useGravity = use;
    if (m_system)
        m_system->bodyChanged(*this);
}

void RigidBody::setKinematic(bool kinematic) {
    if (m_kinematic == kinematic)
        return;
    m_kinematic = kinematic;
    if (m_system)
        m_system->bodyChanged(*this);
}

glm::vec3 RigidBody::velocity() const {
    return m_binding && m_binding->body ? toGlm(m_binding->body->getLinearVelocity()) : m_velocity;
}

void RigidBody::setVelocity(const glm::vec3& velocity) {
    // Stored even when a Bullet body exists, though velocity() then reads Bullet's own value,
    // which the simulation changes.
    m_velocity = velocity;
    if (m_binding && m_binding->body)
        m_binding->body->setLinearVelocity(toBt(velocity));
}

glm::vec3 RigidBody::angularVelocity() const {
    return m_binding && m_binding->body ? toGlm(m_binding->body->getAngularVelocity()) : m_angularVelocity;
}

void RigidBody::setAngularVelocity(const glm::vec3& angularVelocity) {
    m_angularVelocity = angularVelocity;
    if (m_binding && m_binding->body)
        m_binding->body->setAngularVelocity(toBt(angularVelocity));
}

void RigidBody::addForce(const glm::vec3& force, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
        m_force += force;
        break;
    case ForceMode::Acceleration:
        m_acceleration += force;
        break;
    case ForceMode::Impulse:
        // Uses the mass at the time of the call: an impulse of 10 on mass 2 adds 5, and a later
        // setMass does not rescale it.
        m_velocityChange += force / m_mass;
        break;
    case ForceMode::VelocityChange:
        m_velocityChange += force;
        break;
    }
}

void RigidBody::addRelativeForce(const glm::vec3& localForce, ForceMode mode) {
    addForce(transform().rotation() * localForce, mode);
}

void RigidBody::addTorque(const glm::vec3& torque, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
        m_torque += torque;
        break;
    case ForceMode::Acceleration:
        m_angularAcceleration += torque;
        break;
    case ForceMode::Impulse:
        // Unlike the linear impulse, this is summed undivided, so no inertia is needed at the time
        // of the call.
        m_angularImpulse += torque;
        break;
    case ForceMode::VelocityChange:
        m_angularVelocityChange += torque;
        break;
    }
}

void RigidBody::addRelativeTorque(const glm::vec3& localTorque, ForceMode mode) {
    addTorque(transform().rotation() * localTorque, mode);
}

glm::vec3 RigidBody::inertiaTensor() const {
    if (m_binding && m_binding->body)
        return toGlm(m_binding->body->getLocalInertia());
    return glm::vec3(0.0f);
}

} // namespace Corvane::Velomir::Platform
