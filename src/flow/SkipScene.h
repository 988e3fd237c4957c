#pragma once
// The skip button of the intro and the home screen: its text blinks, and a double tap (two taps
// within half a second of game time) skips to the next screen.
#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Text;
}

namespace Corvane::Velomir {

class SkipScene : public Platform::Component {
public:
    SkipScene();

    Platform::Ref<Platform::Text> m_skipText;
    Platform::Tween m_loopTweener;
    // Game time of the last tap that did not skip.
    float m_clickTime = 0.0f;

    // The button's click action.
    void Skip();

protected:
    void start() override;
    void onDestroy() override;
};

} // namespace Corvane::Velomir
