#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletBindings.h"

namespace Corvane::Velomir::Platform {

namespace {

// Collision groups. Scenery never pairs with scenery, and triggers pair with nothing in the
// broadphase: their overlaps are found by explicit contact tests each step, which also sees scenery.
constexpr int kBodyGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kSceneryGroup = btBroadphaseProxy::StaticFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kAll = btBroadphaseProxy::AllFilter;
// Rays cannot be infinite in Bullet; this is far beyond any scene of the game.
constexpr float kFarthestRay = 1.0e5f;

bool onLayer(std::uint32_t mask, const SceneObject& o) {
    int layer = o.layer();
    return layer >= 0 && layer < 32 && (mask & (1u << static_cast<unsigned>(layer)));
}

struct QueryFilter {
    std::uint32_t layerMask = kAllLayers;
    bool triggers = true;

    bool accepts(const btCollisionObject* o) const {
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
};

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

// What a trigger touches: Bullet's contact test against the whole world.
struct TouchingCallback final : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    std::vector<Collider*>* out = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ContactResultCallback::needsCollision(proxy))
            return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self && filter.accepts(o);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Touching or overlapping only; Bullet may also report points just short of contact.
        if (cp.getDistance() > 0.0f)
            return 0;
        bool firstIsSelf = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = firstIsSelf ? w1 : w0;
        int index = other->m_index >= 0 ? other->m_index : (firstIsSelf ? index1 : index0);
        Collider* c = colliderOf(other->getCollisionObject(), index);
        if (c && std::find(out->begin(), out->end(), c) == out->end())
            out->push_back(c);
        return 0;
    }
};

btTransform pose(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(toBt(rotation), toBt(position));
}

// The Bullet shape of a collider at a world scale, and where it sits in the object's frame.
std::unique_ptr<btCollisionShape> buildShape(const Collider& c, const glm::vec3& scale, btTransform& offset) {
    const glm::vec3 s = glm::abs(scale);
    offset.setIdentity();
    offset.setOrigin(toBt(c.center() * scale));
    switch (c.shape()) {
    case ColliderShape::Sphere: {
        float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
        return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Box: {
        glm::vec3 half = static_cast<const BoxCollider&>(c).size() * 0.5f * s;
        return std::make_unique<btBoxShape>(toBt(half));
    }
    case ColliderShape::HeightField: {
        const auto& h = static_cast<const HeightFieldCollider&>(c);
        if (!h.valid())
            return nullptr;
        auto [lo, hi] = std::minmax_element(h.heights().begin(), h.heights().end());
        float minHeight = *lo;
        float maxHeight = std::max(*hi, *lo + 1e-4f);
        auto shape = std::make_unique<btHeightfieldTerrainShape>(h.columns(), h.rows(), h.heights().data(),
                                                                 minHeight, maxHeight, 1, false);
        glm::vec3 cells(h.cellSize().x * s.x, s.y, h.cellSize().y * s.z);
        shape->setLocalScaling(toBt(cells));
        // Bullet centres the grid on its bounding box; ours starts at the object's origin.
        glm::vec3 middle(static_cast<float>(h.columns() - 1) * cells.x * 0.5f,
                         (minHeight + maxHeight) * 0.5f * cells.y,
                         static_cast<float>(h.rows() - 1) * cells.z * 0.5f);
        offset.setOrigin(offset.getOrigin() + toBt(middle));
        return shape;
    }
    }
    return nullptr;
}

// The point of triangle abc closest to p (Ericson, Real-Time Collision Detection, 5.1.5).
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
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
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

struct NearTriangle final : btTriangleCallback {
    btVector3 centre;
    btScalar radius2 = 0;
    bool found = false;
    void processTriangle(btVector3* t, int, int) override {
        if (!found && (closestOnTriangle(centre, t[0], t[1], t[2]) - centre).length2() <= radius2)
            found = true;
    }
};

// Whether a shape placed at `world` comes within `radius` of `centre` (its surface or inside).
// Exact for our shapes, and much cheaper than a general contact test for a query.
bool sphereTouches(const btCollisionShape& shape, const btTransform& world, const btVector3& centre,
                   btScalar radius) {
    const btVector3 local = world.invXform(centre);
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        btScalar reach = radius + static_cast<const btSphereShape&>(shape).getRadius();
        return local.length2() <= reach * reach;
    }
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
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
        static_cast<const btHeightfieldTerrainShape&>(shape).processAllTriangles(&near, local - reach,
                                                                                 local + reach);
        return near.found;
    }
    default:
        return false;
    }
}

