/*
 * Answers the "Activate" message by asking the engine to quit.
 */
#include "flow/ExitButton.h"

#include "platform/core/Engine.h"

namespace Corvane::Velomir {

ExitButton::ExitButton() {
    onMessage("Activate", &ExitButton::Activate);
}

void ExitButton::Activate() {
    engine().requestQuit();
}

} // namespace Corvane::Velomir
