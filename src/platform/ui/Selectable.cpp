/*
 * Tracks hover and press from pointer events and turns them, with the interactable state, into a
 * tint on the target graphic. Handlers and setters first change their own field and then call
 * refreshTint(), which picks the colour afresh from the whole state.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Corvane::Velomir::Platform {

void Selectable::setInteractable(bool interactable) {
    m_interactable = interactable;
    if (!interactable)
        m_pressed = false;
    refreshTint();
}

bool Selectable::isInteractable() const {
    if (!m_interactable)
        return false;
    // Starts at the widget's own object. A group's interactable flag is tested before
    // ignoreParentGroups ends the climb, so such a group can still block; disabled groups are
    // passed over.
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        if (CanvasGroup* g = o->getComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) {
            if (!g->interactable)
                return false;
            if (g->ignoreParentGroups)
                break;
        }
    }
    return true;
}

void Selectable::setTargetGraphic(Graphic* graphic) {
    m_target = Ref<Component>(graphic);
    refreshTint();
}

Graphic* Selectable::targetGraphic() const {
    if (auto* g = static_cast<Graphic*>(m_target.get()))
        return g;
    return object().getComponent<Graphic>();
}

void Selectable::refreshTint() {
    if (!tintByState)
        return;
    Graphic* g = targetGraphic();
    if (!g)
        return;
    // The order is the priority: disabled beats pressed and pressed beats hovered, so a held
    // widget keeps the pressed colour after the pointer leaves.
    const glm::vec4& c = !isInteractable() ? colors.disabled
                         : m_pressed       ? colors.pressed
                         : m_hovered       ? colors.highlighted
                                           : colors.normal;
    g->setTint(c);
}

void Selectable::onPointerEnter(PointerEventData&) {
    m_hovered = true;
    refreshTint();
}

void Selectable::onPointerExit(PointerEventData&) {
    m_hovered = false;
    refreshTint();
}

void Selectable::onPointerDown(PointerEventData&) {
    if (!isInteractable())
        return;
    m_pressed = true;
    refreshTint();
}

void Selectable::onPointerUp(PointerEventData&) {
    m_pressed = false;
    refreshTint();
}

void Selectable::onEnable() {
    refreshTint();
}

void Selectable::onDisable() {
    // Otherwise a widget disabled under the pointer could come back highlighted or pressed.
    m_hovered = m_pressed = false;
    refreshTint();
}

} // namespace Corvane::Velomir::Platform
