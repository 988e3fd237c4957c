#include "content/RouteDistance.h"

#include <algorithm>
#include <cmath>

#include "content/LevelKit.h"

namespace Corvane::Velomir::Content::Kit {

RouteDistance::RouteDistance(const std::vector<glm::vec3>& route, float margin, float cell)
    : m_cell(cell), m_margin(margin) {
    const Extent extent = RouteExtent(route);
    const glm::vec2 lo = extent.min, hi = extent.max;
    m_origin = lo - glm::vec2(margin);
    m_width = static_cast<int>(std::ceil((hi.x - lo.x + 2 * margin) / cell)) + 1;
    m_height = static_cast<int>(std::ceil((hi.y - lo.y + 2 * margin) / cell)) + 1;
    m_distance.assign(static_cast<std::size_t>(m_width * m_height), 1e30f);
    // Exact distances near the route (within `margin`), stamped sample by sample.
    const int reach = static_cast<int>(std::ceil(margin / cell));
    for (std::size_t i = 0; i < route.size(); i += 2) {
        const glm::vec2 p(route[i].x, route[i].z);
        const int cx = static_cast<int>((p.x - m_origin.x) / cell);
        const int cz = static_cast<int>((p.y - m_origin.y) / cell);
        for (int z = std::max(0, cz - reach); z <= std::min(m_height - 1, cz + reach); ++z)
            for (int x = std::max(0, cx - reach); x <= std::min(m_width - 1, cx + reach); ++x) {
                const glm::vec2 g = m_origin + glm::vec2(x, z) * cell;
                float& d = m_distance[static_cast<std::size_t>(z * m_width + x)];
                d = std::min(d, glm::length(g - p));
            }
    }
    for (float& d : m_distance)
        d = std::min(d, margin);
}

float RouteDistance::operator()(float x, float z) const {
    if (m_distance.empty())
        return 1e30f;
    const float fx = (x - m_origin.x) / m_cell, fz = (z - m_origin.y) / m_cell;
    if (fx < 0 || fz < 0 || fx >= static_cast<float>(m_width - 1) || fz >= static_cast<float>(m_height - 1))
        return m_margin;
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    const float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
    auto at = [&](int gx, int gz) { return m_distance[static_cast<std::size_t>(gz * m_width + gx)]; };
    const float top = at(ix, iz) + (at(ix + 1, iz) - at(ix, iz)) * tx;
    const float bottom = at(ix, iz + 1) + (at(ix + 1, iz + 1) - at(ix, iz + 1)) * tx;
    return top + (bottom - top) * tz;
}

} // namespace Corvane::Velomir::Content::Kit
