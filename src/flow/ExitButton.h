#pragma once
// A button that quits the game.
#include "platform/core/Component.h"

namespace Corvane::Velomir {

class ExitButton : public Platform::Component {
public:
    ExitButton();

    void Activate();
};

} // namespace Corvane::Velomir
