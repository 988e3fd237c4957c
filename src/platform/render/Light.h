#pragma once
// A directional light: it shines along its object's forward (+z) axis. The first enabled one is
// the scene's key light.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {

class Light : public Component {
public:
    glm::vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;

    glm::vec3 direction() const;

protected:
    void onEnable() override;
    void onDisable() override;
};

} // namespace Corvane::Velomir::Platform
