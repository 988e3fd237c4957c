#pragma once
// On the flight rig: shows the model of the aeroplane the player chose in the shop. The game
// manager sends "ChangeFlight" with the aeroplane's index when a level is set up.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

class H_ChangeFlight : public Platform::Component {
public:
    H_ChangeFlight();

    // One model per aeroplane.
    std::vector<Platform::Ref<Platform::SceneObject>> flights;

    void ChangeFlight(int chosenIndex);
};

} // namespace Corvane::Velomir
