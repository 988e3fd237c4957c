/*
 * Finds the stick controller above the switch once, in awake, and keeps it for stickController().
 */
#include "control/SwitchControlMode.h"

#include "control/StickController.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::InputController {

void SwitchControlMode::awake() {
    m_stickController = object().getComponentInParent<StickController>();
}

} // namespace Corvane::Velomir::InputController
