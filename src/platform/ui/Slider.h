#pragma once
// A slider: a value between a minimum and a maximum, shown by a fill rectangle that grows along the
// slider and a handle at the value's place. Pressing or dragging on the slider moves the value to
// the pointer while it is interactable.
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace Corvane::Velomir::Platform {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public DragHandler, public BeginDragHandler {
public:
    float minValue() const { return m_min; }
    float maxValue() const { return m_max; }
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return m_whole; }
    void setWholeNumbers(bool whole);
    SliderDirection direction = SliderDirection::LeftToRight;

    float value() const { return m_value; }
    // Clamped to the range (and rounded with whole numbers); listeners hear only real changes.
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    float normalizedValue() const;
    void setNormalizedValue(float v);
    UiEvent<float> onValueChanged;

    void setFillRect(RectTransform* rect);
    void setHandleRect(RectTransform* rect);
    RectTransform* fillRect() const;
    RectTransform* handleRect() const;

    void onPointerDown(PointerEventData& event) override;
    void onBeginDrag(PointerEventData& event) override;
    void onDrag(PointerEventData& event) override;

protected:
    void onEnable() override;

private:
    void set(float v, bool notify);
    void updateVisuals();
    void moveTo(const glm::vec2& screen);
    float m_min = 0.0f, m_max = 1.0f, m_value = 0.0f;
    bool m_whole = false;
    Ref<Component> m_fill, m_handle;
};

} // namespace Corvane::Velomir::Platform
