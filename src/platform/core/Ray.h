#pragma once
// A half-line in world space. Cameras make them from screen points, physics casts them, and the event
// system picks 3D objects with them, so the type lives below all three.
#include <glm/glm.hpp>

namespace Corvane::Velomir::Platform {

struct Ray {
    glm::vec3 origin{0.0f};
    // Unit length by convention; the physics ray cast normalises it anyway.
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    glm::vec3 point(float distance) const { return origin + direction * distance; }
    glm::vec3 getPoint(float distance) const { return point(distance); }
};

} // namespace Corvane::Velomir::Platform
