#pragma once
// Flight paths as animation clips: a smooth, banking route over a level's ground, sampled densely
// and played with smooth interpolation.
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