// Where a ray (unit direction, in the shape's world placement) first enters a shape within
// maxDistance: distance and world normal. A ray that starts inside does not hit. Spheres and boxes
// are solved exactly; a height field goes through Bullet's own ray test.
struct RayEntry {
    btScalar distance;
    btVector3 normal;
};
std::optional<RayEntry> rayEnters(const btCollisionObject& object, const btCollisionShape& shape,
                                  const btTransform& world, const btVector3& origin,
                                  const btVector3& direction, btScalar maxDistance) {
    const btVector3 o = world.invXform(origin);
    const btVector3 d = world.getBasis().transpose() * direction;
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
        const btScalar b = o.dot(d);
        const btScalar c = o.length2() - r * r;
        const btScalar disc = b * b - c;
        if (c <= 0 || b > 0 || disc < 0)
            return std::nullopt;
        const btScalar t = -b - btSqrt(disc);
        if (t > maxDistance)
            return std::nullopt;
        btVector3 n = o + d * t;
        n = n.length2() > 0 ? n.normalized() : -d;
        return RayEntry{t, world.getBasis() * n};
    }
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        btScalar enter = 0, leave = maxDistance;
        int axis = -1;
        btScalar side = 0;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            if (o[i] < -half[i] || o[i] > half[i])
                inside = false;
            if (btFabs(d[i]) < SIMD_EPSILON) {
                if (o[i] < -half[i] || o[i] > half[i])
                    return std::nullopt;
                continue;
            }
            btScalar t0 = (-half[i] - o[i]) / d[i];
            btScalar t1 = (half[i] - o[i]) / d[i];
            btScalar s = -1;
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
        return RayEntry{cb.m_closestHitFraction * maxDistance, cb.m_hitNormalWorld.normalized()};
    }
    }
}

struct RayCandidates final : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*>* out = nullptr;
    RayCandidates(const btVector3& from, const btVector3& to) {
        const btVector3 d = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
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

template <class F> void forTriggerHandlers(SceneObject& o, F&& f) {
    // Taken before the calls: a handler may add, disable or destroy components.
    struct Entry {
        Component* component;
        TriggerHandler* handler;
        std::shared_ptr<Lifeline> life;
    };
    std::array<Entry, 8> entries;
    std::size_t count = 0;
    for (const auto& c : o.components())
        if (count < entries.size() && c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<TriggerHandler*>(c.get()))
                entries[count++] = Entry{c.get(), h, c->lifeline()};
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i].life->alive && entries[i].component->isActiveAndEnabled())
            f(*entries[i].handler);
}

} // namespace

SceneObject& RaycastHit::object() const {
    return collider->object();
}

RigidBody* RaycastHit::rigidBody() const {
    return collider ? collider->attachedRigidBody() : nullptr;
}

// ---- set-up

PhysicsSystem::PhysicsSystem() : m_world(std::make_unique<World>()) {
    m_world->world.setGravity(toBt(m_gravity));
    // Scenery that moves is re-boxed by syncCollider itself; the rest need not be every step.
    m_world->world.setForceUpdateAllAabbs(false);
    m_colliders.reserve(256);
    m_found.reserve(32);
    m_candidates.reserve(64);

    if (Engine::exists()) {
        m_engine = &Engine::current();
        // Whatever was enabled before the physics existed joins now.
        for (RigidBody* b : m_engine->findObjectsOfType<RigidBody>())
            if (b->isActiveAndEnabled() && !b->m_system)
                addBody(*b);
        for (Collider* c : m_engine->findObjectsOfType<Collider>())
            if (c->isActiveAndEnabled() && !c->m_system)
                addCollider(*c);
    }
}

