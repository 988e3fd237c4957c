#pragma once
// The physics world on Bullet: colliders and rigid bodies stepped in the engine's fixed step, trigger
// enter and exit, ray casts and sphere overlap queries.
//
// Each fixed step: fixed-step callbacks -> colliders and bodies take their transforms -> drag,
// forces and torques -> one Bullet step -> bodies write their poses back -> trigger enter/exit.
//
// Queries see the colliders where their transforms were at the last fixed step, or at the first
// query of the frame when no step ran since; after moving colliders, call syncTransforms() if a query
// in the same frame must see the move. Colliders added or changed are seen at once.
//
// Layers: a collider is on its object's layer (0 to 31); a query takes a mask of layer bits.
#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ray.h"

class btCollisionObject;

namespace Corvane::Velomir::Platform {

class Collider;
class RigidBody;
class SceneObject;

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

// Whether a query reports trigger colliders.
enum class TriggerQuery { Collide, Ignore };

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;

    // The collider's object (the hit object of a pick).
    SceneObject& object() const;
    RigidBody* rigidBody() const;
};

class PhysicsSystem final : public Subsystem {
public:
    // Colliders and bodies already enabled in the current engine join at once.
    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    void fixedStep(Engine& engine, float dt) override;

    glm::vec3 gravity() const { return m_gravity; }
    void setGravity(const glm::vec3& gravity);

    // --- queries
    // The nearest collider the ray enters within maxDistance. A ray starting inside a collider
    // does not hit that collider.
    std::optional<RaycastHit> raycast(const Ray& ray,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layerMask = kAllLayers,
                                      TriggerQuery triggers = TriggerQuery::Collide);
    // Is any collider within `radius` of `centre`? The distance is to the collider's surface (zero
    // inside it), so a point-like collider counts up to exactly `radius` away.
    bool checkSphere(const glm::vec3& centre, float radius, std::uint32_t layerMask = kAllLayers,
                     TriggerQuery triggers = TriggerQuery::Collide);
    // Every collider within `radius` of `centre`, each once. Fills `out` (cleared first).
    void overlapSphere(const glm::vec3& centre, float radius, std::vector<Collider*>& out,
                       std::uint32_t layerMask = kAllLayers, TriggerQuery triggers = TriggerQuery::Collide);
    std::vector<Collider*> overlapSphere(const glm::vec3& centre, float radius,
                                         std::uint32_t layerMask = kAllLayers,
                                         TriggerQuery triggers = TriggerQuery::Collide);
    // Brings every collider and body to its transform now.
    void syncTransforms();

    // --- components that act in the physics step
    // Runs `callback(dt)` at the start of each fixed step while `owner` is active and enabled, until
    // the owner is destroyed.
    void onFixedStep(Component& owner, std::function<void(float dt)> callback);

    std::size_t colliderCount() const { return m_colliders.size(); }
    std::size_t bodyCount() const { return m_bodies.size(); }

    // Called by the components themselves.
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void colliderChanged(Collider& collider);
    void addBody(RigidBody& body);
    void removeBody(RigidBody& body);
    void bodyChanged(RigidBody& body);

    struct World;

private:
    struct FixedStepCallback {
        Ref<Component> owner;
        std::function<void(float)> callback;
    };
    struct TriggerPair {
        Collider* a;
        Collider* b;
        auto operator<=>(const TriggerPair&) const = default;
    };
    struct TriggerEvent {
        Ref<Collider> a;
        Ref<Collider> b;
        bool enter;
    };

    void prepareQuery();
    bool sphereQuery(const glm::vec3& centre, float radius, std::vector<Collider*>* out,
                     std::uint32_t layerMask, TriggerQuery triggers);
    bool joinsBody(const Collider& c, RigidBody** body) const;
    void attach(Collider& c);
    void detach(Collider& c);
    void makeStandalone(Collider& c);
    void rebuildBody(RigidBody& b);
    void syncCollider(Collider& c);
    void syncMovedCollider(Collider& c, std::uint64_t stamp);
    void syncBody(RigidBody& b);
    void applyForces(RigidBody& b, float dt);
    void writeBack(RigidBody& b);
    void updateTriggers();
    void dropPairs(const Collider& c);

    std::unique_ptr<World> m_world;
    Engine* m_engine = nullptr;
    glm::vec3 m_gravity{0.0f, -9.81f, 0.0f};
    std::vector<Collider*> m_colliders;
    std::vector<Collider*> m_triggers;
    std::vector<RigidBody*> m_bodies;
    std::deque<FixedStepCallback> m_fixedCallbacks;
    std::vector<TriggerPair> m_pairs;
    std::vector<TriggerPair> m_newPairs;
    std::vector<Collider*> m_found;
    std::vector<const btCollisionObject*> m_candidates;
    std::vector<TriggerEvent> m_events;
    std::int64_t m_syncedFrame = -1;
};

} // namespace Corvane::Velomir::Platform
