#pragma once
// Pulses a material's transparency: every physics step the alpha of one colour property follows a
// curve over the clock, the colour itself unchanged.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace Corvane::Velomir::Notes {

// A curve of (time, value) keys, straight between them; past the last key it starts over.
struct FadeCurve {
    std::vector<glm::vec2> keys;
    float Evaluate(float time) const;
};

class PathFadeOutIn : public Platform::Component {
public:
    FadeCurve anim{{{0.0f, 1.0f}, {1.0f, 0.2f}, {2.0f, 1.0f}}};
    std::string property = "_Color";
    Platform::MaterialPtr m_Material;

    void Step();

protected:
    void awake() override;
    void start() override;
};

} // namespace Corvane::Velomir::Notes
