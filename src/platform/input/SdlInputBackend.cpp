/*
 * Translates SDL events into InputEvent records and queues at most one on the input system for
 * each SDL event. pollEvents drains SDL's queue into handleEvent, which fills a record, puts
 * positions in pixels with y pointing up, and queues it after the switch; a return inside the
 * switch means nothing is queued. Controllers take a second path: enableControllers must succeed
 * before device announcements open anything, and m_opened then owns the handles until removal or
 * destruction.
 */
#include "platform/input/SdlInputBackend.h"

#include <SDL.h>
#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"

namespace Corvane::Velomir::Platform {

namespace {
// SDL's axis range is lopsided: 32767 / 32767 gives 1, but -32768 / 32767 falls just below -1, so
// the clamp keeps the result within -1 to 1.
float axisValue(std::int16_t raw, bool flip) {
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    return flip ? -v : v;
}
} // namespace

// Handles are closed while the subsystem is still up, since they belong to it. The quit runs only
// if enableControllers succeeded, so that it balances exactly one init.
SdlInputBackend::~SdlInputBackend() {
    for (const Opened& c : m_opened)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(c.handle));
    if (m_controllersEnabled)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInputBackend::handleEvent(const SDL_Event& e) {
    using Kind = InputEvent::Kind;
    const glm::vec2 pixelsPerUnit = m_input.pixelsPerWindowUnit();
    const glm::ivec2 screen = m_input.screenSize();
    InputEvent ev{};
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat)
            return;
        ev.kind = Kind::Key;
        ev.code = static_cast<int>(e.key.keysym.scancode);
        ev.down = e.type == SDL_KEYDOWN;
        break;
    case SDL_MOUSEMOTION:
        // Touch screens also report as a mouse; the fingers themselves drive the pointer instead.
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return;
        ev.kind = Kind::MouseMove;
        ev.position = windowToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        // SDL's yrel grows downwards, so it is negated to match the upward y of the position: with
        // 2 pixels per unit, a move of (3, 4) becomes (6, -8).
        ev.value = glm::vec3(static_cast<float>(e.motion.xrel) * pixelsPerUnit.x,
                             -static_cast<float>(e.motion.yrel) * pixelsPerUnit.y, 0.0f);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return;
        ev.kind = Kind::MouseButton;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT:
            ev.code = static_cast<int>(MouseButton::Left);
            break;
        case SDL_BUTTON_RIGHT:
            ev.code = static_cast<int>(MouseButton::Right);
            break;
        case SDL_BUTTON_MIDDLE:
            ev.code = static_cast<int>(MouseButton::Middle);
            break;
        default:
            return;
        }
        ev.down = e.type == SDL_MOUSEBUTTONDOWN;
        ev.position = windowToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // Mice that SDL turns into touches are already handled as the mouse.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
            return;
        ev.kind = e.type == SDL_FINGERDOWN ? Kind::FingerDown
                  : e.type == SDL_FINGERUP ? Kind::FingerUp
                                           : Kind::FingerMove;
        ev.id = static_cast<std::int64_t>(e.tfinger.fingerId);
        // Finger coordinates are fractions of the window, so they are scaled by the last pixel
        // index instead of going through windowToPixels: with 1080 rows, y = 0 gives 1079 and y =
        // 1 gives 0.
        ev.position = glm::vec2(e.tfinger.x * static_cast<float>(screen.x - 1),
                                (1.0f - e.tfinger.y) * static_cast<float>(screen.y - 1));
        break;
    case SDL_CONTROLLERAXISMOTION: {
        if (e.caxis.axis >= kControllerAxisCount)
            return;
        ev.kind = Kind::ControllerAxis;
        ev.id = e.caxis.which;
        ev.code = e.caxis.axis;
        auto axis = static_cast<ControllerAxis>(e.caxis.axis);
        // SDL reports stick y as positive downwards; the flip makes up positive, and the other
        // axes keep their sign.
        bool flip = axis == ControllerAxis::LeftY || axis == ControllerAxis::RightY;
        ev.value.x = axisValue(e.caxis.value, flip);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button >= kControllerButtonCount)
            return;
        ev.kind = Kind::ControllerButton;
        ev.id = e.cbutton.which;
        ev.code = e.cbutton.button;
        ev.down = e.type == SDL_CONTROLLERBUTTONDOWN;
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // `which` is a device index here; the controller is known by its instance id from now on.
        if (m_controllersEnabled)
            openController(e.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        // The device is gone now; the game sees its controller go in the next frame.
        closeController(e.cdevice.which);
        // `which` is already an instance id here, unlike in the added event. The removal is queued
        // even if closeController found no handle for it.
        ev.kind = Kind::ControllerRemoved;
        ev.id = e.cdevice.which;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            ev.kind = Kind::FocusLost;
            break;
        }
        // The new size arrives in window units: 800 x 600 at 2 pixels per unit becomes 1600 x
        // 1200.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Later events are converted with the new size, so it applies at once.
            m_input.setScreenSize(
                glm::ivec2(glm::vec2(static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)) *
                           pixelsPerUnit),
                pixelsPerUnit);
        }
        return;
    default:
        return;
    }
    m_input.queueEvent(ev);
}

void SdlInputBackend::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handleEvent(e);
}

bool SdlInputBackend::enableControllers() {
    if (m_controllersEnabled)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::warning(std::string("Game controllers unavailable: ") + SDL_GetError());
        return false;
    }
    m_controllersEnabled = true;
    // Controllers plugged in before this call are opened here. Having none still counts as
    // success, because later ones arrive as added events.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        openController(i);
    return true;
}

void SdlInputBackend::openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex))
        return;
    // Device indices shift as controllers come and go, so duplicates are recognised by the
    // instance id, which stays the same for as long as the controller is connected.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Opened& c : m_opened)
        if (c.instanceId == id)
            return; // SDL announces the controllers present at start-up once more
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (!handle) {
        Log::warning(std::string("Could not open game controller: ") + SDL_GetError());
        return;
    }
    std::int32_t instanceId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    m_opened.push_back({instanceId, handle});
    m_input.noteController(instanceId);
}

void SdlInputBackend::closeController(std::int32_t instanceId) {
    auto it = std::find_if(m_opened.begin(), m_opened.end(),
                           [&](const Opened& c) { return c.instanceId == instanceId; });
    if (it == m_opened.end())
        return;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->handle));
    m_opened.erase(it);
}

glm::vec2 SdlInputBackend::windowToPixels(float x, float y) const {
    // Window rows count down from the top; ours count up from the bottom pixel row.
    const glm::vec2 pixelsPerUnit = m_input.pixelsPerWindowUnit();
    // With 1200 pixel rows and 2 pixels per unit, window y = 100 gives 1199 - 200 = 999.
    return {x * pixelsPerUnit.x, static_cast<float>(m_input.screenSize().y - 1) - y * pixelsPerUnit.y};
}

} // namespace Corvane::Velomir::Platform
