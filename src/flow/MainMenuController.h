#pragma once
// The home screen's intro animation calls ShowStartButton when the start button may appear.
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

class MainMenuController : public Platform::Component {
public:
    MainMenuController();

    // Carries an animator with the trigger "play".
    Platform::Ref<Platform::SceneObject> startButton;

    void ShowStartButton();
};

} // namespace Corvane::Velomir
