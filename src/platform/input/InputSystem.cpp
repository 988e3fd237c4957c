#include "platform/input/InputSystem.h"

#include <SDL.h>
#include <algorithm>
#include <limits>

#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

namespace {
// Finger sources: SDL's finger ids as they come, injected fingers far above them, the mouse below.
constexpr std::int64_t kMouseSource = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInjectedFingerBase = std::int64_t{1} << 48;

float axisValue(std::int16_t raw, bool flip) {
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    return flip ? -v : v;
}
} // namespace

InputSystem::InputSystem() {
    m_queue.reserve(64);
    m_applying.reserve(64);
    m_deferred.reserve(16);
    m_lockedSources.reserve(16);
    m_touches.reserve(16);
    m_touchSources.reserve(16);
}

InputSystem::~InputSystem() {
    for (Controller& c : m_controllers)
        if (c.handle)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(c.handle));
    if (m_controllersEnabled)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// ---- event sources

void InputSystem::handleEvent(const SDL_Event& e) {
    Event ev{};
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat)
            return;
        ev.kind = Event::Kind::Key;
        ev.code = static_cast<int>(e.key.keysym.scancode);
        ev.down = e.type == SDL_KEYDOWN;
        break;
    case SDL_MOUSEMOTION:
        // Touch screens also report as a mouse; the fingers themselves drive the pointer instead.
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return;
        ev.kind = Event::Kind::MouseMove;
        ev.position = windowToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        ev.value = glm::vec3(static_cast<float>(e.motion.xrel) * m_pixelsPerUnit.x,
                             -static_cast<float>(e.motion.yrel) * m_pixelsPerUnit.y, 0.0f);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return;
        ev.kind = Event::Kind::MouseButton;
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
        ev.kind = e.type == SDL_FINGERDOWN ? Event::Kind::FingerDown
                  : e.type == SDL_FINGERUP ? Event::Kind::FingerUp
                                           : Event::Kind::FingerMove;
        ev.id = static_cast<std::int64_t>(e.tfinger.fingerId);
        ev.position = glm::vec2(e.tfinger.x * static_cast<float>(m_screenSize.x - 1),
                                (1.0f - e.tfinger.y) * static_cast<float>(m_screenSize.y - 1));
        break;
    case SDL_CONTROLLERAXISMOTION: {
        if (e.caxis.axis >= kControllerAxisCount)
            return;
        ev.kind = Event::Kind::ControllerAxis;
        ev.id = e.caxis.which;
        ev.code = e.caxis.axis;
        auto axis = static_cast<ControllerAxis>(e.caxis.axis);
        bool flip = axis == ControllerAxis::LeftY || axis == ControllerAxis::RightY;
        ev.value.x = axisValue(e.caxis.value, flip);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button >= kControllerButtonCount)
            return;
        ev.kind = Event::Kind::ControllerButton;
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
        ev.kind = Event::Kind::ControllerRemoved;
        ev.id = e.cdevice.which;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            ev.kind = Event::Kind::FocusLost;
            break;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Later events are converted with the new size, so it applies at once.
            m_screenSize =
                glm::ivec2(glm::vec2(static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)) *
                           m_pixelsPerUnit);
        }
        return;
    default:
        return;
    }
    queue(ev);
}

void InputSystem::pollSdlEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handleEvent(e);
}

bool InputSystem::enableControllers() {
    if (m_controllersEnabled)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::warning(std::string("Game controllers unavailable: ") + SDL_GetError());
        return false;
    }
    m_controllersEnabled = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        openController(i);
    return true;
}

void InputSystem::openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex))
        return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Controller& c : m_controllers)
        if (c.instanceId == id && c.handle)
            return; // SDL announces the controllers present at start-up once more
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (!handle) {
        Log::warning(std::string("Could not open game controller: ") + SDL_GetError());
        return;
    }
    controllerFor(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle))).handle = handle;
}

void InputSystem::closeController(std::int32_t instanceId) {
    auto it = std::find_if(m_controllers.begin(), m_controllers.end(),
                           [&](const Controller& c) { return c.instanceId == instanceId; });
    if (it == m_controllers.end())
        return;
    if (it->handle)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->handle));
    m_controllers.erase(it);
}

