#pragma once
// A button: a click on it (press and release on the same object) calls its listeners while it is
// active and interactable.
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace Corvane::Velomir::Platform {

class Button : public Selectable, public PointerClickHandler {
public:
    UiEvent<> onClick;
    // Clicks it as a pointer would (ignored while inactive or not interactable).
    void click();
    void onPointerClick(PointerEventData& event) override;
};

} // namespace Corvane::Velomir::Platform
