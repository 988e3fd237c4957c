#pragma once
// The player's input as the game reads it once per frame: touches with phases, the pointer and its
// buttons, keys (Escape is the back key), game controllers and the device gyroscope.
//
// Everything arrives as events: SDL events through handleEvent() (fed by the window's event listener
// or by pollSdlEvents(), and translated by the SDL backend, SdlInputBackend), or injected ones
// (tests, the autoplay pilot) through the inject...() calls. Both are queued and applied in order at
// the start of the next frame (pollInput), through the same code, so an injected touch is
// indistinguishable from a real one. This file and its source hold the input state only; SDL stays
// in the backend.
//
// Screen coordinates are pixels with the origin at the bottom-left pixel and y pointing up.
#include <array>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Keys.h"

// SDL's event union; only the SDL backend's source file includes SDL itself.
union SDL_Event;

namespace Corvane::Velomir::Platform {

class SdlInputBackend;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    // Small and reused: the lowest id not held by another touch (the mouse therefore is touch 0).
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};
    // Movement since the previous frame.
    glm::vec2 deltaPosition{0.0f};
    glm::vec2 pressPosition{0.0f};
    // The desktop mouse's left button stands in for a finger.
    bool fromMouse = false;
};

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };
inline constexpr int kMouseButtonCount = 3;

// Axes are in [-1, 1] with y pointing up (SDL's points down); triggers in [0, 1].
enum class ControllerAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
inline constexpr int kControllerAxisCount = 6;
// In SDL's game-controller order.
enum class ControllerButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
inline constexpr int kControllerButtonCount = 15;

// The device gyroscope as the game sees it. On desktop the rates are emulated (see GyroEmulation).
class Gyroscope {
public:
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Seconds between sensor samples the game asks for; the emulation samples once per frame.
    float updateInterval() const { return m_updateInterval; }
    void setUpdateInterval(float seconds) { m_updateInterval = seconds > 0.0f ? seconds : 0.0f; }
    // Radians per second about the device's own x, y and z axes; zero while disabled.
    glm::vec3 rotationRateUnbiased() const { return m_enabled ? m_rate : glm::vec3(0.0f); }
    glm::vec3 rotationRate() const { return rotationRateUnbiased(); }

private:
    friend class InputSystem;
    bool m_enabled = false;
    float m_updateInterval = 1.0f / 60.0f;
    glm::vec3 m_rate{0.0f};
};

// How desktop input stands in for turning the phone. The game steers right on a positive rate about
// the device y axis and down on a positive rate about the device x axis; the bindings follow that.
enum class GyroModel {
    // The phone in a player's hands: the keys and a controller's stick tilt it while they are held
    // and the hands bring it back to level when they let go; the mouse turns it by its motion. The
    // hands never tilt it past `reach`, where the game's steering meets the edge of its circle.
    Hands,
    // Fixed turning rates that stay where they left the phone (journals flown before the hands);
    // kept so that those journals fly again as they flew.
    Rates,
};

struct GyroEmulation {
    GyroModel model = GyroModel::Hands;

    // --- the hands
    // How much a game moves its steering per frame for each rad/s the sensor reports (a fraction of
    // its circle's radius, about the device y axis for x and the x axis for y). The game tells it as
    // steering starts (from its sensitivity and radius); the hands' reach follows from it.
    glm::vec2 steeringGain{0.12f, 0.08f};
    // Turning of the hands while a key is held, and back to level after it is let go (rad/s).
    float handsTurnRate = 0.5f;
    // Mouse motion with the right button held (or any, while captured): tilt per screen height moved,
    // so that at the default sensitivity the aeroplane keeps up with the pointer on screen.
    float mouseRadiansPerScreen = 0.385f;
    // A tilt changing slower than this (rad/s) is held back until it adds up: a game ignores such
    // small rates as a real sensor's noise, and would lose the motion.
    float minRate = 0.1f;

    // --- fixed rates (GyroModel::Rates)
    // Mouse: rate = pixels moved per second x this.
    float mouseRadiansPerPixel = 0.005f;
    // A held key turns at this fixed rate (rad/s).
    float keyRate = 0.5f;
    // A controller's left stick: this rate at full deflection (rad/s), linear past the dead zone.
    float stickRate = 1.0f;

    // A controller's left stick, both models: deflections within this radius count as none.
    float stickDeadZone = 0.15f;

    // The tilt that takes the steering to the edge of its circle at `frameStep` a frame: the hands
    // reach no further.
    glm::vec2 reach(float frameStep) const;
};

class InputSystem final : public Subsystem {
public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void pollInput(Engine& engine) override;

