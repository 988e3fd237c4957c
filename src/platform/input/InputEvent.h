#pragma once
// One raw input event as a backend (SDL) or an injection hands it to the input system. Events are
// queued and applied in order at the start of the next frame; the input state never sees where
// they came from.
#include <cstdint>
#include <glm/glm.hpp>

namespace Corvane::Velomir::Platform {

struct InputEvent {
    enum class Kind : std::uint8_t {
        Key,
        MouseMove,
        MouseButton,
        FingerDown,
        FingerMove,
        FingerUp,
        FingerCancel,
        ControllerAxis,
        ControllerButton,
        ControllerRemoved,
        GyroRate,
        FocusLost,
    };
    Kind kind;
    bool down = false;
    int code = 0;        // key, button or axis
    std::int64_t id = 0; // finger or controller
    glm::vec2 position{0.0f};
    glm::vec3 value{0.0f}; // mouse motion (x, y), axis value (x), gyro rate
};

} // namespace Corvane::Velomir::Platform
