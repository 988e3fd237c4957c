#pragma once
// The shop's current choices: the aeroplane, the level on the book's open page and the song of the
// music browser. At shop start it restores from the save what the player owns: the aeroplanes on
// the shelf and the levels of the catalogue.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

class CurrentSelect;
class H_FlightButton;
class PlanePriceAnimationManager;

class H_ShopGameSetting : public Platform::Component {
public:
    int choosenFlight = 0;
    int choosenLevel = 0;
    int choosenEffect = 0;
    // The shelf's aeroplanes and their price tags' animations, in aeroplane order.
    std::vector<Platform::Ref<H_FlightButton>> flights;
    std::vector<Platform::Ref<PlanePriceAnimationManager>> arrPlanePriceAnimationManagers;
    Platform::Ref<CurrentSelect> currentFlight; // may be empty

    // Records the aeroplane, shows it and saves it as the selected one.
    void ChoseAFlight(int index);
    void ChoseALevel(int index) { choosenLevel = index; }
    void ChoseAEffect(int index) { choosenEffect = index; }

protected:
    void start() override;
};

} // namespace Corvane::Velomir
