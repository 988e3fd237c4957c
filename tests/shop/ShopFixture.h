#pragma once
// The real game headless with what taps need: input, physics for the camera's ray casts and the
// event system for hovering. A test room gives a camera with its RayClick and the 3D controls a
// test asks for.
#include <functional>
#include <string>
#include <vector>

#include "flow/GameFixture.h"
#include "platform/core/Component.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "shop/H_UIClick.h"
#include "shop/RayClick.h"
#include "support/Taps.h"

namespace Corvane::Velomir::Testing {

// Writes down the messages the controls send it.
class MessageLog : public Platform::Component {
public:
    MessageLog() {
        for (const char* name : {"NextPage", "LastPage", "Confirm", "UnlockLevel"})
            onMessage(name, [this, name](const Platform::MessageArg&) { received.push_back(name); });
    }
    std::vector<std::string> received;
};

class ShopTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto subsystems =
            Platform::addStandardSubsystems(engine, {.input = true, .physics = true, .events = true});
        input = subsystems.input;
        physics = subsystems.physics;
        auto& events = *subsystems.events;
        events.setScreenToRay([this](glm::vec2 point) -> std::optional<Platform::Ray> {
            Platform::Camera* camera = Platform::Camera::main(engine);
            if (!camera)
                return std::nullopt;
            return camera->screenPointToRay(point);
        });
        events.setWorldPicker([this](const Platform::Ray& ray) -> Platform::SceneObject* {
            auto hit = physics->raycast(ray);
            return hit ? &hit->object() : nullptr;
        });
    }

    // A room with a camera at the origin looking along +z, and a receiver of the controls'
    // messages ("Target").
    void buildRoom() {
        Platform::Engine::ConstructionScope scope(engine);
        Platform::SceneObject& cameraObject = engine.createObject("Main Camera");
        cameraObject.addComponent<Platform::Camera>().setMain();
        rayClick = &cameraObject.addComponent<RayClick>();
        targetObject = &engine.createObject("Target");
        messages = &targetObject->addComponent<MessageLog>();
    }

    // A control of `type`, a 2 m box in front of the camera at `x`; its object is built at scale 1
    // as a room builds it, with `configure` run before the room wakes it.
    H_UIClick& addControl(ButtonType type, float x, const std::function<void(H_UIClick&)>& configure = {}) {
        Platform::Engine::ConstructionScope scope(engine);
        Platform::SceneObject& object = engine.createObject("Control" + std::to_string(controlCount++));
        object.transform().setLocalPosition({x, 0.0f, 10.0f});
        object.addComponent<Platform::BoxCollider>().setSize(glm::vec3(2.0f));
        auto& control = object.addComponent<H_UIClick>();
        control.m_buttonType = type;
        control.target = targetObject;
        if (configure)
            configure(control);
        return control;
    }

    void tap(const H_UIClick& control) { Tap(engine, control.object()); }

    Platform::InputSystem* input = nullptr;
    Platform::PhysicsSystem* physics = nullptr;
    RayClick* rayClick = nullptr;
    Platform::SceneObject* targetObject = nullptr;
    MessageLog* messages = nullptr;
    int controlCount = 0;
};

} // namespace Corvane::Velomir::Testing
