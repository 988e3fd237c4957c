#pragma once
// The stick-mode switch of the in-flight interface: a toggle with its label, and the stick
// controller it belongs to, found among its parents when it is created. What the toggle does is
// wired by the scene.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Text;
class Toggle;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::InputController {

class StickController;

class SwitchControlMode : public Platform::Component {
public:
    // Scene references.
    Platform::Ref<Platform::Toggle> m_toggle;
    Platform::Ref<Platform::Text> m_label;

    StickController* stickController() const { return m_stickController.get(); }

protected:
    void awake() override;

private:
    Platform::Ref<StickController> m_stickController;
};

} // namespace Corvane::Velomir::InputController