PhysicsSystem::~PhysicsSystem() {
    for (RigidBody* b : m_bodies) {
        if (b->m_binding && b->m_binding->inWorld)
            m_world->world.removeRigidBody(b->m_binding->body.get());
        if (b->m_binding && b->m_binding->body) {
            b->m_velocity = toGlm(b->m_binding->body->getLinearVelocity());
            b->m_angularVelocity = toGlm(b->m_binding->body->getAngularVelocity());
        }
        b->m_binding.reset();
        b->m_system = nullptr;
    }
    for (Collider* c : m_colliders) {
        if (c->m_binding && c->m_binding->object)
            m_world->world.removeCollisionObject(c->m_binding->object.get());
        c->m_binding.reset();
        c->m_system = nullptr;
    }
}

void PhysicsSystem::setGravity(const glm::vec3& gravity) {
    m_gravity = gravity;
    m_world->world.setGravity(toBt(gravity));
    for (RigidBody* b : m_bodies)
        if (b->m_binding && b->m_binding->body)
            b->m_binding->body->setGravity(
                toBt(b->m_useGravity && !b->m_kinematic ? gravity : glm::vec3(0.0f)));
}

// ---- colliders

void PhysicsSystem::addCollider(Collider& c) {
    if (c.m_system)
        return;
    c.m_system = this;
    c.m_binding = std::make_unique<ColliderBinding>();
    m_colliders.push_back(&c);
    if (c.isTrigger())
        m_triggers.push_back(&c);
    attach(c);
}

void PhysicsSystem::removeCollider(Collider& c) {
    if (c.m_system != this)
        return;
    dropPairs(c);
    std::erase(m_colliders, &c);
    std::erase(m_triggers, &c);
    RigidBody* body = c.m_binding->body;
    detach(c);
    if (body)
        rebuildBody(*body); // without this collider, which is no longer listed
    c.m_binding.reset();
    c.m_system = nullptr;
}

void PhysicsSystem::colliderChanged(Collider& c) {
    if (c.m_system != this)
        return;
    bool listed = std::find(m_triggers.begin(), m_triggers.end(), &c) != m_triggers.end();
    if (c.isTrigger() && !listed)
        m_triggers.push_back(&c);
    else if (!c.isTrigger() && listed)
        std::erase(m_triggers, &c);
    RigidBody* oldBody = c.m_binding->body;
    detach(c);
    attach(c);
    if (oldBody && oldBody != c.m_binding->body)
        rebuildBody(*oldBody);
}

bool PhysicsSystem::joinsBody(const Collider& c, RigidBody** body) const {
    if (c.isTrigger() || c.shape() == ColliderShape::HeightField)
        return false;
    RigidBody* b = c.object().getComponent<RigidBody>();
    if (!b || b->m_system != this)
        return false;
    *body = b;
    return true;
}

void PhysicsSystem::attach(Collider& c) {
    RigidBody* body = nullptr;
    if (joinsBody(c, &body))
        rebuildBody(*body);
    else
        makeStandalone(c);
}

void PhysicsSystem::detach(Collider& c) {
    ColliderBinding& cb = *c.m_binding;
    if (cb.object) {
        m_world->world.removeCollisionObject(cb.object.get());
        cb.object.reset();
    }
    cb.body = nullptr;
    cb.stamp = 0;
}

void PhysicsSystem::makeStandalone(Collider& c) {
    ColliderBinding& cb = *c.m_binding;
    cb.stamp = 0;
    if (cb.object) {
        m_world->world.removeCollisionObject(cb.object.get());
        cb.object.reset();
    }
    cb.body = nullptr;
    const Transform& t = c.transform();
    cb.position = t.position();
    cb.rotation = t.rotation();
    cb.scale = t.lossyScale();
    cb.shape = buildShape(c, cb.scale, cb.offset);
    if (!cb.shape)
        return; // an empty height field: nothing to collide with until it gets heights
    cb.object = std::make_unique<btCollisionObject>();
    cb.object->setCollisionShape(cb.shape.get());
    cb.object->setWorldTransform(pose(cb.position, cb.rotation) * cb.offset);
    cb.object->setUserPointer(&c);
    cb.object->setUserIndex(static_cast<int>(BulletOwner::Collider));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    cb.object->setCollisionFlags(flags);
    // As Bullet does for its own static bodies: the step then leaves its bounding box alone (a move
    // updates it in syncCollider), while bodies still collide with it.
    cb.object->setActivationState(ISLAND_SLEEPING);
    if (c.isTrigger())
        m_world->world.addCollisionObject(cb.object.get(), kTriggerGroup, kBodyGroup);
    else
        m_world->world.addCollisionObject(cb.object.get(), kSceneryGroup, kAll ^ kSceneryGroup);
}

