#pragma once
// Aircraft that fly by themselves in a scene: small planes on the rigid-body flight model, each
// steered by its autopilot from one waypoint of a loop to the next. They are scenery: nothing of
// the game's rules sees them.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Mesh.h"

namespace Corvane::Velomir::Platform {
class Camera;
class Engine;
class SceneObject;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::InputController {
class AeroplaneAiControlMod;
}

namespace Corvane::Velomir::Content {

// A small propeller plane of about 6 m span, nose along +z, in two colours.
Platform::MeshPtr SmallPlaneMesh(const glm::vec4& body, const glm::vec4& wing);

// Moves its autopilot's target round a loop of waypoints: the next one as soon as the aeroplane
// is within `reach` of the current one.
class WaypointLoop : public Platform::Component {
public:
    std::vector<glm::vec3> waypoints;
    float reach = 60.0f;
    Platform::Ref<InputController::AeroplaneAiControlMod> pilot;
    Platform::Ref<Platform::SceneObject> target;
    std::size_t next = 0;

protected:
    void start() override;
    void update() override;
};

struct DecorativeFlight {
    // The loop the planes fly, in the world; the first plane starts at the first point, heading
    // for the second.
    std::vector<glm::vec3> waypoints;
    int planes = 3;
    // Between neighbours in the formation they start in.
    float spacing = 18.0f;
    // Seeds the colours picked for the planes.
    unsigned seed = 1;
    bool drawn = true;
    // The bodies: light and draggy, they cruise at about the player's speed.
    float mass = 1.0f;
    float drag = 0.6f;
    float angularDrag = 0.2f;
    float initialSpeed = 45.0f;
};

// Builds the flight under a new root object "DecorativeFlight" and returns the root.
Platform::SceneObject& AddDecorativeFlight(Platform::Engine& engine, const DecorativeFlight& flight);

// A small plane 75 m in front of `camera` that follows the finger round the middle of the screen
// (a gesture controller); returns it. The menus' toy for an idle finger.
Platform::SceneObject& AddFingerPlane(Platform::Engine& engine, Platform::Camera& camera);

// A loop of `count` waypoints of `radius` beside a route: centred `side` metres to the right of the
// route's point at `along` (0..1 of its points), `height` above it, and moved further out until
// every waypoint is at least `clearance` from every route point.
std::vector<glm::vec3> CircuitBesideRoute(const std::vector<glm::vec3>& route, float along, float side,
                                          float height, float radius, float clearance, int count = 8);

// A loop of `count` waypoints on a circle of `radius` around `centre` at `height` above it.
std::vector<glm::vec3> CircuitAround(const glm::vec3& centre, float radius, float height, int count = 8);

} // namespace Corvane::Velomir::Content
