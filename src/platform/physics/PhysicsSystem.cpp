/*
 * Mirrors colliders and rigid bodies into a Bullet world and carries motion and trigger contacts
 * back. A collider is either a static object of its own or a child of its body's compound:
 * attach() chooses, and rebuildBody() gathers a body's members afresh from m_colliders, so that
 * list must be right before it runs. Bullet holds bare pointers to shapes and objects that the
 * bindings own, so an object leaves the world before it is freed. Poses flow in through the sync
 * methods and out through writeBack(); the binding remembers the last pose, which tells an outside
 * move from the step's own.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletBindings.h"
#include "platform/physics/PhysicsQueries.h"

namespace Corvane::Velomir::Platform {

namespace {

// Collision groups. Scenery never pairs with scenery, and triggers pair with nothing in the
// broadphase: their overlaps are found by explicit contact tests each step, which also sees scenery.
constexpr int kBodyGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kSceneryGroup = btBroadphaseProxy::StaticFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kAll = btBroadphaseProxy::AllFilter;

using PhysicsQuery::colliderOf;
using PhysicsQuery::QueryFilter;

// What a trigger touches: Bullet's contact test against the whole world.
struct TouchingCallback final : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    // Owned by the caller. Distinct colliders are appended in the order Bullet reports them, and
    // the callback does not clear the list.
    std::vector<Collider*>* out = nullptr;

    // The base test compares groups and masks. It turns down a body without colliders, which
    // rebuildBody() adds with group 0, so no contact with its placeholder shape gets as far as
    // colliderOf().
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
        // Bullet may hand over the two objects in either order, so the trigger's side is found by
        // comparing with self.
        bool firstIsSelf = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = firstIsSelf ? w1 : w0;
        // For a compound, the index says which child was touched, and so which of the body's
        // colliders. The wrapper's own index is preferred; the contact's index for the same side
        // is the fallback.
        int index = other->m_index >= 0 ? other->m_index : (firstIsSelf ? index1 : index0);
        Collider* c = colliderOf(other->getCollisionObject(), index);
        // One collider can give several contact points, so it is added just the first time.
        if (c && std::find(out->begin(), out->end(), c) == out->end())
            out->push_back(c);
        return 0;
    }
};

// Carries no scale: Bullet transforms are rigid, so buildShape() works the scale into the shape
// and its offset.
btTransform pose(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(toBt(rotation), toBt(position));
}

// The Bullet shape of a collider at a world scale, and where it sits in the object's frame.
std::unique_ptr<btCollisionShape> buildShape(const Collider& c, const glm::vec3& scale, btTransform& offset) {
    // Sizes take the absolute scale, while the offset below keeps the sign. With centre x = 1,
    // size x = 1 and scale x = -2, the box lies mirrored at -2 with a half extent of 1.
    const glm::vec3 s = glm::abs(scale);
    offset.setIdentity();
    offset.setOrigin(toBt(c.center() * scale));
    switch (c.shape()) {
    case ColliderShape::Sphere: {
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
        // becomes 1.5.
        float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
        return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Box: {
        glm::vec3 half = static_cast<const BoxCollider&>(c).size() * 0.5f * s;
        return std::make_unique<btBoxShape>(toBt(half));
    }
    case ColliderShape::HeightField: {
        const auto& h = static_cast<const HeightFieldCollider&>(c);
        // Tested before the heights are searched, because the iterators found below are
        // dereferenced. The null result leaves the collider without a Bullet object.
        if (!h.valid())
            return nullptr;
        auto [lo, hi] = std::minmax_element(h.heights().begin(), h.heights().end());
        float minHeight = *lo;
        // A flat field still gets a little thickness: with all heights at 2, the upper bound is
        // 2.0001.
        float maxHeight = std::max(*hi, *lo + 1e-4f);
        // Bullet keeps the pointer to the heights and does not copy them, so they must stay in
        // place for as long as this shape lives.
        auto shape = std::make_unique<btHeightfieldTerrainShape>(h.columns(), h.rows(), h.heights().data(),
                                                                 minHeight, maxHeight, 1, false);
        glm::vec3 cells(h.cellSize().x * s.x, s.y, h.cellSize().y * s.z);
        shape->setLocalScaling(toBt(cells));
        // Bullet centres the grid on its bounding box; ours starts at the object's origin.
        glm::vec3 middle(static_cast<float>(h.columns() - 1) * cells.x * 0.5f,
                         (minHeight + maxHeight) * 0.5f * cells.y,
                         static_cast<float>(h.rows() - 1) * cells.z * 0.5f);
        // With 5 columns, cells 2 wide and scale 1, the grid spans 0 to 8 and x moves by (5 - 1) *
        // 2 * 0.5 = 4. Heights from 1 to 3 move y by 2.
        offset.setOrigin(offset.getOrigin() + toBt(middle));
        return shape;
    }
    }
    return nullptr;
}

template <class F> void forTriggerHandlers(SceneObject& o, F&& f) {
    // Taken before the calls: a handler may add, disable or destroy components.
    struct Entry {
        Component* component;
        TriggerHandler* handler;
        std::shared_ptr<Lifeline> life;
    };
    // Room for eight handlers without an allocation; once it is full, further handlers on the
    // object are not called.
    std::array<Entry, 8> entries;
    std::size_t count = 0;
    for (const auto& c : o.components())
        if (count < entries.size() && c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<TriggerHandler*>(c.get()))
                entries[count++] = Entry{c.get(), h, c->lifeline()};
    // An earlier handler may have destroyed or disabled a later one. The lifeline is tested first,
    // since the component pointer may be used only while it says alive.
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i].life->alive && entries[i].component->isActiveAndEnabled())
            f(*entries[i].handler);
}

} // namespace

// Needs a collider: a default RaycastHit has none. rigidBody() accepts that case and returns null.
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
        // Bodies join before colliders, so addCollider() finds the body and puts the collider
        // straight into its compound instead of first making a scenery object that the body would
        // take over.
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
    // Bodies go first, while the shapes their compounds point to still exist in the collider
    // bindings. Their last velocities are copied into the components, which outlive the Bullet
    // bodies.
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
    // Bodies carry BT_DISABLE_WORLD_GRAVITY, so the world's setting does not reach them and each
    // one is given its gravity here. Kinematic bodies and those with gravity switched off get
    // zero.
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
    // The collider must be listed and have its binding by now: when it joins a body, rebuildBody()
    // finds it through m_colliders and fills in that binding.
    attach(c);
}

void PhysicsSystem::removeCollider(Collider& c) {
    if (c.m_system != this)
        return;
    dropPairs(c);
    std::erase(m_colliders, &c);
    std::erase(m_triggers, &c);
    // Read before detach(), which clears it. The binding itself is freed last, because the old
    // compound points to the shape in it until rebuildBody() has put a new compound in place.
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
    // A collider that becomes a trigger leaves its body: attach() makes it standalone, and the old
    // body is then rebuilt without it. If the body is the same as before, attach() has already
    // rebuilt it.
    RigidBody* oldBody = c.m_binding->body;
    detach(c);
    attach(c);
    if (oldBody && oldBody != c.m_binding->body)
        rebuildBody(*oldBody);
}

// Triggers and height fields stay standalone even on an object with a body, and so does a collider
// whose body is not in this system. `*body` is written only when the result is true.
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

// Leaves cb.shape alive, since a body's compound may still point to it. The caller must then
// attach the collider again or rebuild the body.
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
    // The old object goes before its shape is replaced below, as it holds a bare pointer to that
    // shape.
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
    // The shape sits at `offset` within the object's frame, so the offset is applied first and the
    // object's pose after it.
    cb.object->setWorldTransform(pose(cb.position, cb.rotation) * cb.offset);
    cb.object->setUserPointer(&c);
    // The user index tells what the user pointer is: a Collider here, a BodyBinding for bodies.
    // Code that casts the pointer, such as forEachShape(), checks the index first, so the two must
    // be set together.
    cb.object->setUserIndex(static_cast<int>(BulletOwner::Collider));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    cb.object->setCollisionFlags(flags);
    // As Bullet does for its own static bodies: the step then leaves its bounding box alone (a move
    // updates it in syncCollider), while bodies still collide with it.
    cb.object->setActivationState(ISLAND_SLEEPING);
    // Bullet pairs two objects when each one's group is in the other's mask. A body's mask leaves
    // out triggers, so the two never pair, although a trigger's mask names kBodyGroup. That bit
    // lets a trigger pass the group test of TouchingCallback, whose group is Bullet's default one,
    // so triggers can find each other.
    if (c.isTrigger())
        m_world->world.addCollisionObject(cb.object.get(), kTriggerGroup, kBodyGroup);
    else
        m_world->world.addCollisionObject(cb.object.get(), kSceneryGroup, kAll ^ kSceneryGroup);
}

void PhysicsSystem::syncCollider(Collider& c) {
    ColliderBinding& cb = *c.m_binding;
    if (cb.body)
        return; // moves with its body
    const std::uint64_t stamp = c.transform().worldChangeStamp();
    // An equal stamp ends the work before the pose is read. A collider without an object goes on,
    // because a new scale makes syncMovedCollider() try its shape again.
    if (cb.object && stamp == cb.stamp)
        return;
    syncMovedCollider(c, stamp);
}

void PhysicsSystem::syncMovedCollider(Collider& c, std::uint64_t stamp) {
    ColliderBinding& cb = *c.m_binding;
    const Transform& t = c.transform();
    glm::vec3 scale = t.lossyScale();
    // The scale is part of the shape, so a change needs a new one. makeStandalone() leaves the
    // stamp at 0, and a later sync compares the pose again and records the stamp then.
    if (scale != cb.scale) {
        makeStandalone(c);
        return;
    }
    if (!cb.object)
        return;
    glm::vec3 position = t.position();
    glm::quat rotation = t.rotation();
    cb.stamp = stamp;
    // The stamp can change while the world pose does not; it is recorded above, so the comparison
    // is not repeated until the next change.
    if (position == cb.position && rotation == cb.rotation)
        return;
    cb.position = position;
    cb.rotation = rotation;
    cb.object->setWorldTransform(pose(position, rotation) * cb.offset);
    // Needed because the world does not refresh the bounds of sleeping objects: without it, the
    // broadphase would still look for the collider at its old place.
    m_world->world.updateSingleAabb(cb.object.get());
}

// ---- bodies

void PhysicsSystem::addBody(RigidBody& b) {
    if (b.m_system)
        return;
    // Set before rebuildBody(), because joinsBody() accepts only bodies that belong to this
    // system. This is how colliders that were scenery until now get picked up.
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
    // Taken out of the binding first, since makeStandalone() clears each collider's link to the
    // body and the binding is freed at the end.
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

// Builds the body anew from the current colliders, scale and settings, taking it out of the world
// and adding it again. The btRigidBody itself is reused, and the velocity is read first and
// restored at the end.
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
        // A collider that was scenery until now gives up its own object, or it would be in the
        // world twice.
        if (cb.object) {
            m_world->world.removeCollisionObject(cb.object.get());
            cb.object.reset();
        }
        cb.body = &b;
        cb.scale = bb.scale;
        cb.shape = buildShape(*c, bb.scale, cb.offset);
        // Children and members are added in step, so child i of the compound belongs to
        // bb.colliders[i]. Queries and trigger contacts find the collider by that index.
        compound->addChildShape(cb.offset, cb.shape.get());
        members.push_back(c);
    }
    if (members.empty()) {
        // Gives a body without colliders a shape with bounds, so that it can still move. It stands
        // for no collider.
        if (!bb.placeholder)
            bb.placeholder = std::make_unique<btSphereShape>(0.01f);
        compound->addChildShape(btTransform::getIdentity(), bb.placeholder.get());
    }

    const float mass = b.m_kinematic ? 0.0f : b.m_mass;
    btVector3 inertia(0, 0, 0);
    // Mass 0 leaves the inertia at zero, as Bullet expects of a body that forces do not move.
    // Otherwise an axis that is not positive is filled in: a body of mass 4 without colliders gets
    // 0.4, the inertia of a solid ball of radius 0.5 (0.4 * 4 * 0.25).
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

    // The body's frame is the object's own, so Bullet turns the body about the object's origin,
    // wherever its colliders sit.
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
    // Frees the previous compound, which is possible only now that the body points to the new one.
    bb.compound = std::move(compound);
    bb.colliders = std::move(members);

    btRigidBody& rb = *bb.body;
    // Flags are settled before the body is added, because Bullet looks at them then. The kinematic
    // bit is cleared first, so a body can also turn dynamic again.
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.m_kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Bodies never fall asleep, so forces and outside moves take effect without waking them, and
    // the step keeps their bounds up to date.
    rb.setActivationState(DISABLE_DEACTIVATION);
    rb.setUserPointer(&bb);
    rb.setUserIndex(static_cast<int>(BulletOwner::Body));
    // With group and mask 0, a body without colliders pairs with nothing, yet gravity and forces
    // still move it.
    if (bb.colliders.empty())
        m_world->world.addRigidBody(&rb, 0, 0);
    else
        m_world->world.addRigidBody(&rb, kBodyGroup, kAll ^ kTriggerGroup);
    bb.inWorld = true;
    rb.setGravity(toBt(b.m_useGravity && !b.m_kinematic ? m_gravity : glm::vec3(0.0f)));
    rb.setLinearVelocity(toBt(b.m_kinematic ? glm::vec3(0.0f) : velocity));
    rb.setAngularVelocity(toBt(b.m_kinematic ? glm::vec3(0.0f) : angularVelocity));
    // Recorded as already written, so the next syncBody() does not take this pose for an outside
    // move.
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
    // An exact comparison is enough: writeBack() stores what the transform returns, so a
    // difference means that something else moved the object.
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
    // What was queued for a kinematic body is dropped, so it cannot act later if the body turns
    // dynamic.
    if (b.m_kinematic) {
        b.m_force = b.m_acceleration = b.m_velocityChange = glm::vec3(0.0f);
        b.m_torque = b.m_angularAcceleration = b.m_angularImpulse = b.m_angularVelocityChange =
            glm::vec3(0.0f);
        return;
    }
    // Dividing slows the body without reversing it, even for a large drag: speed 10 with drag 1
    // and dt 0.02 gives 10 / 1.02, about 9.8. Velocity changes and accelerations are added
    // afterwards, so this step's drag does not weaken them.
    glm::vec3 v = toGlm(rb.getLinearVelocity()) / (1.0f + b.m_drag * dt);
    glm::vec3 w = toGlm(rb.getAngularVelocity()) / (1.0f + b.m_angularDrag * dt);
    v += b.m_velocityChange + b.m_acceleration * dt;
    w += b.m_angularVelocityChange + b.m_angularAcceleration * dt +
         toGlm(rb.getInvInertiaTensorWorld() * toBt(b.m_angularImpulse));
    rb.setLinearVelocity(toBt(v));
    rb.setAngularVelocity(toBt(w));
    rb.applyCentralForce(toBt(b.m_force));
    rb.applyTorque(toBt(b.m_torque));
    // Queued values last for one step; a lasting force has to be queued again before the next.
    b.m_force = b.m_acceleration = b.m_velocityChange = glm::vec3(0.0f);
    b.m_torque = b.m_angularAcceleration = b.m_angularImpulse = b.m_angularVelocityChange = glm::vec3(0.0f);
}

void PhysicsSystem::writeBack(RigidBody& b) {
    // A kinematic body follows its transform, so there is nothing to bring back.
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
    // Done after the loop, so that indices stay valid while callbacks run.
    std::erase_if(m_fixedCallbacks, [](const FixedStepCallback& f) { return !f.owner; });

    // After the callbacks, so that objects they moved or forces they queued count in this same
    // step.
    syncTransforms();
    for (RigidBody* b : m_bodies)
        applyForces(*b, dt);
    if (m_bodies.empty()) {
        // Nothing moves by the physics: the step's collision pass alone keeps the broadphase (and
        // so the order that queries meet colliders in) exactly as a full step would leave it; the
        // solver and the islands have nothing to do.
        m_world->world.performDiscreteCollisionDetection();
    } else {
        // Zero substeps selects Bullet's variable step: one internal step of exactly dt, with no
        // remainder carried over and no interpolation.
        m_world->world.stepSimulation(dt, 0, dt);
    }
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
    // The first query of frame 7 syncs and records 7, and later ones in that frame skip the work.
    // Without an engine the frame is -1 and the sync is repeated each time.
    if (frame != m_syncedFrame || frame < 0) {
        syncTransforms();
        m_syncedFrame = frame;
    }
}

// ---- triggers

void PhysicsSystem::dropPairs(const Collider& c) {
    // No exit is reported for a removed collider, as the merge in updateTriggers() no longer finds
    // its pairs. If it is added back while touching, it enters again.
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
            // The lower address goes first, so two triggers that find each other give the same
            // pair twice, and the sort and unique below leave one.
            m_newPairs.push_back(t < other ? TriggerPair{t, other} : TriggerPair{other, t});
        }
    }
    std::sort(m_newPairs.begin(), m_newPairs.end());
    m_newPairs.erase(std::unique(m_newPairs.begin(), m_newPairs.end()), m_newPairs.end());

    // Both lists are sorted: one merge finds what began and what ended.
    m_events.clear();
    // With old pairs AB, AC and new pairs AC, AD: AB is only in the old list and ends, AC is in
    // both and gives no event, and AD is only in the new list and begins.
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
    // Swapped before handlers run, so a collider removed by a handler is dropped from the list
    // that the next step compares against.
    m_pairs.swap(m_newPairs);

    for (std::size_t i = 0; i < m_events.size(); ++i) {
        TriggerEvent e = m_events[i];
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? e.a.get() : e.b.get();
            Collider* other = side == 0 ? e.b.get() : e.a.get();
            // The references turn null when a collider is destroyed. If either is gone, the rest
            // of the event is skipped for both sides.
            if (!self || !other)
                break;
            forTriggerHandlers(self->object(), [&](TriggerHandler& h) {
                // Looked up again for each handler, because the one before it may have destroyed
                // the other collider.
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

} // namespace Corvane::Velomir::Platform
