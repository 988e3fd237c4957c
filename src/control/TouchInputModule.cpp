#include "control/TouchInputModule.h"

#include "platform/core/Engine.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"

namespace Corvane::Velomir::InputController {

Platform::EventSystem* TouchInputModule::instance() {
    if (!Platform::Engine::exists())
        return nullptr;
    return Platform::Engine::current().subsystem<Platform::EventSystem>();
}

Platform::PointerEventData* TouchInputModule::GetPointerEventData(int pointerId) {
    Platform::EventSystem* events = instance();
    return events ? &events->pointerEventData(pointerId) : nullptr;
}

Platform::PointerEventData* TouchInputModule::GetTouchEventData(const Platform::Touch& touch) {
    return GetPointerEventData(touch.fingerId);
}

bool TouchInputModule::ClaimTouch(const Platform::Touch& touch, Platform::Component& target) {
    Platform::EventSystem* events = instance();
    if (!events)
        return false;
    // Through the event system rather than by writing the drag target: a claim also survives the
    // press being processed again for a touch the event system saw late.
    events->claimPointer(touch.fingerId, target);
    return true;
}

} // namespace Corvane::Velomir::InputController