    // --- event sources
    // Queues one SDL event for the next frame (keyboard, mouse, touch, controller, window focus/size),
    // through the SDL backend.
    void handleEvent(const SDL_Event& event);
    // Called at the start of every pollInput, before the queue is applied; the app sets it to the
    // window's event pump so that the events of this frame are seen this frame.
    void setEventPump(std::function<void()> pump) { m_pump = std::move(pump); }
    // Drains SDL's own event queue into handleEvent (for runs without a window that owns the pump).
    void pollSdlEvents();
    // Initialises SDL's game-controller subsystem and opens the connected controllers; later
    // connections are opened as they arrive. Without it, controller events are still understood.
    bool enableControllers();
    // What a backend hands in: one event for the next frame.
    void queueEvent(const InputEvent& event) { m_queue.push_back(event); }
    // The frame's journal. A recorder is handed every event the frame is about to apply (what the
    // backends and injections queued since the last frame, before any is held back); a playback,
    // when set, is handed those live events and replaces them with its own (it may look at them
    // first, for a key that stops it), so nothing live reaches the game.
    using FrameRecorder = std::function<void(std::span<const InputEvent> events)>;
    using FramePlayback = std::function<void(std::vector<InputEvent>& events)>;
    void setFrameRecorder(FrameRecorder recorder) { m_recorder = std::move(recorder); }
    void setFramePlayback(FramePlayback playback) { m_playback = std::move(playback); }
    bool playingBack() const { return static_cast<bool>(m_playback); }
    // A backend opened this controller: it is listed from now on, before any of its events.
    void noteController(std::int32_t instanceId) { controllerFor(instanceId); }

    // --- the screen the coordinates refer to
    // Window coordinates (SDL's mouse events) are multiplied by pixelsPerWindowUnit (high-DPI).
    void setScreenSize(glm::ivec2 pixels, glm::vec2 pixelsPerWindowUnit = glm::vec2(1.0f));
    glm::ivec2 screenSize() const { return m_screenSize; }
    glm::vec2 pixelsPerWindowUnit() const { return m_pixelsPerUnit; }

    // --- touches, in the order they began
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    const Touch& touch(int index) const { return m_touches.at(static_cast<std::size_t>(index)); }
    std::span<const Touch> touches() const { return m_touches; }
    const Touch* findTouch(int fingerId) const;

    // --- the pointer: the mouse, or the first finger down on a touch screen
    glm::vec2 pointerPosition() const { return m_pointer; }
    // A pointer has reported a position at least once (a mouse exists to hover with).
    bool pointerPresent() const { return m_pointerPresent; }
    glm::vec2 mouseDelta() const { return m_mouseDelta; }
    bool mouseButton(MouseButton button) const { return m_mouse[index(button)] & kHeld; }
    bool mouseButtonDown(MouseButton button) const { return m_mouse[index(button)] & kWentDown; }
    bool mouseButtonUp(MouseButton button) const { return m_mouse[index(button)] & kWentUp; }

    // --- keys
    bool key(Key k) const { return m_keys[index(k)] & kHeld; }
    bool keyDown(Key k) const { return m_keys[index(k)] & kWentDown; }
    bool keyUp(Key k) const { return m_keys[index(k)] & kWentUp; }
    // The back key (Escape, or the phone's back button) went down this frame.
    bool backPressed() const { return keyDown(Key::Escape) || keyDown(Key::AndroidBack); }

    // --- game controllers, in the order they were first seen
    int controllerCount() const { return static_cast<int>(m_controllers.size()); }
    float controllerAxis(ControllerAxis axis, int controller = 0) const;
    bool controllerButton(ControllerButton button, int controller = 0) const;
    bool controllerButtonDown(ControllerButton button, int controller = 0) const;
    bool controllerButtonUp(ControllerButton button, int controller = 0) const;

    // --- gyroscope
    Gyroscope& gyro() { return m_gyro; }
    const Gyroscope& gyro() const { return m_gyro; }
    GyroEmulation& gyroEmulation() { return m_emulation; }
    // While captured (the app has put the mouse in relative mode), every mouse motion turns the
    // emulated gyroscope, not only motion with the right button held.
    void setMouseCaptured(bool captured) { m_mouseCaptured = captured; }
    // The hands hold the phone level again, at once and without turning it (steering starts again
    // from the centre of its circle).
    void levelGyroHands();
    bool mouseCaptured() const { return m_mouseCaptured; }

    // --- suspension: while a full-screen SDK screen covers the game (a rewarded video), nothing
    // reaches the game: held keys, buttons and touches are released or cancelled once, and later
    // events are dropped. Where a finger or the left button came up is still noted for the screen
    // on top (its close button).
    void setSuspended(bool suspended) { m_suspended = suspended; }
    bool suspended() const { return m_suspended; }
    // The positions of the taps that ended this frame while suspended.
    std::span<const glm::vec2> suspendedTaps() const { return m_suspendedTaps; }
    // The back key went down this frame while suspended.
    bool suspendedBackPressed() const { return m_suspendedBack; }