void InputSystem::setScreenSize(glm::ivec2 pixels, glm::vec2 pixelsPerWindowUnit) {
    m_screenSize = glm::max(pixels, glm::ivec2(1));
    m_pixelsPerUnit = pixelsPerWindowUnit;
}

glm::vec2 InputSystem::windowToPixels(float x, float y) const {
    // Window rows count down from the top; ours count up from the bottom pixel row.
    return {x * m_pixelsPerUnit.x, static_cast<float>(m_screenSize.y - 1) - y * m_pixelsPerUnit.y};
}

// ---- injection

void InputSystem::injectKey(Key k, bool down) {
    Event ev{};
    ev.kind = Event::Kind::Key;
    ev.code = static_cast<int>(k);
    ev.down = down;
    queue(ev);
}

void InputSystem::injectMouseMove(glm::vec2 position) {
    // The motion is measured from the last queued position, as a real mouse reports it.
    glm::vec2 from = m_pointer;
    for (auto it = m_queue.rbegin(); it != m_queue.rend(); ++it)
        if (it->kind == Event::Kind::MouseMove || it->kind == Event::Kind::MouseButton) {
            from = it->position;
            break;
        }
    Event ev{};
    ev.kind = Event::Kind::MouseMove;
    ev.position = position;
    ev.value = glm::vec3(position - from, 0.0f);
    queue(ev);
}

void InputSystem::injectMouseButton(MouseButton button, bool down) {
    glm::vec2 at = m_pointer;
    for (auto it = m_queue.rbegin(); it != m_queue.rend(); ++it)
        if (it->kind == Event::Kind::MouseMove || it->kind == Event::Kind::MouseButton) {
            at = it->position;
            break;
        }
    Event ev{};
    ev.kind = Event::Kind::MouseButton;
    ev.code = static_cast<int>(button);
    ev.down = down;
    ev.position = at;
    queue(ev);
}

void InputSystem::injectTouchDown(int finger, glm::vec2 position) {
    queue(Event{Event::Kind::FingerDown, true, 0, kInjectedFingerBase + finger, position, {}});
}
void InputSystem::injectTouchMove(int finger, glm::vec2 position) {
    queue(Event{Event::Kind::FingerMove, true, 0, kInjectedFingerBase + finger, position, {}});
}
void InputSystem::injectTouchUp(int finger, glm::vec2 position) {
    queue(Event{Event::Kind::FingerUp, false, 0, kInjectedFingerBase + finger, position, {}});
}
void InputSystem::injectTouchCancel(int finger) {
    queue(Event{Event::Kind::FingerCancel, false, 0, kInjectedFingerBase + finger, {}, {}});
}

void InputSystem::injectControllerAxis(int controller, ControllerAxis axis, float value) {
    queue(Event{Event::Kind::ControllerAxis,
                false,
                static_cast<int>(axis),
                controller,
                {},
                glm::vec3(std::clamp(value, -1.0f, 1.0f), 0.0f, 0.0f)});
}

void InputSystem::injectControllerButton(int controller, ControllerButton button, bool down) {
    queue(Event{Event::Kind::ControllerButton, down, static_cast<int>(button), controller, {}, {}});
}

void InputSystem::injectGyroRate(glm::vec3 radiansPerSecond) {
    queue(Event{Event::Kind::GyroRate, false, 0, 0, {}, radiansPerSecond});
}

// ---- the frame

void InputSystem::pollInput(Engine& engine) {
    if (m_pump)
        m_pump();
    beginFrame();
    m_suspendedTaps.clear();
    m_suspendedBack = false;
    if (m_suspended) {
        dropSuspendedEvents();
    } else {
        m_releasedForSuspension = false;
        // Events held back last frame come first: they happened before anything queued since.
        std::swap(m_applying, m_deferred);
        m_applying.insert(m_applying.end(), m_queue.begin(), m_queue.end());
        m_queue.clear();
        for (const Event& ev : m_applying)
            if (!apply(ev))
                m_deferred.push_back(ev);
        m_applying.clear();
    }

    // The frame about to run is not timed yet; the previous frame's length stands in for it.
    float frameSeconds = engine.time().unscaledDeltaTime;
    if (frameSeconds <= 0.0f)
        frameSeconds = static_cast<float>(engine.options().fixedFrameStep);
    updateGyro(frameSeconds);
}

