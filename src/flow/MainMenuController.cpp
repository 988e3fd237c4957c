/*
 * Answers the message "ShowStartButton" by setting the trigger "play" on the start button's
 * animator; without a button or an animator it logs a warning and changes nothing.
 */
#include "flow/MainMenuController.h"

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir {

using namespace Platform;

MainMenuController::MainMenuController() {
    onMessage("ShowStartButton", &MainMenuController::ShowStartButton);
}

void MainMenuController::ShowStartButton() {
    auto* animator = startButton ? startButton->getComponent<Animator>() : nullptr;
    if (!animator) {
        Log::warning("The start button has no animator to show it");
        return;
    }
    animator->setTrigger("play");
}

} // namespace Corvane::Velomir
