#pragma once
// Lookups into the event system's pointer data, for components that take over a touch the event
// system did not route to them: the stick jumps under a finger that landed beside it and claims
// that finger, so that its following drag events come to the stick.
//
// The module is the engine's event system of the running engine; the lookups give nothing when
// the engine has none.
#include "platform/core/Component.h"
#include "platform/input/PointerEvents.h"

namespace Corvane::Velomir::Platform {
class EventSystem;
struct Touch;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::InputController {

class TouchInputModule {
public:
    // The running engine's event system, or null.
    static Platform::EventSystem* instance();

    // The pointer data of a pointer id (created if needed); null without an event system.
    static Platform::PointerEventData* GetPointerEventData(int pointerId);
    // The pointer data of a touch.
    static Platform::PointerEventData* GetTouchEventData(const Platform::Touch& touch);
    // Makes `target` the receiver of this touch's drag events until the finger lifts.
    static bool ClaimTouch(const Platform::Touch& touch, Platform::Component& target);
};

} // namespace Corvane::Velomir::InputController
