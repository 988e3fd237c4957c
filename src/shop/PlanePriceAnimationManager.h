#pragma once
// A price tag's animation: frozen where it stands until the aeroplane is owned, then it runs.
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class Animator;
}

namespace Corvane::Velomir {

class PlanePriceAnimationManager : public Platform::Component {
public:
    Platform::Ref<Platform::Animator> anim;

    void PlayPriceAnimation();

protected:
    void awake() override;
};

} // namespace Corvane::Velomir
