/*
 * Moves the object by one smoothed step for each value the stick raises, and turns button messages
 * into new speeds and stick sizes. start works out the circle's radius and raises a too low speed
 * before later steps divide by it. The buttons go through SetSpeed and SetSize, which keep the
 * readouts in line with the values. The current stick size has no field of its own: it is read
 * back from the background's rectangle.
 */
#include "control/RelativeController.h"

#include <array>
#include <charconv>
#include <cmath>

#include "control/Joystick.h"
#include "control/SmoothDamp.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir::InputController {

namespace {
std::string FloatText(float value) {
    std::array<char, 32> buffer{};
    // to_chars gives the shortest text that reads back as the same float, whatever the locale:
    // 40.0f becomes "40" and 22.5f "22.5". It writes no terminating zero, so the string is built
    // from the end pointer.
    auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), written.ptr);
}
} // namespace

std::string RelativeController::SpeedText(float speed) {
    return "当前速度:" + FloatText(speed);
}

std::string RelativeController::SizeText(glm::vec2 size) {
    return "当前大小:" + FloatText(size.x) + "*" + FloatText(size.y);
}

void RelativeController::awake() {
    // The bench's buttons call these by name.
    onMessage("PlusSpeed", &RelativeController::PlusSpeed);
    onMessage("MinusSpeed", &RelativeController::MinusSpeed);
    onMessage("PlusSize", &RelativeController::PlusSize);
    onMessage("MinusSize", &RelativeController::MinusSize);
}

void RelativeController::start() {
    if (InputController::Joystick* stick = Joystick.get()) {
        // The handler captures this, so onDestroy has to take it off a stick that may outlive the
        // component; m_listening records that m_listener holds a real id.
        m_listener = stick->OnValueChange.addListener([this](glm::vec2 axis) { OnValueChange(axis); });
        m_listening = true;
    }
    const float fieldOfView = m_realCamera ? m_realCamera->fieldOfView : 60.0f;
    // Half the field of view spans the radius at that distance: 75 and 60 degrees give 75 *
    // tan(30°), about 43.3.
    m_radius = m_DistanceFromCamera * std::tan(glm::radians(fieldOfView) * 0.5f);
    // An authored speed at or below 0 would make the smoothing time undefined.
    if (!(m_speed >= k_minSpeed))
        m_speed = k_minSpeed;
    SetSize(glm::vec2(480.0f));
}

void RelativeController::onDestroy() {
    if (m_listening)
        if (InputController::Joystick* stick = Joystick.get())
            stick->OnValueChange.removeListener(m_listener);
}

// Takes one step per call and scales it by the frame's deltaTime, so it expects one value per
// frame. velocity has to survive between calls, because SmoothDamp reads and updates it.
void RelativeController::OnValueChange(glm::vec2 axis) {
    const glm::vec2 target = axis * m_radius;
    const glm::vec3 local = transform().localPosition();
    // Only x and y count toward the distance, though the step also eases z to 0. A target 40 away
    // at speed 20 gives a smoothing time of 2 seconds; at distance 0 SmoothDamp raises the time to
    // its own small minimum.
    const float distance = glm::distance(glm::vec2(local.x, local.y), target);
    transform().setLocalPosition(
        SmoothDamp(local, glm::vec3(target, 0.0f), velocity, distance / m_speed, engine().time().deltaTime));
}

void RelativeController::SetSpeed(float speed) {
    m_speed = speed;
    if (Platform::Text* text = m_speedText.get())
        text->setText(SpeedText(m_speed));
}

void RelativeController::PlusSpeed() {
    SetSpeed(m_speed + k_step);
}

void RelativeController::MinusSpeed() {
    // From 15 the step would give 5, so the speed becomes 10.
    SetSpeed(std::max(k_minSpeed, m_speed - k_step));
}

void RelativeController::SetSize(glm::vec2 size) {
    if (Platform::RectTransform* background = m_stickBg.get())
        background->sizeDelta = size;
    // The knob keeps half the background's size, so 490 gives a knob of 245.
    if (Platform::RectTransform* knob = m_sitckGraphic.get())
        knob->sizeDelta = size * 0.5f;
    if (Platform::Text* text = m_stickSizeText.get())
        text->setText(SizeText(size));
}

void RelativeController::PlusSize() {
    if (Platform::RectTransform* background = m_stickBg.get())
        SetSize(background->sizeDelta + glm::vec2(k_step));
}

void RelativeController::MinusSize() {
    // A stick shrunk to nothing could no longer be touched.
    if (Platform::RectTransform* background = m_stickBg.get())
        SetSize(glm::max(background->sizeDelta - glm::vec2(k_step), glm::vec2(k_step)));
}

} // namespace Corvane::Velomir::InputController
