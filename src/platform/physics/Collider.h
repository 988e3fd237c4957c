#pragma once
// Collision shapes as components. A collider counts while its component is enabled and its object is
// active in the hierarchy; it follows its object's transform (position, rotation and scale).
//
// A collider on an object with an enabled RigidBody becomes part of that body; any other collider
// is scenery that stays where its transform puts it. Triggers and height fields never join a body:
// they follow the transform too, and a trigger reports the colliders that enter and leave it.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

class Collider;
class RigidBody;
class PhysicsSystem;
struct ColliderBinding;

// A component on a trigger's object, or on an object whose collider touches a trigger, implements
// this to hear about it. Both sides are told, each with the other collider.
class TriggerHandler {
public:
    virtual ~TriggerHandler() = default;
    virtual void onTriggerEnter(Collider& other) = 0;
    virtual void onTriggerExit(Collider& /*other*/) {}
};

enum class ColliderShape { Sphere, Box, HeightField };

class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape shape() const { return m_shape; }
    // A trigger is passed through and reports overlaps instead of being collided with.
    bool isTrigger() const { return m_trigger; }
    void setTrigger(bool trigger);
    // The shape's centre in the object's local space.
    const glm::vec3& center() const { return m_center; }
    void setCenter(const glm::vec3& center);
    // The enabled rigid body this collider moves with, if any.
    RigidBody* attachedRigidBody() const;
    const std::string& tag() const { return object().tag(); }

protected:
    explicit Collider(ColliderShape shape);
    void onEnable() override;
    void onDisable() override;
    // Dimensions changed: the physics shape is rebuilt.
    void changed();

private:
    friend class PhysicsSystem;
    ColliderShape m_shape;
    bool m_trigger = false;
    glm::vec3 m_center{0.0f};
    PhysicsSystem* m_system = nullptr;
    std::unique_ptr<ColliderBinding> m_binding;
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    // In local units; the largest axis of the object's scale scales it.
    float radius() const { return m_radius; }
    void setRadius(float radius);

private:
    float m_radius = 0.5f;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    // Full edge lengths in local units.
    const glm::vec3& size() const { return m_size; }
    void setSize(const glm::vec3& size);

private:
    glm::vec3 m_size{1.0f};
};

// Terrain: a grid of heights over the object's local x-z plane. Column c, row r sits at local
// (c * cellSize.x, height, r * cellSize.y) + center, so the grid starts at the object's origin.
class HeightFieldCollider final : public Collider {
public:
    HeightFieldCollider() : Collider(ColliderShape::HeightField) {}
    // heights[row * columns + column]; at least 2 x 2 samples, otherwise the collider stays empty.
    void setHeights(int columns, int rows, std::vector<float> heights, glm::vec2 cellSize = glm::vec2(1.0f));
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    glm::vec2 cellSize() const { return m_cellSize; }
    const std::vector<float>& heights() const { return m_heights; }
    bool valid() const;

private:
    int m_columns = 0;
    int m_rows = 0;
    glm::vec2 m_cellSize{1.0f};
    std::vector<float> m_heights;
};

} // namespace Corvane::Velomir::Platform
