/*
 * Answers ray and sphere queries against the physics world in two stages. The broadphase first
 * collects objects whose bounding boxes come near into m_candidates, then forEachShape runs an
 * exact test on the shapes that pass the QueryFilter. rayEnters and sphereTouches do those tests
 * in the shape's own space. m_candidates is shared by the queries and cleared by each, so its
 * contents belong to the latest one only.
 */
#include "platform/physics/PhysicsQueries.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsSystem.h"

namespace Corvane::Velomir::Platform {

namespace PhysicsQuery {

namespace {

// The point of triangle abc closest to p (Ericson, Real-Time Collision Detection, 5.1.5).
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    // Works out which corner, edge or face region p lies in, from its projections on ab and ac.
    // For a = (0, 0, 0), b = (4, 0, 0), c = (0, 4, 0) and p = (1, -2, 3), d1 = 4 and d3 = -12 with
    // vc = -128, so edge ab wins at 4 / 16 of its length: (1, 0, 0).
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // With corners and edges ruled out, p projects into the face, and va, vb and vc are its
    // barycentric weights before division by their sum.
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Records whether any triangle comes within the radius of the centre. Bullet's callback has no way
// to stop the walk, so after the first success the remaining triangles just skip the distance
// work. Distances stay squared to avoid a root.
struct NearTriangle final : btTriangleCallback {
    btVector3 centre;
    btScalar radius2 = 0;
    bool found = false;
    void processTriangle(btVector3* t, int, int) override {
        if (!found && (closestOnTriangle(centre, t[0], t[1], t[2]) - centre).length2() <= radius2)
            found = true;
    }
};

// Bullet's broadphase ray test reads the inverse direction, signs and length from this object, so
// the constructor must fill them. `from` and `to` must differ, or the direction cannot be
// normalised. A ray from the origin to (0, 0, -10) gets signs 0, 0, 1 and a length of 10.
struct RayCandidates final : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*>* out = nullptr;
    RayCandidates(const btVector3& from, const btVector3& to) {
        const btVector3 d = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse instead of a division by zero.
            m_rayDirectionInverse[i] = d[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = d.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

struct AabbCandidates final : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

} // namespace

// A layer outside 0 to 31 matches no mask, not even one with all bits set, and the range test also
// keeps the shift defined. Layer 3 matches when the mask contains 8.
bool onLayer(std::uint32_t mask, const SceneObject& o) {
    int layer = o.layer();
    return layer >= 0 && layer < 32 && (mask & (1u << static_cast<unsigned>(layer)));
}

// The user index decides what the user pointer is cast to, so the two must be set together. A body
// is judged by its own object's layer, and one without colliders is refused because its shape is
// only a placeholder. Bodies need no trigger test, since triggers never join them.
bool QueryFilter::accepts(const btCollisionObject* o) const {
    switch (static_cast<BulletOwner>(o->getUserIndex())) {
    case BulletOwner::Collider: {
        const auto* c = static_cast<const Collider*>(o->getUserPointer());
        return (triggers || !c->isTrigger()) && onLayer(layerMask, c->object());
    }
    case BulletOwner::Body: {
        const auto* b = static_cast<const BodyBinding*>(o->getUserPointer());
        return !b->colliders.empty() && onLayer(layerMask, b->owner->object());
    }
    case BulletOwner::None:
        break;
    }
    return false;
}

// For a body, childIndex is a place in the compound shape, which matches the order of its
// colliders. An index out of range falls back to the first collider, and a body without colliders
// gives null.
Collider* colliderOf(const btCollisionObject* o, int childIndex) {
    switch (static_cast<BulletOwner>(o->getUserIndex())) {
    case BulletOwner::Collider:
        return static_cast<Collider*>(o->getUserPointer());
    case BulletOwner::Body: {
        const auto* b = static_cast<const BodyBinding*>(o->getUserPointer());
        if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < b->colliders.size())
            return b->colliders[static_cast<std::size_t>(childIndex)];
        return b->colliders.empty() ? nullptr : b->colliders.front();
    }
    case BulletOwner::None:
        break;
    }
    return nullptr;
}

void rayCandidates(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                   std::vector<const btCollisionObject*>& out) {
    // The result holds objects whose bounds the ray may cross, in no useful order, so callers
    // still need an exact test on each.
    out.clear();
    RayCandidates candidates(from, to);
    candidates.out = &out;
    broadphase.rayTest(from, to, candidates);
}

void aabbCandidates(btBroadphaseInterface& broadphase, const btVector3& lo, const btVector3& hi,
                    std::vector<const btCollisionObject*>& out) {
    out.clear();
    AabbCandidates candidates;
    candidates.out = &out;
    broadphase.aabbTest(lo, hi, candidates);
}

// Exact for our shapes, and much cheaper than a general contact test for a query.
bool sphereTouches(const btCollisionShape& shape, const btTransform& world, const btVector3& centre,
                   btScalar radius) {
    // The transform only rotates and moves, so the radius is the same in local space. Any scale
    // must already be in the shape's dimensions. Exact contact counts as touching in the cases
    // below.
    const btVector3 local = world.invXform(centre);
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        btScalar reach = radius + static_cast<const btSphereShape&>(shape).getRadius();
        return local.length2() <= reach * reach;
    }
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        // Clamping the centre to the box gives the box's nearest point, or the centre itself when
        // it is inside. With half extents of 1, a centre at (3, 0, 0) clamps to (1, 0, 0), so a
        // radius of 2 just touches.
        btVector3 closest(btClamped(local.x(), -half.x(), half.x()),
                          btClamped(local.y(), -half.y(), half.y()),
                          btClamped(local.z(), -half.z(), half.z()));
        return (local - closest).length2() <= radius * radius;
    }
    case TERRAIN_SHAPE_PROXYTYPE: {
        NearTriangle near;
        near.centre = local;
        near.radius2 = radius * radius;
        const btVector3 reach(radius, radius, radius);
        // Only triangles near the sphere's bounding box are visited. The height field counts as a
        // surface, so a sphere wholly beneath it does not touch.
        static_cast<const btHeightfieldTerrainShape&>(shape).processAllTriangles(&near, local - reach,
                                                                                 local + reach);
        return near.found;
    }
    default:
        return false;
    }
}