void InputSystem::dropSuspendedEvents() {
    if (!m_releasedForSuspension) {
        // What was held when the cover came up is let go, as when the window loses the focus.
        Event release;
        release.kind = Event::Kind::FocusLost;
        apply(release);
        m_releasedForSuspension = true;
    }
    auto note = [this](const Event& ev) {
        bool leftUp =
            ev.kind == Event::Kind::MouseButton && !ev.down && ev.code == static_cast<int>(MouseButton::Left);
        if (leftUp || ev.kind == Event::Kind::FingerUp)
            m_suspendedTaps.push_back(ev.position);
        bool back = ev.code == static_cast<int>(Key::Escape) || ev.code == static_cast<int>(Key::AndroidBack);
        if (ev.kind == Event::Kind::Key && ev.down && back)
            m_suspendedBack = true;
        // The pointer still follows the mouse, so that a press lands where the screen on top sees it.
        if (ev.kind == Event::Kind::MouseMove || ev.kind == Event::Kind::MouseButton)
            m_pointer = ev.position;
    };
    for (const Event& ev : m_deferred)
        note(ev);
    for (const Event& ev : m_queue)
        note(ev);
    m_deferred.clear();
    m_queue.clear();
}

void InputSystem::beginFrame() {
    for (auto& k : m_keys)
        k &= kHeld;
    for (auto& b : m_mouse)
        b &= kHeld;
    for (Controller& c : m_controllers)
        for (auto& b : c.buttons)
            b &= kHeld;
    m_mouseDelta = glm::vec2(0.0f);
    m_gyroMouse = glm::vec2(0.0f);
    m_lockedSources.clear();

    // Touches that ended last frame are gone; the rest stay put unless an event moves them.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_touches.size(); ++i) {
        if (m_touches[i].phase == TouchPhase::Ended || m_touches[i].phase == TouchPhase::Canceled)
            continue;
        m_touches[kept] = m_touches[i];
        m_touches[kept].phase = TouchPhase::Stationary;
        m_touches[kept].deltaPosition = glm::vec2(0.0f);
        m_touchSources[kept] = m_touchSources[i];
        ++kept;
    }
    m_touches.resize(kept);
    m_touchSources.resize(kept);
}

void InputSystem::setButton(std::uint8_t& state, bool down) {
    if (down && !(state & kHeld))
        state = static_cast<std::uint8_t>(state | kHeld | kWentDown);
    else if (!down && (state & kHeld))
        state = static_cast<std::uint8_t>((state & ~kHeld) | kWentUp);
}

bool InputSystem::apply(const Event& ev) {
    switch (ev.kind) {
    case Event::Kind::Key:
        if (ev.code > 0 && ev.code < kKeyCount)
            setButton(m_keys[static_cast<std::size_t>(ev.code)], ev.down);
        return true;
    case Event::Kind::MouseMove: {
        glm::vec2 motion(ev.value);
        m_pointer = ev.position;
        m_pointerPresent = true;
        m_mouseDelta += motion;
        if (m_mouseCaptured || mouseButton(MouseButton::Right))
            m_gyroMouse += motion;
        if (touchSlot(kMouseSource) >= 0) {
            Event move = ev;
            move.kind = Event::Kind::FingerMove;
            move.id = kMouseSource;
            if (!applyFinger(move))
                m_deferred.push_back(move);
        }
        return true;
    }
    case Event::Kind::MouseButton:
        applyMouseButton(ev);
        return true;
    case Event::Kind::FingerDown:
    case Event::Kind::FingerMove:
    case Event::Kind::FingerUp:
    case Event::Kind::FingerCancel:
        return applyFinger(ev);
    case Event::Kind::ControllerAxis: {
        Controller& c = controllerFor(static_cast<std::int32_t>(ev.id));
        if (ev.code >= 0 && ev.code < kControllerAxisCount)
            c.axes[static_cast<std::size_t>(ev.code)] = ev.value.x;
        return true;
    }
    case Event::Kind::ControllerButton: {
        Controller& c = controllerFor(static_cast<std::int32_t>(ev.id));
        if (ev.code >= 0 && ev.code < kControllerButtonCount)
            setButton(c.buttons[static_cast<std::size_t>(ev.code)], ev.down);
        return true;
    }
    case Event::Kind::ControllerRemoved:
        closeController(static_cast<std::int32_t>(ev.id));
        return true;
    case Event::Kind::GyroRate:
        m_injectedRate += ev.value;
        return true;
    case Event::Kind::FocusLost:
        // Keys and buttons released while another window had the focus would stick otherwise.
        for (auto& k : m_keys)
            setButton(k, false);
        for (auto& b : m_mouse)
            setButton(b, false);
        for (Touch& t : m_touches)
            if (t.phase != TouchPhase::Ended)
                t.phase = TouchPhase::Canceled;
        m_hasPrimaryFinger = false;
        return true;
    }
    return true;
}

