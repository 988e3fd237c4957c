#pragma once
// Horizontal distance to a flight route on a coarse grid, so a ground can be shaped around the route
// (a valley under it, dunes beside it) without searching the route at every vertex.
#include <glm/glm.hpp>
#include <vector>

namespace Corvane::Velomir::Content::Kit {

class RouteDistance {
public:
    RouteDistance() = default;
    // Covers the route's extent plus `margin`, `cell` metres per sample.
    RouteDistance(const std::vector<glm::vec3>& route, float margin, float cell);
    // Metres to the nearest route sample (bilinear between grid points), at most the margin.
    float operator()(float x, float z) const;

private:
    glm::vec2 m_origin{0.0f};
    float m_cell = 1.0f;
    float m_margin = 1e30f;
    int m_width = 0, m_height = 0;
    std::vector<float> m_distance;
};

} // namespace Corvane::Velomir::Content::Kit
