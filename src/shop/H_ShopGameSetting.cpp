/*
 * Brings the shop's shelf and level catalogue in line with the save at start, and writes the
 * aeroplane choice back when it changes.
 */
#include "shop/H_ShopGameSetting.h"

#include <string>

#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "shop/CurrentSelect.h"
#include "shop/H_FlightButton.h"
#include "shop/PlanePriceAnimationManager.h"

namespace Corvane::Velomir {

void H_ShopGameSetting::start() {
    GameManager* gm = GameManager::instance;
    if (!gm)
        return;
    choosenFlight = gm->GetSelectFlight();
    if (currentFlight)
        currentFlight->UpdateCurrent(choosenFlight);
    for (std::size_t i = 0; i < flights.size(); ++i) {
        H_FlightButton* plane = flights[i].get();
        // Only the value 1 under "flight0", "flight1" and so on counts as owned; other planes keep
        // their state and their price tag is not started.
        if (!plane || gm->Item["flight" + std::to_string(i)] != 1)
            continue;
        plane->isUnlocked = true;
        // Both flags are set before ShowStateMaterial is called, so it finds the restored state.
        plane->isChoosen = static_cast<int>(i) == choosenFlight;
        plane->ShowStateMaterial();
        if (i < arrPlanePriceAnimationManagers.size() && arrPlanePriceAnimationManagers[i])
            arrPlanePriceAnimationManagers[i]->PlayPriceAnimation();
    }
    if (H_LevelManager* catalogue = H_LevelManager::instance)
        catalogue->RestoreUnlocks(gm->Item);
}

void H_ShopGameSetting::ChoseAFlight(int index) {
    choosenFlight = index;
    if (currentFlight)
        currentFlight->UpdateCurrent(index);
    // Without a game manager the choice still holds in this component but is not saved.
    if (GameManager* gm = GameManager::instance)
        gm->SaveSelectFlight(index);
}

} // namespace Corvane::Velomir
