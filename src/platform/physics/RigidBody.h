#pragma once
// A simulated body. The physics step integrates it and writes its pose back to the object's
// transform; moving the transform from outside teleports it. The colliders on the same object give
// it its shape (without any it still moves, but touches nothing).
//
// Drag is applied at the start of every step as v = v / (1 + drag * dt) (angular drag likewise on
// the angular velocity), then forces, torques and gravity are integrated with the step.
#include <glm/glm.hpp>
#include <memory>

#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {

class PhysicsSystem;
struct BodyBinding;

enum class ForceMode {
    Force,         // newtons, over the step: dv = F / m * dt
    Acceleration,  // dv = a * dt, whatever the mass
    Impulse,       // newton-seconds, at once: dv = J / m
    VelocityChange // dv directly
};

class RigidBody final : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    float mass() const { return m_mass; }
    void setMass(float mass);
    float drag() const { return m_drag; }
    void setDrag(float drag) { m_drag = drag > 0.0f ? drag : 0.0f; }
    float angularDrag() const { return m_angularDrag; }
    void setAngularDrag(float drag) { m_angularDrag = drag > 0.0f ? drag : 0.0f; }
    bool useGravity() const { return m_useGravity; }
    void setUseGravity(bool use);
    // A kinematic body is not simulated: it follows its transform and pushes dynamic bodies.
    bool isKinematic() const { return m_kinematic; }
    void setKinematic(bool kinematic);

    // World units per second, and radians per second about world axes.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& velocity);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& angularVelocity);

    // Applied in the next physics step (forces and torques accumulate until then).
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const glm::vec3& localTorque, ForceMode mode = ForceMode::Force);

    // The principal moments of inertia in the body's frame, from its colliders.
    glm::vec3 inertiaTensor() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsSystem;
    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_kinematic = false;
    // Held here while the body is not in a physics world, and pending until the next step.
    glm::vec3 m_velocity{0.0f};
    glm::vec3 m_angularVelocity{0.0f};
    glm::vec3 m_force{0.0f};
    glm::vec3 m_acceleration{0.0f};
    glm::vec3 m_velocityChange{0.0f};
    glm::vec3 m_torque{0.0f};
    glm::vec3 m_angularAcceleration{0.0f};
    glm::vec3 m_angularImpulse{0.0f};
    glm::vec3 m_angularVelocityChange{0.0f};
    PhysicsSystem* m_system = nullptr;
    std::unique_ptr<BodyBinding> m_binding;
};

} // namespace Corvane::Velomir::Platform
