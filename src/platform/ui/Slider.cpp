/*
 * Keeps a value within a range and shows it through the anchors of the fill and handle rectangles.
 * Pointer input goes through moveTo(), which turns a screen point into a fraction of the track,
 * and on to setNormalizedValue() and set(), where the value is clamped, shown and reported. Only
 * anchors are written here, so the rectangles take their new shape at their next layout.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

void Slider::setMinValue(float v) {
    m_min = v;
    set(m_value, true);
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    m_max = v;
    set(m_value, true);
    // set() returns early when the value still fits, yet its place has moved: 5 in a range of 0 to
    // 10 sits at 0.5, but at 0.25 once the maximum is 20.
    updateVisuals();
}

void Slider::setWholeNumbers(bool whole) {
    m_whole = whole;
    set(m_value, true);
    updateVisuals();
}

void Slider::set(float v, bool notify) {
    // The two bounds may be in descending order, while std::clamp needs lo <= hi.
    float lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    v = std::clamp(v, lo, hi);
    if (m_whole)
        v = std::round(v);
    if (v == m_value)
        return;
    m_value = v;
    updateVisuals();
    if (notify)
        onValueChanged.invoke(m_value);
}

float Slider::normalizedValue() const {
    if (std::abs(m_max - m_min) < 1e-12f)
        return 0.0f;
    return std::clamp((m_value - m_min) / (m_max - m_min), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float v) {
    setValue(m_min + (m_max - m_min) * std::clamp(v, 0.0f, 1.0f));
}

void Slider::setFillRect(RectTransform* rect) {
    m_fill = Ref<Component>(rect);
    updateVisuals();
}

void Slider::setHandleRect(RectTransform* rect) {
    m_handle = Ref<Component>(rect);
    updateVisuals();
}

RectTransform* Slider::fillRect() const {
    return static_cast<RectTransform*>(m_fill.get());
}
RectTransform* Slider::handleRect() const {
    return static_cast<RectTransform*>(m_handle.get());
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    if (RectTransform* fill = fillRect()) {
        glm::vec2 lo{0.0f}, hi{1.0f};
        // At t = 0.3 the fill spans 0 to 0.3 of the axis, or 0.7 to 1 when reversed, and the whole
        // of the other axis.
        if (reversed)
            lo[axis] = 1.0f - t;
        else
            hi[axis] = t;
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect()) {
        glm::vec2 lo{0.0f}, hi{1.0f};
        lo[axis] = hi[axis] = reversed ? 1.0f - t : t;
        handle->anchorMin = lo;
        handle->anchorMax = hi;
    }
}

void Slider::moveTo(const glm::vec2& screen) {
    // The track is the fill's parent when there is one, else the slider itself.
    RectTransform* track = nullptr;
    // The fill itself would not do as the track, since its size follows the value.
    if (RectTransform* fill = fillRect(); fill && fill->object().parent())
        track = fill->object().parent()->getComponent<RectTransform>();
    if (!track)
        track = object().getComponent<RectTransform>();
    if (!track)
        return;
    glm::vec2 local;
    if (!track->screenPointToLocal(screen, local))
        return;
    const Rect& r = track->rect();
    int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    if (r.size[axis] <= 0.0f)
        return;
    // On a track that starts at -100 and is 200 long, a local 50 gives 0.75, which the reversed
    // directions turn into 0.25. Past either end the result stays at 0 or 1.
    float t = std::clamp((local[axis] - r.min[axis]) / r.size[axis], 0.0f, 1.0f);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        t = 1.0f - t;
    setNormalizedValue(t);
}

void Slider::onPointerDown(PointerEventData& event) {
    // The base handler runs first, so the pressed state is set before listeners hear of a new
    // value.
    Selectable::onPointerDown(event);
    if (isActiveAndEnabled() && isInteractable())
        moveTo(event.position);
}

void Slider::onBeginDrag(PointerEventData& event) {
    if (isActiveAndEnabled() && isInteractable())
        moveTo(event.position);
}

void Slider::onDrag(PointerEventData& event) {
    if (isActiveAndEnabled() && isInteractable())
        moveTo(event.position);
}

void Slider::onEnable() {
    Selectable::onEnable();
    updateVisuals();
}

} // namespace Corvane::Velomir::Platform
