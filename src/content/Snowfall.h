#pragma once
// Snow that falls wherever the camera is: the emitter is moved to the main camera every frame and
// its flakes live in world space, so they drift past as the aeroplane flies on.
#include "platform/core/Component.h"

namespace Corvane::Velomir::Content {

class Snowfall : public Platform::Component {
public:
    void lateUpdate() override;
};

} // namespace Corvane::Velomir::Content
