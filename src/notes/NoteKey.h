#pragma once
// One sample of the flight path at a note time, recorded ahead of play so notes can be placed
// where the aeroplane will be.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Corvane::Velomir::Notes {

struct NoteKey {
    NoteKey(float noteTime, const glm::vec3& position, const glm::quat& rotation)
        : noteTime(noteTime), position(position), rotation(rotation) {}

    float noteTime = 0.0f;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace Corvane::Velomir::Notes
