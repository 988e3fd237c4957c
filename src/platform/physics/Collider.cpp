/*
 * Keeps colliders registered with the physics system while they are enabled and tells it when
 * their shape data changes. m_system doubles as the sign of registration: while it is null,
 * setters only store their value. Each setter stores before it calls changed(), so the system
 * finds the new value.
 */
#include "platform/physics/Collider.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/physics/BulletBindings.h"

namespace Corvane::Velomir::Platform {

Collider::Collider(ColliderShape shape) : m_shape(shape) {}

Collider::~Collider() {
    // The engine disables a component before destroying it; this only covers a collider torn down
    // some other way.
    if (m_system)
        m_system->removeCollider(*this);
}

void Collider::onEnable() {
    if (!m_system)
        if (PhysicsSystem* physics = engine().subsystem<PhysicsSystem>())
            physics->addCollider(*this);
}

void Collider::onDisable() {
    if (m_system)
        m_system->removeCollider(*this);
}

void Collider::changed() {
    if (m_system)
        m_system->colliderChanged(*this);
}

void Collider::setTrigger(bool trigger) {
    if (m_trigger == trigger)
        return;
    m_trigger = trigger;
    changed();
}

void Collider::setCenter(const glm::vec3& center) {
    if (m_center == center)
        return;
    m_center = center;
    changed();
}

RigidBody* Collider::attachedRigidBody() const {
    return m_binding ? m_binding->body : nullptr;
}

void SphereCollider::setRadius(float radius) {
    // Clamping comes before the comparison, so setting -1 on a radius of 0 counts as no change.
    radius = std::max(radius, 0.0f);
    if (m_radius == radius)
        return;
    m_radius = radius;
    changed();
}

void BoxCollider::setSize(const glm::vec3& size) {
    glm::vec3 s = glm::max(size, glm::vec3(0.0f));
    if (m_size == s)
        return;
    m_size = s;
    changed();
}

void HeightFieldCollider::setHeights(int columns, int rows, std::vector<float> heights, glm::vec2 cellSize) {
    m_columns = columns;
    m_rows = rows;
    m_heights = std::move(heights);
    // The lower bound keeps the grid spacing above zero. Sample counts are not checked here;
    // valid() does that.
    m_cellSize = glm::max(cellSize, glm::vec2(1e-6f));
    changed();
}

bool HeightFieldCollider::valid() const {
    // The minimum of 2 is tested first, so no negative count reaches the unsigned product. A 3 x 2
    // grid needs exactly 6 heights.
    return m_columns >= 2 && m_rows >= 2 &&
           m_heights.size() == static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
}

} // namespace Corvane::Velomir::Platform