void PhysicsSystem::syncCollider(Collider& c) {
    ColliderBinding& cb = *c.m_binding;
    if (cb.body)
        return; // moves with its body
    const Transform& t = c.transform();
    const std::uint64_t stamp = t.worldChangeStamp();
    if (cb.object && stamp == cb.stamp)
        return;
    glm::vec3 scale = t.lossyScale();
    if (scale != cb.scale) {
        makeStandalone(c);
        return;
    }
    if (!cb.object)
        return;
    glm::vec3 position = t.position();
    glm::quat rotation = t.rotation();
    cb.stamp = stamp;
    if (position == cb.position && rotation == cb.rotation)
        return;
    cb.position = position;
    cb.rotation = rotation;
    cb.object->setWorldTransform(pose(position, rotation) * cb.offset);
    m_world->world.updateSingleAabb(cb.object.get());
}

// ---- bodies

void PhysicsSystem::addBody(RigidBody& b) {
    if (b.m_system)
        return;
    b.m_system = this;
    b.m_binding = std::make_unique<BodyBinding>();
    b.m_binding->owner = &b;
    m_bodies.push_back(&b);
    rebuildBody(b);
}

void PhysicsSystem::removeBody(RigidBody& b) {
    if (b.m_system != this)
        return;
    BodyBinding& bb = *b.m_binding;
    if (bb.inWorld)
        m_world->world.removeRigidBody(bb.body.get());
    if (bb.body) {
        b.m_velocity = toGlm(bb.body->getLinearVelocity());
        b.m_angularVelocity = toGlm(bb.body->getAngularVelocity());
    }
    std::vector<Collider*> members = std::move(bb.colliders);
    std::erase(m_bodies, &b);
    // Its colliders stay and become scenery (before the shapes they live in go away).
    for (Collider* c : members)
        if (c->m_binding)
            makeStandalone(*c);
    b.m_binding.reset();
    b.m_system = nullptr;
}

void PhysicsSystem::bodyChanged(RigidBody& b) {
    if (b.m_system == this)
        rebuildBody(b);
}