void InputSystem::applyMouseButton(const Event& ev) {
    m_pointer = ev.position;
    m_pointerPresent = true;
    setButton(m_mouse[static_cast<std::size_t>(ev.code)], ev.down);
    if (ev.code != static_cast<int>(MouseButton::Left))
        return;
    // The left button is a finger too; that part may have to wait a frame, the button state may not.
    Event finger = ev;
    finger.kind = ev.down ? Event::Kind::FingerDown : Event::Kind::FingerUp;
    finger.id = kMouseSource;
    if (!applyFinger(finger))
        m_deferred.push_back(finger);
}

bool InputSystem::applyFinger(const Event& ev) {
    const std::int64_t source = ev.id;
    // Once one event of a finger waits, its later ones wait behind it.
    for (const Event& d : m_deferred)
        if (d.id == source && (d.kind == Event::Kind::FingerDown || d.kind == Event::Kind::FingerMove ||
                               d.kind == Event::Kind::FingerUp || d.kind == Event::Kind::FingerCancel))
            return false;

    int slot = touchSlot(source);
    switch (ev.kind) {
    case Event::Kind::FingerDown: {
        if (slot >= 0) {
            Touch& t = m_touches[static_cast<std::size_t>(slot)];
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
                return false; // the same finger lifted this frame: its new touch begins next frame
            return true;      // already down
        }
        Touch t;
        t.fingerId = freeFingerId();
        t.phase = TouchPhase::Began;
        t.position = t.pressPosition = ev.position;
        t.fromMouse = source == kMouseSource;
        m_touches.push_back(t);
        m_touchSources.push_back(source);
        m_lockedSources.push_back(source);
        if (!t.fromMouse && !m_hasPrimaryFinger) {
            // Like a phone's engine: the first finger also acts as the mouse.
            m_hasPrimaryFinger = true;
            m_primaryFinger = source;
            m_pointer = ev.position;
            setButton(m_mouse[index(MouseButton::Left)], true);
        }
        return true;
    }
    case Event::Kind::FingerMove: {
        if (slot < 0)
            return true;
        Touch& t = m_touches[static_cast<std::size_t>(slot)];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled || ev.position == t.position)
            return true;
        t.deltaPosition += ev.position - t.position;
        t.position = ev.position;
        if (t.phase != TouchPhase::Began)
            t.phase = TouchPhase::Moved;
        if (m_hasPrimaryFinger && m_primaryFinger == source)
            m_pointer = ev.position;
        return true;
    }
    case Event::Kind::FingerUp:
    case Event::Kind::FingerCancel: {
        if (slot < 0)
            return true;
        Touch& t = m_touches[static_cast<std::size_t>(slot)];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            return true;
        // A touch that began this frame must be seen in its Began phase once: it ends next frame.
        if (std::find(m_lockedSources.begin(), m_lockedSources.end(), source) != m_lockedSources.end())
            return false;
        if (ev.kind == Event::Kind::FingerUp && ev.position != t.position) {
            t.deltaPosition += ev.position - t.position;
            t.position = ev.position;
        }
        t.phase = ev.kind == Event::Kind::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
        m_lockedSources.push_back(source);
        if (m_hasPrimaryFinger && m_primaryFinger == source) {
            m_hasPrimaryFinger = false;
            m_pointer = t.position;
            setButton(m_mouse[index(MouseButton::Left)], false);
        }
        return true;
    }
    default:
        return true;
    }
}

