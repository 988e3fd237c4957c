#pragma once
// Flight paths as animation clips: a smooth, banking route over a level's ground, sampled densely
// and played with smooth interpolation.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "content/Terrain.h"

namespace Corvane::Velomir::Platform {
class AnimationClip;
}

namespace Corvane::Velomir::Content {

struct FlightPathSpec {
    std::string name;
    float seconds = 150.0f;
    float speed = 55.0f;     // metres per second
    float clearance = 55.0f; // height above the ground the path keeps at least
    // Extra height over some places (high over open views, none where the ground is worth a close
    // look); empty: none.
    std::function<float(float x, float z)> extraClearance;
    float lookAhead = 400.0f; // metres of ground ahead the climb prepares for
    float maxClimb = 0.2f;    // rise per metre flown (0.2 is about 11 degrees)
    // Radians either side of the heading the climb also looks (0: straight ahead only). Steep
    // ground needs it: a turning route meets walls it was not heading for.
    float lookSpread = 0.0f;
    float turnScale = 1.0f; // how hard the route bends
    // When set, the turn rate (radians a second) at each second of the route instead of the
    // route's own sweeping curves, and metres of height over the clearance (a route shaped by a song).
    std::function<float(float t)> turnAt;
    std::function<float(float t)> liftAt;
    // When roam is above 0 the route turns back towards home once it strays further than that, so
    // it stays over the level's authored ground.
    glm::vec2 home{0.0f};
    float roam = 0.0f;
    glm::vec3 start{0.0f};
    float startHeading = 0.0f; // radians about y, 0 flies along +z
    unsigned seed = 1;
};

struct FlightPath {
    std::shared_ptr<Platform::AnimationClip> clip;
    // The sampled points (one per key), for laying scenery along the route.
    std::vector<glm::vec3> points;
};

FlightPath BuildFlightPath(const FlightPathSpec& spec, const TerrainShape& ground);

} // namespace Corvane::Velomir::Content
