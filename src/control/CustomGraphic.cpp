#include "control/CustomGraphic.h"

namespace Corvane::Velomir::InputController {

// Defined here so that the drawing's type information lives in one object file.
CustomGraphic::~CustomGraphic() = default;

} // namespace Corvane::Velomir::InputController