int InputSystem::touchSlot(std::int64_t source) const {
    for (std::size_t i = 0; i < m_touchSources.size(); ++i)
        if (m_touchSources[i] == source)
            return static_cast<int>(i);
    return -1;
}

int InputSystem::freeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(m_touches.begin(), m_touches.end(),
                                [id](const Touch& t) { return t.fingerId == id; });
        if (!used)
            return id;
    }
}

const Touch* InputSystem::findTouch(int fingerId) const {
    for (const Touch& t : m_touches)
        if (t.fingerId == fingerId)
            return &t;
    return nullptr;
}

// ---- controllers

InputSystem::Controller& InputSystem::controllerFor(std::int32_t instanceId) {
    for (Controller& c : m_controllers)
        if (c.instanceId == instanceId)
            return c;
    Controller& c = m_controllers.emplace_back();
    c.instanceId = instanceId;
    return c;
}

const InputSystem::Controller* InputSystem::controllerAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_controllers.size()))
        return nullptr;
    return &m_controllers[static_cast<std::size_t>(index)];
}

float InputSystem::controllerAxis(ControllerAxis axis, int controller) const {
    const Controller* c = controllerAt(controller);
    return c ? c->axes[static_cast<std::size_t>(axis)] : 0.0f;
}

bool InputSystem::controllerButton(ControllerButton button, int controller) const {
    const Controller* c = controllerAt(controller);
    return c && (c->buttons[static_cast<std::size_t>(button)] & kHeld);
}

bool InputSystem::controllerButtonDown(ControllerButton button, int controller) const {
    const Controller* c = controllerAt(controller);
    return c && (c->buttons[static_cast<std::size_t>(button)] & kWentDown);
}

bool InputSystem::controllerButtonUp(ControllerButton button, int controller) const {
    const Controller* c = controllerAt(controller);
    return c && (c->buttons[static_cast<std::size_t>(button)] & kWentUp);
}

// ---- gyroscope emulation

void InputSystem::updateGyro(float frameSeconds) {
    const GyroEmulation& g = m_emulation;
    glm::vec3 rate(0.0f);

    // Mouse: moving right turns about the device y axis (steers right); moving up turns about the
    // device x axis the negative way (steers up).
    rate.y += m_gyroMouse.x / frameSeconds * g.mouseRadiansPerPixel;
    rate.x += -m_gyroMouse.y / frameSeconds * g.mouseRadiansPerPixel;

    auto held = [this](Key a, Key b) { return key(a) || key(b) ? 1.0f : 0.0f; };
    rate.y += (held(Key::Right, Key::D) - held(Key::Left, Key::A)) * g.keyRate;
    rate.x += (held(Key::Down, Key::S) - held(Key::Up, Key::W)) * g.keyRate;

    for (const Controller& c : m_controllers) {
        glm::vec2 stick(c.axes[static_cast<std::size_t>(ControllerAxis::LeftX)],
                        c.axes[static_cast<std::size_t>(ControllerAxis::LeftY)]);
        float length = glm::length(stick);
        if (length <= g.stickDeadZone || g.stickDeadZone >= 1.0f)
            continue;
        // Rescaled past the dead zone so that the rate starts from zero at its edge.
        float gain = (std::min(length, 1.0f) - g.stickDeadZone) / (1.0f - g.stickDeadZone);
        stick *= gain / length;
        rate.y += stick.x * g.stickRate;
        rate.x += -stick.y * g.stickRate;
    }

    rate += m_injectedRate;
    m_injectedRate = glm::vec3(0.0f);
    m_gyro.m_rate = rate;
}

} // namespace Corvane::Velomir::Platform
