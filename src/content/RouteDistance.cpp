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
    // Squared distances first: the square root of the smallest is the smallest of the roots, so
    // one root per grid point at the end gives exactly the same figures.
    m_distance.assign(static_cast<std::size_t>(m_width * m_height), 1e30f);
    // Exact distances near the route (within `margin`), stamped sample by sample. Points further
    // than the margin (with some slack for rounding) end as the margin whatever they get, so each
    // row only visits the span inside the sample's circle.
    const int reach = static_cast<int>(std::ceil(margin / cell));
    const float beyond = margin * margin * 1.001f;
    for (std::size_t i = 0; i < route.size(); i += 2) {
        const glm::vec2 p(route[i].x, route[i].z);
        const int cx = static_cast<int>((p.x - m_origin.x) / cell);
        const int cz = static_cast<int>((p.y - m_origin.y) / cell);
        const int x0 = std::max(0, cx - reach), x1 = std::min(m_width - 1, cx + reach);
        for (int z = std::max(0, cz - reach); z <= std::min(m_height - 1, cz + reach); ++z) {
            const float gz = m_origin.y + static_cast<float>(z) * cell;
            const float dz = gz - p.y;
            const float rowLeft = beyond - dz * dz;
            if (rowLeft < 0.0f)
                continue;
            // The row's span inside the circle, widened by a cell against rounding.
            const float half = std::sqrt(rowLeft) / cell + 1.0f;
            const float centre = (p.x - m_origin.x) / cell;
            const int from = std::max(x0, static_cast<int>(std::floor(centre - half)));
            const int to = std::min(x1, static_cast<int>(std::ceil(centre + half)));
            float* row = &m_distance[static_cast<std::size_t>(z * m_width)];
            for (int x = from; x <= to; ++x) {
                const float dx = (m_origin.x + static_cast<float>(x) * cell) - p.x;
                row[x] = std::min(row[x], dx * dx + dz * dz);
            }
        }
    }
    for (float& d : m_distance)
        d = d >= 1e30f ? margin : std::min(std::sqrt(d), margin);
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
