#pragma once
// What the physics queries (ray casts, sphere checks and overlaps) need of Bullet, apart from the
// world itself: which collision objects a query accepts, the collider behind a Bullet object, the
// broadphase walks that find candidates, and exact sphere and ray tests against our shapes.
// PhysicsSystem.cpp keeps the world, the step and the triggers; PhysicsQueries.cpp answers the
// queries. Private to the physics sources, like BulletBindings.h.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/physics/BulletBindings.h"

namespace Corvane::Velomir::Platform::PhysicsQuery {

// Rays cannot be infinite in Bullet; this is far beyond any scene of the game.
inline constexpr float kFarthestRay = 1.0e5f;

// Whether the object's layer (0 to 31) is in the mask.
bool onLayer(std::uint32_t mask, const SceneObject& o);

struct QueryFilter {
    std::uint32_t layerMask = kAllLayers;
    bool triggers = true;

    bool accepts(const btCollisionObject* o) const;
};

// The collider a Bullet object stands for; for a body, its collider behind compound child
// `childIndex` (the first one when the index is unknown).
Collider* colliderOf(const btCollisionObject* o, int childIndex);

// The collision objects whose bounds the segment from..to or the box lo..hi touches, in the
// broadphase's order. `out` is cleared first.
void rayCandidates(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                   std::vector<const btCollisionObject*>& out);
void aabbCandidates(btBroadphaseInterface& broadphase, const btVector3& lo, const btVector3& hi,
                    std::vector<const btCollisionObject*>& out);

// Whether a shape placed at `world` comes within `radius` of `centre` (its surface or inside).
bool sphereTouches(const btCollisionShape& shape, const btTransform& world, const btVector3& centre,
                   btScalar radius);

// Where a ray (unit direction) first enters a shape placed at `world`, within maxDistance: the
// distance and the world normal. A ray that starts inside does not hit.
struct RayEntry {
    btScalar distance;
    btVector3 normal;
};
std::optional<RayEntry> rayEnters(const btCollisionObject& object, const btCollisionShape& shape,
                                  const btTransform& world, const btVector3& origin,
                                  const btVector3& direction, btScalar maxDistance);

// Walks every collider shape of the candidates the filter accepts, in order: a scenery or trigger
// object's own shape, and each child of a body's compound (one per collider of the body).
// `visit(object, shape, worldTransform, collider)` returns false to stop; the walk then returns false.
template <class Visit>
bool forEachShape(const std::vector<const btCollisionObject*>& candidates, const QueryFilter& filter,
                  Visit&& visit) {
    for (const btCollisionObject* o : candidates) {
        if (!filter.accepts(o))
            continue;
        if (static_cast<BulletOwner>(o->getUserIndex()) == BulletOwner::Collider) {
            if (!visit(*o, *o->getCollisionShape(), o->getWorldTransform(),
                       static_cast<Collider*>(o->getUserPointer())))
                return false;
            continue;
        }
        const auto* b = static_cast<const BodyBinding*>(o->getUserPointer());
        for (std::size_t i = 0; i < b->colliders.size(); ++i) {
            const int child = static_cast<int>(i);
            if (!visit(*o, *b->compound->getChildShape(child),
                       o->getWorldTransform() * b->compound->getChildTransform(child), b->colliders[i]))
                return false;
        }
    }
    return true;
}

} // namespace Corvane::Velomir::Platform::PhysicsQuery
