#pragma once
// The base of the widgets that take pointer input. A widget is interactable when its own flag is
// set and no canvas group above it says otherwise; it tints its target graphic by state (normal,
// highlighted under the pointer, pressed, disabled).
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/input/PointerEvents.h"

namespace Corvane::Velomir::Platform {

class Graphic;

struct ColorBlock {
    glm::vec4 normal{1.0f};
    glm::vec4 highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressed{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler {
public:
    bool interactable() const { return m_interactable; }
    void setInteractable(bool interactable);
    // The own flag and every canvas group above (up to one that ignores its parents).
    bool isInteractable() const;

    // The graphic tinted by state; the graphic on the same object when none is set.
    void setTargetGraphic(Graphic* graphic);
    Graphic* targetGraphic() const;
    ColorBlock colors;
    bool tintByState = true;

    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_pressed; }

    void onPointerEnter(PointerEventData& event) override;
    void onPointerExit(PointerEventData& event) override;
    void onPointerDown(PointerEventData& event) override;
    void onPointerUp(PointerEventData& event) override;

protected:
    void onEnable() override;
    void onDisable() override;
    void refreshTint();

private:
    Ref<Component> m_target;
    bool m_interactable = true;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace Corvane::Velomir::Platform