// Spheres and boxes are solved exactly; a height field goes through Bullet's own ray test.
std::optional<RayEntry> rayEnters(const btCollisionObject& object, const btCollisionShape& shape,
                                  const btTransform& world, const btVector3& origin,
                                  const btVector3& direction, btScalar maxDistance) {
    const btVector3 o = world.invXform(origin);
    // The transpose of a rotation is its inverse. The direction must have unit length; it keeps
    // that length here, so local distances are also world distances.
    const btVector3 d = world.getBasis().transpose() * direction;
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
        const btScalar b = o.dot(d);
        const btScalar c = o.length2() - r * r;
        // Solves t * t + 2 * b * t + c = 0 for the near root. A start inside or on the sphere (c
        // <= 0), a ray heading away (b > 0) or a miss (disc < 0) gives no entry. From (0, 0, -5)
        // along +z with r = 1, b = -5, c = 24 and disc = 1, so t = 4.
        const btScalar disc = b * b - c;
        if (c <= 0 || b > 0 || disc < 0)
            return std::nullopt;
        const btScalar t = -b - btSqrt(disc);
        if (t > maxDistance)
            return std::nullopt;
        btVector3 n = o + d * t;
        // A sphere of zero radius hit at its centre has no outward direction, so the normal faces
        // back along the ray.
        n = n.length2() > 0 ? n.normalized() : -d;
        return RayEntry{t, world.getBasis() * n};
    }
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        // Narrows the span of the ray that lies between each pair of faces; the last face entered
        // gives the normal. With half extents of 1, a ray from (-3, 0, 0) along +x enters at 2 and
        // leaves at 4, with normal -x. Starting `leave` at maxDistance rejects boxes that are too
        // far away.
        btScalar enter = 0, leave = maxDistance;
        int axis = -1;
        btScalar side = 0;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            if (o[i] < -half[i] || o[i] > half[i])
                inside = false;
            // A ray parallel to these faces would divide by almost zero. It either stays between
            // them, and the axis sets no limit, or misses the box.
            if (btFabs(d[i]) < SIMD_EPSILON) {
                if (o[i] < -half[i] || o[i] > half[i])
                    return std::nullopt;
                continue;
            }
            btScalar t0 = (-half[i] - o[i]) / d[i];
            btScalar t1 = (half[i] - o[i]) / d[i];
            btScalar s = -1;
            // Travelling in the negative direction meets the positive face first, so the distances
            // swap and the normal's sign turns positive.
            if (t0 > t1) {
                std::swap(t0, t1);
                s = 1;
            }
            if (t0 > enter) {
                enter = t0;
                axis = i;
                side = s;
            }
            leave = std::min(leave, t1);
            if (enter > leave)
                return std::nullopt;
        }
        // As with spheres, a ray that starts inside the box reports no entry.
        if (inside || axis < 0)
            return std::nullopt;
        btVector3 n(0, 0, 0);
        n[axis] = side;
        return RayEntry{enter, world.getBasis() * n};
    }
    default: {
        btCollisionWorld::ClosestRayResultCallback cb(origin, origin + direction * maxDistance);
        btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
        from.setOrigin(origin);
        to.setOrigin(origin + direction * maxDistance);
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(&object), &shape, world, cb);
        if (!cb.hasHit())
            return std::nullopt;
        // Bullet reports the hit as a fraction of the segment: 0.25 with a maxDistance of 40 is a
        // distance of 10.
        return RayEntry{cb.m_closestHitFraction * maxDistance, cb.m_hitNormalWorld.normalized()};
    }
    }
}

} // namespace PhysicsQuery

