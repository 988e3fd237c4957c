/*
 * Builds low-poly planes, works out circular waypoint loops for them and sets up flights that
 * follow those loops. AddDecorativeFlight gives each plane a body, a flight model, an autopilot
 * and a target object, then wires pilot and target into a WaypointLoop. From there the autopilot
 * chases the target, and the loop shifts that target one waypoint on when the plane comes within
 * reach. The finger plane shares the mesh but has a gesture controller instead of a body and
 * autopilot.
 */
#include "content/Aircraft.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/LevelKit.h"
#include "control/AeroplaneAiControlMod.h"
#include "control/AeroplaneControllerMod.h"
#include "control/GestureController.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

MeshPtr SmallPlaneMesh(const glm::vec4& body, const glm::vec4& wing) {
    auto mesh = std::make_shared<Mesh>("SmallPlane");
    // A quarter turn about x takes +y to +z, so parts built upright lie along the fuselage.
    const glm::mat4 alongZ = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0));
    Meshes::append(*mesh, *Meshes::cylinder(0.45f, 4.6f, 8, body), alongZ);
    // The turn applies first and the shift second, so the cone moves along z by 2.3, half of the
    // 4.6 fuselage.
    Meshes::append(*mesh, *Meshes::cone(0.45f, 0.9f, 8, wing),
                   glm::translate(glm::mat4(1.0f), {0, 0, 2.3f}) * alongZ);
    Meshes::append(*mesh, *Meshes::box({6.2f, 0.12f, 1.1f}, wing),
                   glm::translate(glm::mat4(1.0f), {0, 0.1f, 0.5f}));
    Meshes::append(*mesh, *Meshes::box({2.2f, 0.1f, 0.6f}, wing),
                   glm::translate(glm::mat4(1.0f), {0, 0.1f, -2.0f}));
    Meshes::append(*mesh, *Meshes::box({0.1f, 0.9f, 0.7f}, body),
                   glm::translate(glm::mat4(1.0f), {0, 0.55f, -2.0f}));
    return mesh;
}

std::vector<glm::vec3> CircuitAround(const glm::vec3& centre, float radius, float height, int count) {
    std::vector<glm::vec3> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Point 0 lies on the +z side and the angle turns towards +x: with 8 points, point 2 is at
        // 90 degrees, straight out along +x. The first point is not repeated at the end.
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        points.push_back(centre + glm::vec3(std::sin(a) * radius, height, std::cos(a) * radius));
    }
    return points;
}

SceneObject& AddFingerPlane(Engine& engine, Camera& camera) {
    Engine::ConstructionScope scope(engine);
    SceneObject& plane = engine.createObject("FingerPlane");
    const Transform& view = camera.object().transform();
    plane.transform().setPosition(view.position() + view.forward() * 75.0f);
    plane.transform().setRotation(view.rotation());
    // Seen a little from above and banked, as if it were turning to follow.
    SceneObject& model = engine.createObject("Model", &plane.transform());
    // Scale and tilt sit on the child, so the root starts with exactly the camera's rotation. The
    // 6.2 span becomes 9.92.
    model.transform().setLocalScale(glm::vec3(1.6f));
    model.transform().setLocalEulerAngles({16.0f, 0.0f, -8.0f});
    model.addComponent<MeshRenderer>(SmallPlaneMesh({0.92f, 0.36f, 0.22f, 1.0f}, {0.97f, 0.94f, 0.86f, 1.0f}),
                                     Kit::FlatLit());
    plane.addComponent<InputController::GestureController>();
    return plane;
}

std::vector<glm::vec3> CircuitBesideRoute(const std::vector<glm::vec3>& route, float along, float side,
                                          float height, float radius, float clearance, int count) {
    // One point gives no heading, so the circle goes round that point, or round the origin for an
    // empty route; side and clearance play no part.
    if (route.size() < 2)
        return CircuitAround(route.empty() ? glm::vec3(0.0f) : route.front(), radius, height, count);
    // Capped at the second-last point so that i + 1 exists: with 11 points, along 0.5 gives 5, and
    // 1.0 gives 10, cut to 9.
    const std::size_t i =
        std::min(route.size() - 2, static_cast<std::size_t>(along * static_cast<float>(route.size() - 1)));
    glm::vec3 heading = route[i + 1] - route[i];
    heading.y = 0.0f;
    // A vertical or zero-length segment has no horizontal direction, so +z stands in and the
    // normalisation never divides by zero.
    heading = glm::length(heading) > 1e-3f ? glm::normalize(heading) : glm::vec3(0, 0, 1);
    const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), heading);
    // Measures from waypoint to route point, not to the segments between them.
    auto nearest = [&](const std::vector<glm::vec3>& loop) {
        float best = 1e30f;
        for (const glm::vec3& w : loop)
            for (const glm::vec3& p : route)
                best = std::min(best, glm::distance(w, p));
        return best;
    };
    std::vector<glm::vec3> loop;
    // Tries at most 40 circles, each 50 further right. If none is clear enough, the last one tried
    // is returned.
    for (int step = 0; step < 40; ++step, side += 50.0f) {
        loop = CircuitAround(route[i] + right * side, radius, height, count);
        if (nearest(loop) >= clearance)
            break;
    }
    return loop;
}

