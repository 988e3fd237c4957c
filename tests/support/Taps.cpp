/*
 * Turns taps and key presses into queued input events and runs the frames that take them up, so a
 * call returns two frames later. Tap finds the object's screen point and hands it to TapAt.
 */
#include "support/Taps.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"

namespace Corvane::Velomir::Testing {

using namespace Platform;

glm::vec2 ScreenPointOf(Engine& engine, const SceneObject& object) {
    Camera* camera = Camera::main(engine);
    if (!camera)
        return glm::vec2(-1.0f);
    glm::vec3 screen = camera->worldToScreenPoint(object.transform().position());
    return screen.z > 0.0f ? glm::vec2(screen) : glm::vec2(-1.0f);
}

void TapAt(Engine& engine, glm::vec2 point) {
    // The input subsystem must have been added to the engine before a tap.
    auto& input = *engine.subsystem<InputSystem>();
    input.injectMouseMove(point);
    input.injectMouseButton(MouseButton::Left, true);
    // Without this frame, press and release would both fall into the next one.
    engine.frame();
    input.injectMouseButton(MouseButton::Left, false);
    engine.frame();
}

void Tap(Engine& engine, const SceneObject& object) {
    TapAt(engine, ScreenPointOf(engine, object));
}

void PressBack(Engine& engine) {
    auto& input = *engine.subsystem<InputSystem>();
    input.injectKey(Key::Escape, true);
    engine.frame();
    input.injectKey(Key::Escape, false);
    engine.frame();
}

} // namespace Corvane::Velomir::Testing
