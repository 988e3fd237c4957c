#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/input/SdlInputBackend.h"

namespace Corvane::Velomir::Platform {

namespace {
// Finger sources: SDL's finger ids as they come, injected fingers far above them, the mouse below.
constexpr std::int64_t kMouseSource = std::numeric_limits<std::int64_t>::min();
// Adding any int finger number to this base can neither overflow nor reach kMouseSource; finger 3
// becomes 2^48 + 3.
constexpr std::int64_t kInjectedFingerBase = std::int64_t{1} << 48;
} // namespace

// The reservations only spare allocations during play; none of them is a limit.
InputSystem::InputSystem() {
    m_queue.reserve(64);
    m_applying.reserve(64);
    m_deferred.reserve(16);
    m_lockedSources.reserve(16);
    m_touches.reserve(16);
    m_touchSources.reserve(16);
}

// Defined here because destroying m_sdl needs the complete SdlInputBackend, which the header only
// declares.
InputSystem::~InputSystem() = default;

// ---- event sources

SdlInputBackend& InputSystem::sdl() {
    if (!m_sdl)
        m_sdl = std::make_unique<SdlInputBackend>(*this);
    return *m_sdl;
}

void InputSystem::handleEvent(const SDL_Event& event) {
    sdl().handleEvent(event);
}

void InputSystem::pollSdlEvents() {
    sdl().pollEvents();
}

bool InputSystem::enableControllers() {
    return sdl().enableControllers();
}

void InputSystem::setScreenSize(glm::ivec2 pixels, glm::vec2 pixelsPerWindowUnit) {
    // A size of zero, as a minimised window may give, is stored as 1 x 1, so screenSize() stays
    // positive on both axes.
    m_screenSize = glm::max(pixels, glm::ivec2(1));
    m_pixelsPerUnit = pixelsPerWindowUnit;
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
    // The newest queued mouse event wins. With the pointer at x = 10 and moves to 30 and then 35
    // queued, the motions are 20 and 5, which add up to the true 25 in m_mouseDelta. Measuring
    // both from m_pointer would give 45.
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
    // Applying a button event sets m_pointer to the event's position. It must therefore carry the
    // position of the last queued mouse event, or a press queued after a move would pull the
    // pointer back to where it was before that move.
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
    // A cancel carries no position; applyFinger() leaves the touch where it last was.
    queue(Event{Event::Kind::FingerCancel, false, 0, kInjectedFingerBase + finger, {}, {}});
}

void InputSystem::injectControllerAxis(int controller, ControllerAxis axis, float value) {
    // The controller number is stored as the instance id, not as the list index that
    // controllerAxis() takes. An id not seen before appends a controller when the event is
    // applied, and the axis keeps its value until another event changes it.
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
    if (m_playback)
        m_playback(m_queue);
    if (m_recorder)
        m_recorder(m_queue);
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
    updateGyro(frameSeconds, static_cast<float>(engine.options().fixedFrameStep));
}

// Runs after beginFrame(), so the releases made here show as went-up bits and canceled touches for
// this one frame, and the next beginFrame() clears them.
void InputSystem::dropSuspendedEvents() {
    if (!m_releasedForSuspension) {
        // What was held when the cover came up is let go, as when the window loses the focus.
        Event release;
        release.kind = Event::Kind::FocusLost;
        apply(release);
        m_releasedForSuspension = true;
    }
    auto note = [this](const Event& ev) {
        // A left release that was already applied but whose finger part was held back sits in
        // m_deferred as a FingerUp, so it still counts as one tap.
        bool leftUp =
            ev.kind == Event::Kind::MouseButton && !ev.down && ev.code == static_cast<int>(MouseButton::Left);
        if (leftUp || ev.kind == Event::Kind::FingerUp)
            m_suspendedTaps.push_back(ev.position);
        // The code field also holds buttons and axes, so this comparison means something only
        // together with the Kind::Key test below.
        bool back = ev.code == static_cast<int>(Key::Escape) || ev.code == static_cast<int>(Key::AndroidBack);
        if (ev.kind == Event::Kind::Key && ev.down && back)
            m_suspendedBack = true;
        // The pointer still follows the mouse, so that a press lands where the screen on top sees it.
        if (ev.kind == Event::Kind::MouseMove || ev.kind == Event::Kind::MouseButton)
            m_pointer = ev.position;
    };
    // Held-back events are older, so they go first and the taps stay in the order they happened.
    // Both lists are then emptied, so nothing from the covered time is applied after resuming.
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
    // Compacts both arrays in place and keeps the order the touches began in. If the second of
    // three touches ended, the third moves to slot 1 but keeps its fingerId, so a slot must not be
    // remembered across frames.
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

// Only a real change sets an edge bit, so a repeated key-down is ignored. A press and release
// within one frame goes 0, 3, 6: no longer held, but with both edges set, so a quick tap is not
// lost.
void InputSystem::setButton(std::uint8_t& state, bool down) {
    if (down && !(state & kHeld))
        state = static_cast<std::uint8_t>(state | kHeld | kWentDown);
    else if (!down && (state & kHeld))
        state = static_cast<std::uint8_t>((state & ~kHeld) | kWentUp);
}

bool InputSystem::apply(const Event& ev) {
    switch (ev.kind) {
    case Event::Kind::Key:
        // Code 0 is refused because index(Key) maps out-of-range keys to slot 0; that slot stays
        // clear, so such keys read as not pressed.
        if (ev.code > 0 && ev.code < kKeyCount)
            setButton(m_keys[static_cast<std::size_t>(ev.code)], ev.down);
        return true;
    case Event::Kind::MouseMove: {
        glm::vec2 motion(ev.value);
        m_pointer = ev.position;
        m_pointerPresent = true;
        m_mouseDelta += motion;
        // Reads the button state as of this event, so motion queued before the right button's
        // press in the same frame does not steer.
        if (m_mouseCaptured || mouseButton(MouseButton::Right))
            m_gyroMouse += motion;
        // While the left button's touch exists, the motion moves that touch too. Only the finger
        // part is held back and true is returned regardless: retrying the whole event next frame
        // would add its motion to m_mouseDelta twice.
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
        removeController(static_cast<std::int32_t>(ev.id));
        return true;
    case Event::Kind::GyroRate:
        // Several injections in one frame add up; updateGyro() uses the sum once.
        m_injectedRate += ev.value;
        return true;
    case Event::Kind::FocusLost:
        // Keys and buttons released while another window had the focus would stick otherwise.
        for (auto& k : m_keys)
            setButton(k, false);
        for (auto& b : m_mouse)
            setButton(b, false);
        // A touch that already ended normally keeps its Ended phase, so its release still counts.
        for (Touch& t : m_touches)
            if (t.phase != TouchPhase::Ended)
                t.phase = TouchPhase::Canceled;
        // The left button was released above, so the next finger to go down can take over the
        // pointer.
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

// Returns false when the event must wait. Take down, up, down from one finger in a single frame:
// the touch begins, the up waits because the source is locked, and the second down waits behind
// it. In the next frame the up ends the touch and the down waits again, because the ended touch
// still has its slot. In the third frame beginFrame() has removed it and the new touch begins.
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
        // A touch that ended this frame still holds its id, so another finger landing in the same
        // frame gets a different one.
        t.fingerId = freeFingerId();
        t.phase = TouchPhase::Began;
        t.position = t.pressPosition = ev.position;
        t.fromMouse = source == kMouseSource;
        m_touches.push_back(t);
        m_touchSources.push_back(source);
        // Makes a lift in this same frame wait, see FingerUp below.
        m_lockedSources.push_back(source);
        if (!t.fromMouse && !m_hasPrimaryFinger) {
            // Like a phone's engine: the first finger also acts as the mouse.
            m_hasPrimaryFinger = true;
            // Later fingers leave the pointer alone, and none already down takes over when this
            // one lifts; the role passes to the next finger that goes down.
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
        // Adds up over the frame: moves from 10 to 14 to 20 give a delta of 10.
        t.deltaPosition += ev.position - t.position;
        t.position = ev.position;
        // A touch that moves in its first frame stays Began, or the game would miss its start;
        // pressPosition still tells where it landed.
        if (t.phase != TouchPhase::Began)
            t.phase = TouchPhase::Moved;
        if (m_hasPrimaryFinger && m_primaryFinger == source)
            m_pointer = ev.position;
        return true;
    }
    case Event::Kind::FingerUp:
    case Event::Kind::FingerCancel: {
        // The finger has no touch, for instance because it was canceled when the focus was lost
        // and has since been removed.
        if (slot < 0)
            return true;
        Touch& t = m_touches[static_cast<std::size_t>(slot)];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            return true;
        // A touch that began this frame must be seen in its Began phase once: it ends next frame.
        if (std::find(m_lockedSources.begin(), m_lockedSources.end(), source) != m_lockedSources.end())
            return false;
        // The lift may report a last bit of movement, which is counted before the touch ends.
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

// Also finds touches that ended this frame, as they keep their slot until the next beginFrame();
// callers must check the phase. Returns -1 for an unknown source.
int InputSystem::touchSlot(std::int64_t source) const {
    for (std::size_t i = 0; i < m_touchSources.size(); ++i)
        if (m_touchSources[i] == source)
            return static_cast<int>(i);
    return -1;
}

// With ids 0 and 2 in use it returns 1. The loop ends because a finite number of touches cannot
// hold every id.
int InputSystem::freeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(m_touches.begin(), m_touches.end(),
                                [id](const Touch& t) { return t.fingerId == id; });
        if (!used)
            return id;
    }
}

// The pointer leads into m_touches, so it must not be kept past the next pollInput().
const Touch* InputSystem::findTouch(int fingerId) const {
    for (const Touch& t : m_touches)
        if (t.fingerId == fingerId)
            return &t;
    return nullptr;
}

// ---- controllers

void InputSystem::removeController(std::int32_t instanceId) {
    auto it = std::find_if(m_controllers.begin(), m_controllers.end(),
                           [&](const Controller& c) { return c.instanceId == instanceId; });
    // Later controllers move down one index, so what was controller 1 may become controller 0.
    if (it != m_controllers.end())
        m_controllers.erase(it);
}

// Finds the controller or appends it with everything at rest. The reference is good only until a
// controller is added or removed.
InputSystem::Controller& InputSystem::controllerFor(std::int32_t instanceId) {
    for (Controller& c : m_controllers)
        if (c.instanceId == instanceId)
            return c;
    Controller& c = m_controllers.emplace_back();
    c.instanceId = instanceId;
    return c;
}

// The index is the place in the list, not the instance id. Null for an index outside it, which the
// getters below turn into a centred axis or an unpressed button.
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

glm::vec2 GyroEmulation::reach(float frameStep) const {
    // The game adds gain x rate each frame and the hands report a tilt change as its rate over one
    // frame step: a tilt of step / gain puts the steering on its circle.
    auto axis = [frameStep](float gain) { return gain > 0.0f ? frameStep / gain : 0.0f; };
    return {axis(steeringGain.x), axis(steeringGain.y)};
}

void InputSystem::levelGyroHands() {
    m_handsSteer = glm::vec2(0.0f);
    m_handsMouse = glm::vec2(0.0f);
    m_handsReported = glm::vec2(0.0f);
}

glm::vec2 InputSystem::stickPastDeadZone(const Controller& c) const {
    const GyroEmulation& g = m_emulation;
    glm::vec2 stick(c.axes[static_cast<std::size_t>(ControllerAxis::LeftX)],
                    c.axes[static_cast<std::size_t>(ControllerAxis::LeftY)]);
    float length = glm::length(stick);
    if (length <= g.stickDeadZone || g.stickDeadZone >= 1.0f)
        return glm::vec2(0.0f);
    float gain = (std::min(length, 1.0f) - g.stickDeadZone) / (1.0f - g.stickDeadZone);
    return stick * (gain / length);
}

void InputSystem::updateGyro(float frameSeconds, float frameStep) {
    glm::vec3 rate = m_emulation.model == GyroModel::Rates ? ratesOfFixedTurns(frameSeconds)
                                                           : ratesOfHands(frameSeconds, frameStep);
    rate += m_injectedRate;
    m_injectedRate = glm::vec3(0.0f);
    m_gyro.m_rate = rate;
}

glm::vec3 InputSystem::ratesOfFixedTurns(float frameSeconds) const {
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
        glm::vec2 stick = stickPastDeadZone(c);
        rate.y += stick.x * g.stickRate;
        rate.x += -stick.y * g.stickRate;
    }
    return rate;
}

glm::vec3 InputSystem::ratesOfHands(float frameSeconds, float frameStep) {
    const GyroEmulation& g = m_emulation;
    // A sensor that is off reports nothing, so the hands wait too: what they did meanwhile would be
    // lost to the game and they would no longer bring it back to the centre.
    if (!m_gyro.m_enabled)
        return glm::vec3(0.0f);
    const glm::vec2 reach = g.reach(frameStep);

    // Past the edge of the steering's circle the hands go no further, so that letting go brings the
    // aeroplane back to the centre and moving the mouse back moves it back at once.
    auto beyond = [&reach](glm::vec2 tilt) {
        return reach.x > 0.0f && reach.y > 0.0f ? glm::length(tilt / reach) : 0.0f;
    };

    // The mouse turns the phone by its motion, up on screen tilting it up.
    if (m_screenSize.y > 0)
        m_handsMouse += m_gyroMouse / static_cast<float>(m_screenSize.y) * g.mouseRadiansPerScreen;
    if (float edge = beyond(m_handsMouse); edge > 1.0f)
        m_handsMouse /= edge;

    // Where the keys and the stick want the phone, on top of that: the full reach for a key, in
    // proportion for the stick; back to level when nothing is held.
    auto held = [this](Key a, Key b) { return key(a) || key(b) ? 1.0f : 0.0f; };
    glm::vec2 aim(held(Key::Right, Key::D) - held(Key::Left, Key::A),
                  held(Key::Up, Key::W) - held(Key::Down, Key::S));
    for (const Controller& c : m_controllers)
        aim += stickPastDeadZone(c);
    if (float length = glm::length(aim); length > 1.0f)
        aim /= length;
    const glm::vec2 target = aim * reach;
    const float turn = g.handsTurnRate * frameSeconds;
    for (int axis = 0; axis < 2; ++axis) {
        float& tilt = m_handsSteer[axis];
        tilt += std::clamp(target[axis] - tilt, -turn, turn);
    }
    if (float edge = beyond(m_handsSteer + m_handsMouse); edge > 1.0f)
        m_handsSteer = (m_handsSteer + m_handsMouse) / edge - m_handsMouse;

    // Reported as the rate of one frame step. A change too small to count waits for more; once it
    // is half the smallest that counts it goes as that, so what is left unreported stays under half
    // of it.
    glm::vec2 change = m_handsSteer + m_handsMouse - m_handsReported;
    glm::vec2 rate(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        float r = frameStep > 0.0f ? change[axis] / frameStep : 0.0f;
        if (std::abs(r) >= g.minRate)
            rate[axis] = r;
        else if (std::abs(r) >= g.minRate * 0.5f)
            rate[axis] = std::copysign(g.minRate, r);
        m_handsReported[axis] += rate[axis] * frameStep;
    }
    // Steering right is a positive rate about the device y axis, up a negative one about its x axis.
    return glm::vec3(-rate.y, rate.x, 0.0f);
}

} // namespace Corvane::Velomir::Platform
