#pragma once
// The stick's value event: its listeners receive the stick's output (a 2-component vector) once
// per frame while it is held or springing back. Listeners remove themselves when they go.
#include <glm/glm.hpp>

#include "platform/ui/UiEvent.h"

namespace Corvane::Velomir::InputController {

class JoystickMoveEvent : public Platform::UiEvent<glm::vec2> {};

} // namespace Corvane::Velomir::InputController
