/*
 * Clicks from a pointer and from code meet in click(), which checks before invoking listeners.
 */
#include "platform/ui/Button.h"

namespace Corvane::Velomir::Platform {

void Button::click() {
    if (isActiveAndEnabled() && isInteractable())
        onClick.invoke();
}

void Button::onPointerClick(PointerEventData&) {
    click();
}

} // namespace Corvane::Velomir::Platform
