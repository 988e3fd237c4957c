#pragma once
// A toggle: on or off, flipped by a click, showing its check-mark graphic while on. In a group,
// turning one toggle on turns the others off; unless the group allows all off, the last one on
// cannot be turned off (it stays on and reports on again, as a click on it would).
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace Corvane::Velomir::Platform {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
public:
    ~Toggle() override;

    bool isOn() const { return m_isOn; }
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }
    UiEvent<bool> onValueChanged;

    void setGroup(ToggleGroup* group);
    ToggleGroup* group() const;
    // Shown while on (through its cross-fade alpha).
    void setGraphic(Graphic* graphic);
    Graphic* graphic() const;

    void onPointerClick(PointerEventData& event) override;

protected:
    void onEnable() override;
    void onDestroy() override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic();
    bool m_isOn = true;
    Ref<Component> m_group;
    Ref<Component> m_graphic;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    bool anyTogglesOn() const;
    std::vector<Toggle*> activeToggles() const;
    std::vector<Toggle*> toggles() const;
    // Turns every other toggle of the group off.
    void notifyToggleOn(Toggle& toggle, bool notify = true);
    void setAllTogglesOff(bool notify = true);

protected:
    // A group that may not be all off starts with exactly one toggle on.
    void start() override;

private:
    friend class Toggle;
    void add(Toggle& t);
    void remove(Toggle& t);
    std::vector<Ref<Component>> m_toggles;
};

} // namespace Corvane::Velomir::Platform
