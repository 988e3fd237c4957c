#pragma once
// A bench for tuning stick control: the object sits at the point of a circle in front of the
// camera that the stick points to (position control), smoothed with a follow speed; on-screen
// buttons change that speed and the stick's size in steps of 10 and two readouts show them.
// The control manager does not use it; a scene attaches it together with its buttons.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {
class Camera;
class RectTransform;
class Text;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::InputController {

class Joystick;

class RelativeController : public Platform::Component {
public:
    // The smoothing time is distance / speed, so the speed stays positive: the minus button stops
    // at this speed.
    static constexpr float k_minSpeed = 10.0f;
    static constexpr float k_step = 10.0f;

    Platform::Ref<InputController::Joystick> Joystick;
    glm::vec3 velocity{0.0f};
    float m_DistanceFromCamera = 75.0f;
    float m_radius = 0.0f;
    Platform::Ref<Platform::Camera> m_realCamera;
    float m_speed = 20.0f;
    Platform::Ref<Platform::Text> m_speedText;
    Platform::Ref<Platform::Text> m_stickSizeText;
    Platform::Ref<Platform::RectTransform> m_stickBg;
    Platform::Ref<Platform::RectTransform> m_sitckGraphic;

    // The stick's value handler: moves toward the circle's point the stick points to.
    void OnValueChange(glm::vec2 axis);
    void PlusSpeed();
    void MinusSpeed();
    void PlusSize();
    void MinusSize();

    // The readouts' texts: "当前速度:40", "当前大小:490*490".
    static std::string SpeedText(float speed);
    static std::string SizeText(glm::vec2 size);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void SetSpeed(float speed);
    void SetSize(glm::vec2 size);
    int m_listener = 0;
    bool m_listening = false;
};

} // namespace Corvane::Velomir::InputController
