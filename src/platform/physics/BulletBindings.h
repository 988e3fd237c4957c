#pragma once
// What the physics components hold of Bullet. Included by the physics sources only, so that no
// Bullet header reaches the game.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"

namespace Corvane::Velomir::Platform {

inline btVector3 toBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat toGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// What a Bullet collision object stands for (its user index; the user pointer is the owner).
enum class BulletOwner : int { None = 0, Collider = 1, Body = 2 };

struct ColliderBinding {
    std::unique_ptr<btCollisionShape> shape;
    // Scenery and triggers have their own collision object; a body's collider is a child of the
    // body's compound shape instead.
    std::unique_ptr<btCollisionObject> object;
    RigidBody* body = nullptr;
    // The shape's place in the object's frame: the scaled centre (and a height field's middle).
    btTransform offset = btTransform::getIdentity();
    // The transform last handed to Bullet.
    glm::vec3 scale{1.0f};
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The transform's change stamp when the pose above was last compared with it; 0 (never) after
    // anything rebuilt the binding. Most scenery never moves, and then there is nothing to compute.
    std::uint64_t stamp = 0;
};

struct BodyBinding {
    RigidBody* owner = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    // A body without colliders still needs a shape to be simulated; it collides with nothing.
    std::unique_ptr<btSphereShape> placeholder;
    std::unique_ptr<btRigidBody> body;
    // Child i of the compound is colliders[i].
    std::vector<Collider*> colliders;
    glm::vec3 scale{1.0f};
    // The pose last written to the transform; a different transform means someone moved it.
    glm::vec3 writtenPosition{0.0f};
    glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool inWorld = false;
};

struct PhysicsSystem::World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

} // namespace Corvane::Velomir::Platform
