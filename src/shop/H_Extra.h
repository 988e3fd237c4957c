#pragma once
// Keeps an object with the plane: every frame it takes the world position and rotation of
// PlaneTransform (a marker or effect that must ride along without being the plane's child).
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

class H_Extra : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> PlaneTransform;

protected:
    void update() override;
};

} // namespace Corvane::Velomir
