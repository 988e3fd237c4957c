#pragma once
// Keeps its object at the main camera's position, after the camera has moved in the frame: sky
// dressing (a moon, a low sun, drifting fireflies) hung under it stays at the same place in view
// however far the aeroplane flies.
#include "platform/core/Component.h"

namespace Corvane::Velomir::Content {

class CameraFollower : public Platform::Component {
protected:
    void lateUpdate() override;
};

} // namespace Corvane::Velomir::Content