void WaypointLoop::start() {
    if (pilot && target && !waypoints.empty()) {
        // The target is in place before the pilot receives it.
        target->transform().setPosition(waypoints[next % waypoints.size()]);
        pilot->SetTarget(target.get());
    }
}

void WaypointLoop::update() {
    if (!target || waypoints.empty())
        return;
    const glm::vec3 goal = waypoints[next % waypoints.size()];
    if (glm::distance(transform().position(), goal) < reach) {
        // Wraps after the last waypoint: of 8, index 7 leads to 0. The same target object is
        // moved, so SetTarget need not be called again.
        next = (next + 1) % waypoints.size();
        target->transform().setPosition(waypoints[next]);
    }
}

SceneObject& AddDecorativeFlight(Engine& engine, const DecorativeFlight& flight) {
    Engine::ConstructionScope scope(engine);
    SceneObject& root = engine.createObject("DecorativeFlight");
    // Position and heading come from the first two waypoints; with fewer, the caller gets a root
    // without planes.
    if (flight.waypoints.size() < 2)
        return root;
    const glm::vec4 bodies[] = {
        {0.85f, 0.2f, 0.18f, 1.0f}, {0.95f, 0.78f, 0.2f, 1.0f}, {0.2f, 0.45f, 0.85f, 1.0f}};
    const glm::vec4 wing{0.95f, 0.95f, 0.92f, 1.0f};
    Random random(flight.seed);
    const glm::vec3 start = flight.waypoints[0];
    const glm::vec3 heading = glm::normalize(flight.waypoints[1] - start);
    // The first two waypoints must differ in x or z, or this cross product is zero and has no
    // direction.
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), heading));
    // quatLookAt points -z along its argument, so the negated heading turns the +z nose forwards.
    const glm::quat facing = glm::quatLookAt(-heading, glm::vec3(0, 1, 0));
    for (int i = 0; i < flight.planes; ++i) {
        SceneObject& plane = engine.createObject("SmallPlane" + std::to_string(i), &root.transform());
        // A loose echelon: each plane behind and beside the one before.
        const float f = static_cast<float>(i);
        // With spacing 18, plane 2 starts 36 behind, 25.2 to the side and 6 higher.
        plane.transform().setPosition(start - heading * (f * flight.spacing) +
                                      side * (f * flight.spacing * 0.7f) + glm::vec3(0, f * 3.0f, 0));
        plane.transform().setRotation(facing);
        if (flight.drawn) {
            const glm::vec4 body =
                bodies[(static_cast<std::size_t>(random.range(0, 3)) + static_cast<std::size_t>(i)) % 3];
            plane.addComponent<MeshRenderer>(SmallPlaneMesh(body, wing), Kit::FlatLit());
        }
        auto& rigidBody = plane.addComponent<RigidBody>();
        // Light and draggy: they cruise at about the player's speed and hold their height on the
        // flight model's lift.
        rigidBody.setMass(flight.mass);
        rigidBody.setDrag(flight.drag);
        rigidBody.setAngularDrag(flight.angularDrag);
        // A wing-sized box gives the body its inertia. The loop keeps well away from the route,
        // so the rings' placement, which tests the air for colliders, never meets it.
        plane.addComponent<BoxCollider>().setSize({6.0f, 1.0f, 5.0f});
        auto& model = plane.addComponent<InputController::AeroplaneControllerMod>();
        model.m_InitSpeed = flight.initialSpeed;
        auto& pilot = plane.addComponent<InputController::AeroplaneAiControlMod>();
        // The scene's own numbers: scenery leaves the game's random sequence as it was.
        pilot.m_RandomPerlin = random.range(0.0f, 99.0f);
        // Already in the air: no climb-out first.
        pilot.m_TakenOff = true;
        // Parented to the root, not the plane, so the target doesn't move along with its pursuer.
        SceneObject& target = engine.createObject("Target", &root.transform());
        auto& loop = plane.addComponent<WaypointLoop>();
        loop.waypoints = flight.waypoints;
        // The planes start around waypoint 0, so the first goal is waypoint 1.
        loop.next = 1;
        loop.pilot = &pilot;
        loop.target = &target;
    }
    return root;
}

} // namespace Corvane::Velomir::Content