void PhysicsSystem::rebuildBody(RigidBody& b) {
    BodyBinding& bb = *b.m_binding;
    if (bb.inWorld) {
        m_world->world.removeRigidBody(bb.body.get());
        bb.inWorld = false;
    }
    glm::vec3 velocity = b.velocity();
    glm::vec3 angularVelocity = b.angularVelocity();

    const Transform& t = b.transform();
    bb.scale = t.lossyScale();
    auto compound = std::make_unique<btCompoundShape>();
    std::vector<Collider*> members;
    for (Collider* c : m_colliders) {
        if (&c->object() != &b.object())
            continue;
        RigidBody* owner = nullptr;
        if (!joinsBody(*c, &owner) || owner != &b)
            continue;
        ColliderBinding& cb = *c->m_binding;
        if (cb.object) {
            m_world->world.removeCollisionObject(cb.object.get());
            cb.object.reset();
        }
        cb.body = &b;
        cb.scale = bb.scale;
        cb.shape = buildShape(*c, bb.scale, cb.offset);
        compound->addChildShape(cb.offset, cb.shape.get());
        members.push_back(c);
    }
    if (members.empty()) {
        if (!bb.placeholder)
            bb.placeholder = std::make_unique<btSphereShape>(0.01f);
        compound->addChildShape(btTransform::getIdentity(), bb.placeholder.get());
    }

    const float mass = b.m_kinematic ? 0.0f : b.m_mass;
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) {
        // One collider gives its exact inertia; several, Bullet's box estimate of the compound.
        if (members.size() == 1)
            members.front()->m_binding->shape->calculateLocalInertia(mass, inertia);
        else if (members.size() > 1)
            compound->calculateLocalInertia(mass, inertia);
        // A body without extent turns like a ball of half a unit across.
        for (int i = 0; i < 3; ++i)
            if (!(inertia[i] > 0.0f))
                inertia[i] = 0.1f * mass;
    }

    btTransform bodyPose = pose(t.position(), t.rotation());
    if (!bb.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        info.m_startWorldTransform = bodyPose;
        info.m_linearDamping = 0.0f; // drag is ours, applied before each step
        info.m_angularDamping = 0.0f;
        bb.body = std::make_unique<btRigidBody>(info);
    } else {
        bb.body->setCollisionShape(compound.get());
        bb.body->setMassProps(mass, inertia);
        bb.body->updateInertiaTensor();
        bb.body->setWorldTransform(bodyPose);
        bb.body->setInterpolationWorldTransform(bodyPose);
    }
    bb.compound = std::move(compound);
    bb.colliders = std::move(members);

    btRigidBody& rb = *bb.body;
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.m_kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setActivationState(DISABLE_DEACTIVATION);
    rb.setUserPointer(&bb);
    rb.setUserIndex(static_cast<int>(BulletOwner::Body));
    if (bb.colliders.empty())
        m_world->world.addRigidBody(&rb, 0, 0);
    else
        m_world->world.addRigidBody(&rb, kBodyGroup, kAll ^ kTriggerGroup);
    bb.inWorld = true;
    rb.setGravity(toBt(b.m_useGravity && !b.m_kinematic ? m_gravity : glm::vec3(0.0f)));
    rb.setLinearVelocity(toBt(b.m_kinematic ? glm::vec3(0.0f) : velocity));
    rb.setAngularVelocity(toBt(b.m_kinematic ? glm::vec3(0.0f) : angularVelocity));
    bb.writtenPosition = t.position();
    bb.writtenRotation = t.rotation();
}

void PhysicsSystem::syncBody(RigidBody& b) {
    BodyBinding& bb = *b.m_binding;
    const Transform& t = b.transform();
    if (t.lossyScale() != bb.scale) {
        rebuildBody(b);
        return;
    }
    glm::vec3 position = t.position();
    glm::quat rotation = t.rotation();
    if (position == bb.writtenPosition && rotation == bb.writtenRotation)
        return;
    bb.writtenPosition = position;
    bb.writtenRotation = rotation;
    btTransform p = pose(position, rotation);
    bb.body->setWorldTransform(p);
    // A kinematic body keeps its previous pose as the interpolation one, so that Bullet derives its
    // velocity from the move; a dynamic body moved from outside is teleported.
    if (!b.m_kinematic)
        bb.body->setInterpolationWorldTransform(p);
    m_world->world.updateSingleAabb(bb.body.get());
}

void PhysicsSystem::applyForces(RigidBody& b, float dt) {
    btRigidBody& rb = *b.m_binding->body;
    if (b.m_kinematic) {
        b.m_force = b.m_acceleration = b.m_velocityChange = glm::vec3(0.0f);
        b.m_torque = b.m_angularAcceleration = b.m_angularImpulse = b.m_angularVelocityChange =
            glm::vec3(0.0f);
        return;
    }
    glm::vec3 v = toGlm(rb.getLinearVelocity()) / (1.0f + b.m_drag * dt);
    glm::vec3 w = toGlm(rb.getAngularVelocity()) / (1.0f + b.m_angularDrag * dt);
    v += b.m_velocityChange + b.m_acceleration * dt;
    w += b.m_angularVelocityChange + b.m_angularAcceleration * dt +
         toGlm(rb.getInvInertiaTensorWorld() * toBt(b.m_angularImpulse));
    rb.setLinearVelocity(toBt(v));
    rb.setAngularVelocity(toBt(w));
    rb.applyCentralForce(toBt(b.m_force));
    rb.applyTorque(toBt(b.m_torque));
    b.m_force = b.m_acceleration = b.m_velocityChange = glm::vec3(0.0f);
    b.m_torque = b.m_angularAcceleration = b.m_angularImpulse = b.m_angularVelocityChange = glm::vec3(0.0f);
}

