#pragma once
// Plays a numbered series of clips one after another: "donghua1" for animationTime[0] seconds,
// then "donghua2" for animationTime[1] seconds, and so on.
#include <vector>

#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {
class Animation;
}

namespace Corvane::Velomir {

class H_AnimationManager : public Platform::Component {
public:
    std::vector<float> animationTime;
    Platform::Ref<Platform::Animation> m_animation;

protected:
    void start() override;

private:
    Platform::Task PlayInTurn();
};

} // namespace Corvane::Velomir