// ---- the queries of the physics system

using namespace PhysicsQuery;

std::optional<RaycastHit> PhysicsSystem::raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                                 TriggerQuery triggers) {
    float length = glm::length(ray.direction);
    // The negated comparisons also reject NaN, which a plain `<= 0` would let through. The
    // direction may have any positive length, since it is normalised below.
    if (!(length > 0.0f) || !(maxDistance > 0.0f))
        return std::nullopt;
    prepareQuery();
    const btVector3 origin = toBt(ray.origin);
    const btVector3 direction = toBt(ray.direction / length);
    btScalar reach = std::min(maxDistance, kFarthestRay);
    rayCandidates(*m_world->world.getBroadphase(), origin, origin + direction * reach, m_candidates);

    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.triggers = triggers == TriggerQuery::Collide;
    Collider* nearest = nullptr;
    RayEntry best{reach, btVector3(0, 0, 0)};
    forEachShape(m_candidates, filter,
                 [&](const btCollisionObject& o, const btCollisionShape& shape, const btTransform& world,
                     Collider* c) {
                     // Passing the best distance so far shortens the ray for later shapes: after a
                     // hit at 7, a shape at 9 is rejected inside rayEnters. The walk still covers
                     // all candidates, because they are not sorted by distance.
                     if (auto entry = rayEnters(o, shape, world, origin, direction, best.distance)) {
                         // The first hit is accepted even at exactly the full reach. After that
                         // only a strictly nearer one replaces it, so ties keep the earlier shape.
                         if (!nearest || entry->distance < best.distance) {
                             best = *entry;
                             nearest = c;
                         }
                     }
                     return true;
                 });
    if (!nearest)
        return std::nullopt;
    RaycastHit hit;
    hit.collider = nearest;
    hit.distance = best.distance;
    hit.point = ray.origin + toGlm(direction) * hit.distance;
    hit.normal = toGlm(best.normal);
    return hit;
}

bool PhysicsSystem::checkSphere(const glm::vec3& centre, float radius, std::uint32_t layerMask,
                                TriggerQuery triggers) {
    return sphereQuery(centre, radius, nullptr, layerMask, triggers);
}

void PhysicsSystem::overlapSphere(const glm::vec3& centre, float radius, std::vector<Collider*>& out,
                                  std::uint32_t layerMask, TriggerQuery triggers) {
    // sphereQuery only appends, so old results must be cleared here. Callers can keep passing the
    // same vector to reuse its storage.
    out.clear();
    sphereQuery(centre, radius, &out, layerMask, triggers);
}

// Serves both the yes-or-no check and the listing: a null `out` asks only whether something
// touches.
bool PhysicsSystem::sphereQuery(const glm::vec3& centre, float radius, std::vector<Collider*>* out,
                                std::uint32_t layerMask, TriggerQuery triggers) {
    prepareQuery();
    // A negative radius becomes 0, which turns the query into a point test.
    radius = std::max(radius, 0.0f);
    const btVector3 c = toBt(centre);
    const btVector3 reach(radius, radius, radius);
    aabbCandidates(*m_world->world.getBroadphase(), c - reach, c + reach, m_candidates);

    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.triggers = triggers == TriggerQuery::Collide;
    bool found = false;
    forEachShape(m_candidates, filter,
                 [&](const btCollisionObject&, const btCollisionShape& shape, const btTransform& world,
                     Collider* collider) {
                     // Returning true moves on to the next shape, so a near miss does not end the
                     // search.
                     if (!sphereTouches(shape, world, c, radius))
                         return true;
                     found = true;
                     if (out)
                         out->push_back(collider);
                     return out != nullptr; // a check stops at the first
                 });
    return found;
}

std::vector<Collider*> PhysicsSystem::overlapSphere(const glm::vec3& centre, float radius,
                                                    std::uint32_t layerMask, TriggerQuery triggers) {
    std::vector<Collider*> out;
    overlapSphere(centre, radius, out, layerMask, triggers);
    return out;
}

} // namespace Corvane::Velomir::Platform