void PhysicsSystem::writeBack(RigidBody& b) {
    if (b.m_kinematic)
        return;
    BodyBinding& bb = *b.m_binding;
    const btTransform& p = bb.body->getWorldTransform();
    Transform& t = b.transform();
    t.setPosition(toGlm(p.getOrigin()));
    t.setRotation(toGlm(p.getRotation()));
    // Read back, so that the next step compares like with like.
    bb.writtenPosition = t.position();
    bb.writtenRotation = t.rotation();
}

// ---- the step

void PhysicsSystem::syncTransforms() {
    for (Collider* c : m_colliders)
        syncCollider(*c);
    for (RigidBody* b : m_bodies)
        syncBody(*b);
}

void PhysicsSystem::onFixedStep(Component& owner, std::function<void(float)> callback) {
    m_fixedCallbacks.push_back(FixedStepCallback{&owner, std::move(callback)});
}

void PhysicsSystem::fixedStep(Engine& engine, float dt) {
    m_engine = &engine;
    // A deque keeps the entries in place while a callback registers another.
    for (std::size_t i = 0; i < m_fixedCallbacks.size(); ++i) {
        Component* owner = m_fixedCallbacks[i].owner.get();
        if (owner && owner->isActiveAndEnabled())
            m_fixedCallbacks[i].callback(dt);
    }
    std::erase_if(m_fixedCallbacks, [](const FixedStepCallback& f) { return !f.owner; });

    syncTransforms();
    for (RigidBody* b : m_bodies)
        applyForces(*b, dt);
    m_world->world.stepSimulation(dt, 0, dt);
    for (RigidBody* b : m_bodies)
        writeBack(*b);
    // Triggers may sit on the bodies that just moved.
    for (Collider* c : m_triggers)
        syncCollider(*c);
    updateTriggers();
    m_syncedFrame = engine.time().frameCount;
}

void PhysicsSystem::prepareQuery() {
    std::int64_t frame = m_engine ? m_engine->time().frameCount : -1;
    if (frame != m_syncedFrame || frame < 0) {
        syncTransforms();
        m_syncedFrame = frame;
    }
}

// ---- triggers

void PhysicsSystem::dropPairs(const Collider& c) {
    std::erase_if(m_pairs, [&c](const TriggerPair& p) { return p.a == &c || p.b == &c; });
}

void PhysicsSystem::updateTriggers() {
    m_newPairs.clear();
    for (Collider* t : m_triggers) {
        btCollisionObject* obj = t->m_binding->object.get();
        if (!obj)
            continue;
        m_found.clear();
        TouchingCallback cb;
        cb.self = obj;
        cb.out = &m_found;
        m_world->world.contactTest(obj, cb);
        for (Collider* other : m_found) {
            if (&other->object() == &t->object())
                continue;
            m_newPairs.push_back(t < other ? TriggerPair{t, other} : TriggerPair{other, t});
        }
    }
    std::sort(m_newPairs.begin(), m_newPairs.end());
    m_newPairs.erase(std::unique(m_newPairs.begin(), m_newPairs.end()), m_newPairs.end());

    // Both lists are sorted: one merge finds what began and what ended.
    m_events.clear();
    auto oldIt = m_pairs.begin();
    auto newIt = m_newPairs.begin();
    while (oldIt != m_pairs.end() || newIt != m_newPairs.end()) {
        if (newIt == m_newPairs.end() || (oldIt != m_pairs.end() && *oldIt < *newIt)) {
            m_events.push_back(TriggerEvent{oldIt->a, oldIt->b, false});
            ++oldIt;
        } else if (oldIt == m_pairs.end() || *newIt < *oldIt) {
            m_events.push_back(TriggerEvent{newIt->a, newIt->b, true});
            ++newIt;
        } else {
            ++oldIt;
            ++newIt;
        }
    }
    m_pairs.swap(m_newPairs);

    for (std::size_t i = 0; i < m_events.size(); ++i) {
        TriggerEvent e = m_events[i];
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? e.a.get() : e.b.get();
            Collider* other = side == 0 ? e.b.get() : e.a.get();
            if (!self || !other)
                break;
            forTriggerHandlers(self->object(), [&](TriggerHandler& h) {
                if (Collider* o = (side == 0 ? e.b : e.a).get()) {
                    if (e.enter)
                        h.onTriggerEnter(*o);
                    else
                        h.onTriggerExit(*o);
                }
            });
        }
    }
    m_events.clear();
}