    // --- injection: queued like real events and applied at the start of the next frame
    void injectKey(Key k, bool down);
    void injectMouseMove(glm::vec2 position);
    void injectMouseButton(MouseButton button, bool down);
    // `finger` names the finger (any number, as a touch screen would); the touch it makes gets its
    // own small fingerId like every other touch.
    void injectTouchDown(int finger, glm::vec2 position);
    void injectTouchMove(int finger, glm::vec2 position);
    void injectTouchUp(int finger, glm::vec2 position);
    void injectTouchCancel(int finger);
    void injectControllerAxis(int controller, ControllerAxis axis, float value);
    void injectControllerButton(int controller, ControllerButton button, bool down);
    // Added to the emulated rotation rate of the next frame only (the autoplay pilot steers so).
    void injectGyroRate(glm::vec3 radiansPerSecond);

private:
    static constexpr std::uint8_t kHeld = 1, kWentDown = 2, kWentUp = 4;

    using Event = InputEvent;

    struct Controller {
        std::int32_t instanceId = -1;
        std::array<float, kControllerAxisCount> axes{};
        std::array<std::uint8_t, kControllerButtonCount> buttons{};
    };

    static std::size_t index(MouseButton b) { return static_cast<std::size_t>(b); }
    static std::size_t index(Key k) {
        auto i = static_cast<std::size_t>(k);
        return i < kKeyCount ? i : 0;
    }
    void queue(const Event& event) { m_queue.push_back(event); }
    SdlInputBackend& sdl();
    void beginFrame();
    // Drops this frame's events while suspended, noting where taps ended.
    void dropSuspendedEvents();
    // False when the event must wait for the next frame (a finger can begin or end once per frame).
    bool apply(const Event& event);
    void applyMouseButton(const Event& event);
    bool applyFinger(const Event& event);
    void setButton(std::uint8_t& state, bool down);
    int touchSlot(std::int64_t source) const;
    int freeFingerId() const;
    Controller& controllerFor(std::int32_t instanceId);
    const Controller* controllerAt(int index) const;
    void removeController(std::int32_t instanceId);
    void updateGyro(float frameSeconds, float frameStep);
    glm::vec3 ratesOfFixedTurns(float frameSeconds) const;
    glm::vec3 ratesOfHands(float frameSeconds, float frameStep);
    // A controller's left stick past the dead zone, rescaled so that it starts from zero at the
    // zone's edge (y up); zero within it.
    glm::vec2 stickPastDeadZone(const Controller& c) const;

    // Made on the first SDL call; runs without SDL (headless, injected input) never have one.
    std::unique_ptr<SdlInputBackend> m_sdl;
    std::function<void()> m_pump;
    FrameRecorder m_recorder;
    FramePlayback m_playback;
    std::vector<Event> m_queue;
    std::vector<Event> m_applying;
    std::vector<Event> m_deferred;
    std::vector<std::int64_t> m_lockedSources; // fingers that began or ended in this frame

    glm::ivec2 m_screenSize{1280, 720};
    glm::vec2 m_pixelsPerUnit{1.0f};

    std::vector<Touch> m_touches;
    std::vector<std::int64_t> m_touchSources; // parallel to m_touches
    std::int64_t m_primaryFinger = 0;
    bool m_hasPrimaryFinger = false;

    glm::vec2 m_pointer{0.0f};
    bool m_pointerPresent = false;
    glm::vec2 m_mouseDelta{0.0f};
    std::array<std::uint8_t, kMouseButtonCount> m_mouse{};
    std::array<std::uint8_t, kKeyCount> m_keys{};

    std::vector<Controller> m_controllers;

    Gyroscope m_gyro;
    GyroEmulation m_emulation;
    bool m_mouseCaptured = false;
    bool m_suspended = false;
    bool m_releasedForSuspension = false;
    std::vector<glm::vec2> m_suspendedTaps;
    bool m_suspendedBack = false;
    glm::vec2 m_gyroMouse{0.0f}; // pixels of steering motion this frame
    glm::vec3 m_injectedRate{0.0f};
    // The hands: the tilt the keys and the stick hold, the tilt the mouse turned, and what the
    // sensor has reported of both (x about the device y axis, y about the device x axis, steering
    // right and up positive).
    glm::vec2 m_handsSteer{0.0f};
    glm::vec2 m_handsMouse{0.0f};
    glm::vec2 m_handsReported{0.0f};
};

} // namespace Corvane::Velomir::Platform
