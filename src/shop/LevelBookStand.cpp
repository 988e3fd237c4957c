/*
 * Shows the current level's number counted from 1, so index 0 reads as 1, and on "Confirm" starts
 * that level with the selected aeroplane. The index is read again on "Confirm", so a change after
 * start affects the level launched but not the caption.
 */
#include "shop/LevelBookStand.h"

#include <string>

#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "platform/core/Log.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir {

using namespace Platform;

LevelBookStand::LevelBookStand() {
    onMessage("Confirm", &LevelBookStand::Confirm);
}

void LevelBookStand::start() {
    if (caption)
        LocalizedText::attach(*caption, "shopLevel", {std::to_string(H_LevelManager::currentLevelIndex + 1)});
}

void LevelBookStand::Confirm() {
    H_LevelManager* catalogue = H_LevelManager::instance;
    GameManager* gm = GameManager::instance;
    if (!catalogue || !gm) {
        Log::error("No level catalogue: the shop cannot start a level");
        return;
    }
    catalogue->StartLevel(H_LevelManager::currentLevelIndex, gm->GetSelectFlight(), 0, nullptr);
}

} // namespace Corvane::Velomir
