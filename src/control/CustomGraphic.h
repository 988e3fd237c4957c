#pragma once
// An optional drawing of the stick's deflection, found on the stick's knob. When the knob carries
// one, the stick hands it the raw deflection instead of moving the knob itself.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace Corvane::Velomir::InputController {

class CustomGraphic : public Platform::Component {
public:
    ~CustomGraphic() override;

    // The raw deflection, inside the unit disc.
    virtual void SetAxis(glm::vec2 axis) = 0;
    // The drawing's length at full deflection (half the stick's width).
    virtual void SetMaxOffset(float maxOffset) = 0;
    virtual void OnBeginTouch() = 0;
    virtual void OnEndTouch() = 0;
    virtual void ResetGraphic() = 0;
};

} // namespace Corvane::Velomir::InputController
