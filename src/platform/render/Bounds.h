/*
 * Grows axis-aligned boxes from points or other boxes and carries them through matrices. A default
 * box is inverted, with min above max, so it counts as empty and the first point encapsulated
 * becomes both of its corners.
 */
#pragma once
// Axis-aligned boxes for culling and sorting.
#include <glm/glm.hpp>
#include <limits>

namespace Corvane::Velomir::Platform {

struct Bounds {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};

    static Bounds fromCenterExtents(const glm::vec3& center, const glm::vec3& extents) {
        return {center - extents, center + extents};
    }
    // The comparison is inclusive, so a flat box or a single point is still valid.
    bool valid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    void encapsulate(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void encapsulate(const Bounds& b) {
        // An empty box has the float limits as corners; added as points, they would stretch this
        // box over the whole range.
        if (b.valid()) {
            encapsulate(b.min);
            encapsulate(b.max);
        }
    }
    void expand(float amount) {
        min -= glm::vec3(amount);
        max += glm::vec3(amount);
    }
    bool contains(const glm::vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    // The box around this box after a transform (an affine matrix).
    Bounds transformed(const glm::mat4& m) const {
        if (!valid())
            return {};
        glm::vec3 c = glm::vec3(m * glm::vec4(center(), 1.0f));
        glm::vec3 e = extents();
        glm::mat3 a = glm::mat3(m);
        // Absolute values add up each axis's reach whatever its sign: extents (2, 1, 0) turned 90
        // degrees about z become (1, 2, 0).
        glm::vec3 ne{std::abs(a[0][0]) * e.x + std::abs(a[1][0]) * e.y + std::abs(a[2][0]) * e.z,
                     std::abs(a[0][1]) * e.x + std::abs(a[1][1]) * e.y + std::abs(a[2][1]) * e.z,
                     std::abs(a[0][2]) * e.x + std::abs(a[1][2]) * e.y + std::abs(a[2][2]) * e.z};
        return fromCenterExtents(c, ne);
    }
};

} // namespace Corvane::Velomir::Platform
