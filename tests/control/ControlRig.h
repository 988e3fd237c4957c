#pragma once
// The flight rig's control part as the scene builds it, on a headless engine with the real input
// and event systems and the UI: "Vehicles" with the control manager and both controllers, the player object
// under it, and the stick on a full-screen canvas (1280 x 720 pixels, stick 200 pixels wide).
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "control/ControlManager.h"
#include "control/GyroController.h"
#include "control/Joystick.h"
#include "control/StickController.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::InputController::Testing {

inline constexpr glm::vec2 kScreen{1280.0f, 720.0f};
inline constexpr float kStickSize = 200.0f;
// 1/60 s as the engine's float frame time.
inline const float kFrame = static_cast<float>(1.0 / 60.0);

class ControlRig : public Velomir::Testing::EngineTest {
protected:
    // The UI lays the canvas out and reports the UI under a finger, as in the game.
    Platform::StandardSubsystems systems = addSubsystems({.input = true, .events = true, .ui = true});
    Platform::InputSystem& input = *systems.input;
    Platform::EventSystem& events = *systems.events;
    Platform::UiSystem& ui = *systems.ui;

    Platform::SceneObject* vehicles = nullptr;
    Platform::SceneObject* canvas = nullptr;
    Platform::SceneObject* player = nullptr;
    ControlManager* manager = nullptr;
    GyroController* gyro = nullptr;
    StickController* stick = nullptr;
    Joystick* joystick = nullptr;
    Platform::RectTransform* knob = nullptr;

    // Values the stick raised, with the frame they came in.
    struct Value {
        std::int64_t frame;
        glm::vec2 value;
    };
    std::vector<Value> values;

    // Builds the rig; `configure` runs on the stick before it wakes (mode, root, knob drawing).
    template <class F> void BuildRig(F&& configure) {
        input.setScreenSize(glm::ivec2(kScreen));
        Platform::Engine::ConstructionScope scope(engine);
        vehicles = &engine.createObject("Vehicles");
        manager = &vehicles->addComponent<ControlManager>();
        gyro = &vehicles->addComponent<GyroController>();
        stick = &vehicles->addComponent<StickController>();
        player = &engine.createObject("FlyerPlayership", &vehicles->transform());

        canvas = &engine.createObject("Canvas");
        canvas->addComponent<Platform::Canvas>();
        canvas->addComponent<Platform::RectTransform>().setSize(kScreen);
        joystick = &MakeStick(kStickSize, configure);
        knob = joystick->mJoystickGraphic.get();
        joystick->OnValueChange.addListener([this](glm::vec2 v) {
            values.push_back({engine.time().frameCount, v});
        });

        manager->stickController = stick;
        manager->gyroController = gyro;
        manager->m_target = player;
        stick->m_joystick = joystick;
    }

    // A stick of this width with an 80-pixel knob on the canvas; `configure` runs before it wakes.
    template <class F> Joystick& MakeStick(float size, F&& configure) {
        Platform::Engine::ConstructionScope scope(engine);
        Platform::SceneObject& stickObject = engine.createObject("Joystick", &canvas->transform());
        stickObject.addComponent<Platform::RectTransform>().setSize(glm::vec2(size));
        stickObject.addComponent<Platform::Image>();
        Platform::SceneObject& knobObject = engine.createObject("Knob", &stickObject.transform());
        auto& knobRect = knobObject.addComponent<Platform::RectTransform>();
        knobRect.setSize(glm::vec2(80.0f));
        knobObject.addComponent<Platform::Image>();
        Joystick& made = stickObject.addComponent<Joystick>();
        made.mJoystickGraphic = &knobRect;
        configure(made, knobObject);
        return made;
    }

    // One frame each: a finger (touch 0) goes down, moves, stays, lifts.
    void FingerDown(glm::vec2 p) {
        input.injectTouchDown(0, p);
        engine.frame();
    }
    void FingerMove(glm::vec2 p) {
        input.injectTouchMove(0, p);
        engine.frame();
    }
    void FingerUp(glm::vec2 p) {
        input.injectTouchUp(0, p);
        engine.frame();
    }
    // Values raised in the last frame.
    std::vector<glm::vec2> ValuesOfLastFrame() const {
        std::vector<glm::vec2> out;
        for (const Value& v : values)
            if (v.frame == engine.time().frameCount)
                out.push_back(v.value);
        return out;
    }
    void BuildRig() {
        BuildRig([](Joystick&, Platform::SceneObject&) {});
    }

    glm::vec2 PlayerXY() const { return glm::vec2(player->transform().localPosition()); }
    // The player's roll in degrees about its local z axis.
    float PlayerRoll() const {
        const glm::quat q = player->transform().localRotation();
        return glm::degrees(2.0f * std::atan2(q.z, q.w));
    }
    glm::vec2 StickLocal() const { return glm::vec2(joystick->transform().localPosition()); }
    // The stick's centre in screen pixels.
    glm::vec2 StickOnScreen() const { return StickLocal() + kScreen * 0.5f; }
};

} // namespace Corvane::Velomir::InputController::Testing
