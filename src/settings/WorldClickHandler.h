#pragma once
// The component on the main camera that turns taps into clicks on the 3D menu controls. Windows over
// the scene (the settings panel, the prompt window) raise `interceptRaycast` while they are up so
// that a tap meant for them never also reaches a control behind them.
#include "platform/core/Component.h"

namespace Corvane::Velomir::Settings {

class WorldClickHandler : public Platform::Component {
public:
    bool interceptRaycast = false;
};

} // namespace Corvane::Velomir::Settings