// ---- queries

std::optional<RaycastHit> PhysicsSystem::raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                                 TriggerQuery triggers) {
    float length = glm::length(ray.direction);
    if (!(length > 0.0f) || !(maxDistance > 0.0f))
        return std::nullopt;
    prepareQuery();
    const btVector3 origin = toBt(ray.origin);
    const btVector3 direction = toBt(ray.direction / length);
    btScalar reach = std::min(maxDistance, kFarthestRay);
    m_candidates.clear();
    RayCandidates candidates(origin, origin + direction * reach);
    candidates.out = &m_candidates;
    m_world->world.getBroadphase()->rayTest(origin, origin + direction * reach, candidates);

    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.triggers = triggers == TriggerQuery::Collide;
    Collider* nearest = nullptr;
    RayEntry best{reach, btVector3(0, 0, 0)};
    auto consider = [&](const btCollisionObject& o, const btCollisionShape& shape, const btTransform& world,
                        Collider* c) {
        if (auto entry = rayEnters(o, shape, world, origin, direction, best.distance)) {
            if (!nearest || entry->distance < best.distance) {
                best = *entry;
                nearest = c;
            }
        }
    };
    for (const btCollisionObject* o : m_candidates) {
        if (!filter.accepts(o))
            continue;
        if (static_cast<BulletOwner>(o->getUserIndex()) == BulletOwner::Collider) {
            consider(*o, *o->getCollisionShape(), o->getWorldTransform(),
                     static_cast<Collider*>(o->getUserPointer()));
            continue;
        }
        const auto* b = static_cast<const BodyBinding*>(o->getUserPointer());
        for (std::size_t i = 0; i < b->colliders.size(); ++i) {
            const int child = static_cast<int>(i);
            consider(*o, *b->compound->getChildShape(child),
                     o->getWorldTransform() * b->compound->getChildTransform(child), b->colliders[i]);
        }
    }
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
    out.clear();
    sphereQuery(centre, radius, &out, layerMask, triggers);
}

bool PhysicsSystem::sphereQuery(const glm::vec3& centre, float radius, std::vector<Collider*>* out,
                                std::uint32_t layerMask, TriggerQuery triggers) {
    prepareQuery();
    radius = std::max(radius, 0.0f);
    const btVector3 c = toBt(centre);
    const btVector3 reach(radius, radius, radius);
    m_candidates.clear();
    AabbCandidates candidates;
    candidates.out = &m_candidates;
    m_world->world.getBroadphase()->aabbTest(c - reach, c + reach, candidates);

    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.triggers = triggers == TriggerQuery::Collide;
    bool found = false;
    for (const btCollisionObject* o : m_candidates) {
        if (!filter.accepts(o))
            continue;
        if (static_cast<BulletOwner>(o->getUserIndex()) == BulletOwner::Collider) {
            if (!sphereTouches(*o->getCollisionShape(), o->getWorldTransform(), c, radius))
                continue;
            found = true;
            if (!out)
                return true;
            out->push_back(static_cast<Collider*>(o->getUserPointer()));
            continue;
        }
        // A body: each of its colliders is a child of its compound shape.
        const auto* b = static_cast<const BodyBinding*>(o->getUserPointer());
        for (std::size_t i = 0; i < b->colliders.size(); ++i) {
            const int child = static_cast<int>(i);
            if (!sphereTouches(*b->compound->getChildShape(child),
                               o->getWorldTransform() * b->compound->getChildTransform(child), c, radius))
                continue;
            found = true;
            if (!out)
                return true;
            out->push_back(b->colliders[i]);
        }
    }
    return found;
}

std::vector<Collider*> PhysicsSystem::overlapSphere(const glm::vec3& centre, float radius,
                                                    std::uint32_t layerMask, TriggerQuery triggers) {
    std::vector<Collider*> out;
    overlapSphere(centre, radius, out, layerMask, triggers);
    return out;
}

} // namespace Corvane::Velomir::Platform
