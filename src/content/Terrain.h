#pragma once
// The ground of a level: a height function per theme, shared by the terrain mesh, the props and the
// flight path (which keeps its clearance above it).
#include <functional>
#include <glm/glm.hpp>

namespace Corvane::Velomir::Content {

struct TerrainShape {
    // Ground height at (x, z), metres.
    std::function<float(float x, float z)> height;
    // Water level; the ground below it reads as river or lake.
    float waterLevel = -1e9f;
};

// Rolling meadow hills with a winding river valley.
TerrainShape MeadowHills(unsigned seed);

} // namespace Corvane::Velomir::Content
