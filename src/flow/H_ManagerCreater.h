#pragma once
// Sits in the first scene: after a quiet moment on the logo card it fades the view out and creates
// the game manager from its template, which then takes the player to the intro or the home screen.
#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace Corvane::Velomir {

class H_ManagerCreater : public Platform::Component {
public:
    // The game manager's template ("GameManager"); set with the scene.
    Platform::ObjectTemplate ManagerObj;

protected:
    void awake() override;

private:
    Platform::Task CreateManager();
};

} // namespace Corvane::Velomir
