/*
 * Flips an on/off state on a click and keeps the toggles of a group exclusive. State changes pass
 * through Toggle::set(), which has the group turn the others off before it updates the graphic and
 * reports, so the others report off first. Toggle and group refer to each other, and setGroup()
 * and onDestroy() keep the two sides in step.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/Graphic.h"

namespace Corvane::Velomir::Platform {

Toggle::~Toggle() = default;

void Toggle::setGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group())
        old->remove(*this);
    m_group = Ref<Component>(g);
    if (g) {
        g->add(*this);
        // Joining a group while on: this one stays on and the others turn off.
        if (m_isOn && g->isActiveAndEnabled() && isActiveAndEnabled())
            g->notifyToggleOn(*this);
    }
}

ToggleGroup* Toggle::group() const {
    return static_cast<ToggleGroup*>(m_group.get());
}

void Toggle::setGraphic(Graphic* g) {
    m_graphic = Ref<Component>(g);
    showGraphic();
}

Graphic* Toggle::graphic() const {
    return static_cast<Graphic*>(m_graphic.get());
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic())
        g->setCrossFadeAlpha(m_isOn ? 1.0f : 0.0f);
}

void Toggle::set(bool on, bool notify) {
    if (m_isOn == on)
        return;
    m_isOn = on;
    ToggleGroup* g = group();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // When turning off, m_isOn is already false here, so this toggle does not count in
        // anyTogglesOn(). If no other is on and the group forbids that, it goes back on and
        // reports true below.
        if (m_isOn || (!g->anyTogglesOn() && !g->allowSwitchOff)) {
            m_isOn = true;
            g->notifyToggleOn(*this, notify);
        }
    }
    showGraphic();
    if (notify)
        onValueChanged.invoke(m_isOn);
}

void Toggle::onPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !isInteractable())
        return;
    setIsOn(!m_isOn);
}

void Toggle::onEnable() {
    Selectable::onEnable();
    showGraphic();
}

void Toggle::onDestroy() {
    if (ToggleGroup* g = group())
        g->remove(*this);
}

// ---- ToggleGroup

void ToggleGroup::add(Toggle& t) {
    for (auto& r : m_toggles)
        if (r.get() == &t)
            return;
    m_toggles.emplace_back(&t);
}

void ToggleGroup::remove(Toggle& t) {
    // Also drops references that have become empty.
    std::erase_if(m_toggles, [&](const Ref<Component>& r) { return !r || r.get() == &t; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& r : m_toggles)
        if (auto* t = static_cast<Toggle*>(r.get()))
            out.push_back(t);
    return out;
}

bool ToggleGroup::anyTogglesOn() const {
    for (const auto& r : m_toggles)
        if (auto* t = static_cast<Toggle*>(r.get()); t && t->isOn())
            return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (const auto& r : m_toggles)
        if (auto* t = static_cast<Toggle*>(r.get()); t && t->isOn())
            out.push_back(t);
    return out;
}

void ToggleGroup::notifyToggleOn(Toggle& toggle, bool notify) {
    // The given toggle must already be on, or the last one turned off here would switch itself
    // back on in set(). toggles() returns a separate list, so listeners may join or leave the
    // group during the loop.
    for (Toggle* t : toggles())
        if (t != &toggle)
            t->set(false, notify);
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    bool allow = allowSwitchOff;
    // Without this the last toggle turned off would switch itself back on in Toggle::set().
    allowSwitchOff = true;
    for (Toggle* t : toggles())
        t->set(false, notify);
    allowSwitchOff = allow;
}

void ToggleGroup::start() {
    if (allowSwitchOff)
        return;
    // The first toggle in joining order wins: it alone stays on when several are, and it is turned
    // on when none is.
    auto on = activeToggles();
    if (on.size() > 1) {
        for (std::size_t i = 1; i < on.size(); ++i)
            on[i]->set(false, true);
    } else if (on.empty()) {
        auto all = toggles();
        if (!all.empty())
            all.front()->set(true, true);
    }
}

} // namespace Corvane::Velomir::Platform
