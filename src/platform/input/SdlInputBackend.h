#pragma once
// The desktop's input device: turns SDL's events into the input system's events and opens the
// game controllers SDL finds. The input state itself (InputSystem) knows nothing of SDL; this is the
// only input source file that includes it.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

union SDL_Event;

namespace Corvane::Velomir::Platform {

class InputSystem;

class SdlInputBackend {
public:
    explicit SdlInputBackend(InputSystem& input) : m_input(input) {}
    ~SdlInputBackend();
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    // Queues one SDL event (keyboard, mouse, touch, controller, window focus and size) for the next
    // frame; events the game does not read are ignored.
    void handleEvent(const SDL_Event& event);
    // Drains SDL's own event queue into handleEvent.
    void pollEvents();
    // Initialises SDL's game-controller subsystem and opens the connected controllers; later
    // connections are opened as they arrive.
    bool enableControllers();

private:
    struct Opened {
        std::int32_t instanceId;
        void* handle; // SDL_GameController*
    };
    void openController(int deviceIndex);
    void closeController(std::int32_t instanceId);
    glm::vec2 windowToPixels(float x, float y) const;

    InputSystem& m_input;
    std::vector<Opened> m_opened;
    bool m_controllersEnabled = false;
};

} // namespace Corvane::Velomir::Platform
