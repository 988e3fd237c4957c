/*
 * Drives an InputSystem with hand-built SDL events and injected input, then steps the engine and
 * checks what the system reports for that frame. Events handed in between two frames take effect
 * at the next engine.frame(), so each check follows one. The first half covers touches, the mouse,
 * keys and controllers, where a press shows as a one-frame edge plus a held state. The second half
 * checks the turn rates that an emulated gyroscope derives from the same mouse, key and stick
 * input, using a new engine for each case so that nothing held carries over.
 */
#include <SDL.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/input/InputSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;

// Positions scale by size minus one, so the last pixel is 799 across and 599 up; the expected
// values below rely on this.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// SDL events as a window would deliver them (window coordinates, y down).
SDL_Event mouseButton(int x, int y, Uint8 button, bool down, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // SDL marks mouse events it synthesises from a finger with SDL_TOUCH_MOUSEID here; the default
    // of 0 stands for a real mouse.
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMotion(int x, int y, int xrel, int yrel, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}
// Unlike the mouse helpers, x and y are fractions of the window from 0 to 1, still y down, as SDL
// reports fingers.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // The device id is the same for every finger built here, so fingers differ by fingerId alone.
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // Just the scancode is filled in, not the layout-dependent key symbol, so these tests exercise
    // keys by their physical place.
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// Takes SDL's raw signed 16-bit range, in which a stick pushed up is negative.
SDL_Event controllerAxis(SDL_JoystickID which, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

class InputSystemTest : public EngineTest {
protected:
    // Initialised after the EngineTest base, whose engine it needs, so the subsystem is in place
    // before any test body runs.
    InputSystem& input = *addStandardSubsystems(engine, {.input = true}).input;
    void SetUp() override { input.setScreenSize({kWidth, kHeight}); }
};

TEST_F(InputSystemTest, AFingerGoesThroughItsPhasesFrameByFrame) {
    input.handleEvent(finger(SDL_FINGERDOWN, 42, 0.25f, 0.25f));
    // What SDL also makes of the finger as a mouse must not become a second touch.
    input.handleEvent(mouseButton(200, 150, SDL_BUTTON_LEFT, true, SDL_TOUCH_MOUSEID));
    engine.frame();
    ASSERT_EQ(input.touchCount(), 1);
    // The fraction 0.25 across gives 0.25 * 799 = 199.75. Down becomes up, so 0.25 from the top is
    // 0.75 * 599 = 449.25 from the bottom. Both products are exact in binary, which lets the
    // position be compared with plain equality.
    const glm::vec2 start(0.25f * (kWidth - 1), 0.75f * (kHeight - 1));
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    // SDL's finger id 42 is not passed on: touches get small ids of their own, starting at 0.
    EXPECT_EQ(input.touch(0).fingerId, 0);
    EXPECT_FALSE(input.touch(0).fromMouse);
    EXPECT_EQ(input.touch(0).position, start) << "origin at the bottom left, y up";
    EXPECT_TRUE(input.mouseButtonDown(MouseButton::Left)) << "the first finger acts as the pointer";
    EXPECT_EQ(input.pointerPosition(), start);

    engine.frame();
    ASSERT_EQ(input.touchCount(), 1);
    // No event came in for the finger during this frame, so it counts as resting but still held.
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
    EXPECT_TRUE(input.mouseButton(MouseButton::Left));
    EXPECT_FALSE(input.mouseButtonDown(MouseButton::Left));

    input.handleEvent(finger(SDL_FINGERMOTION, 42, 0.5f, 0.25f));
    engine.frame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
    // The delta covers this frame's movement, from 0.25 to 0.5 of the width or 199.75 pixels,
    // while pressPosition stays where the finger first landed.
    EXPECT_FLOAT_EQ(input.touch(0).deltaPosition.x, 0.25f * (kWidth - 1));
    EXPECT_EQ(input.touch(0).pressPosition, start);
    EXPECT_FLOAT_EQ(input.pointerPosition().x, 0.5f * (kWidth - 1));

    input.handleEvent(finger(SDL_FINGERUP, 42, 0.5f, 0.25f));
    engine.frame();
    // A lifted finger stays listed for one frame so that its Ended phase can be seen, and is gone
    // in the next.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.mouseButtonUp(MouseButton::Left));

    engine.frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputSystemTest, ATapShorterThanAFrameIsSeenBeganThenEnded) {
    input.injectTouchDown(3, {100, 100});
    // Press and release arrive before the same frame. The release is held back a frame, otherwise
    // code polling once per frame would miss the tap or see it end without a beginning.
    input.injectTouchUp(3, {100, 100});
    engine.frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    engine.frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    engine.frame();
    EXPECT_EQ(input.touchCount(), 0);

    // The mouse button itself reports both edges in the frame; its touch still begins, then ends.
    input.handleEvent(mouseButton(10, 20, SDL_BUTTON_LEFT, true));
    input.handleEvent(mouseButton(10, 20, SDL_BUTTON_LEFT, false));
    engine.frame();
    EXPECT_TRUE(input.mouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(input.mouseButtonUp(MouseButton::Left));
    EXPECT_FALSE(input.mouseButton(MouseButton::Left));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    engine.frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
}

TEST_F(InputSystemTest, TheMouseIsTouchZeroAndIdsAreReused) {
    input.handleEvent(mouseButton(100, 50, SDL_BUTTON_LEFT, true));
    engine.frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 0);
    EXPECT_TRUE(input.touch(0).fromMouse);
    // Mouse pixels are flipped too: 600 - 1 - 50 = 549.
    EXPECT_EQ(input.touch(0).position, glm::vec2(100, kHeight - 1 - 50));

    input.injectTouchDown(9, {400, 300});
    input.handleEvent(mouseMotion(120, 50, 20, 0));
    engine.frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved) << "the held mouse drags its touch";
    // The mouse's touch still holds id 0, so the new finger gets the next free one.
    EXPECT_EQ(input.touch(1).fingerId, 1);

    input.handleEvent(mouseButton(120, 50, SDL_BUTTON_LEFT, false));
    // Two frames are needed: the first shows the mouse's touch as Ended, the second drops it and
    // frees its id. The finger with id 1 is the touch that remains.
    engine.frame();
    engine.frame();
    ASSERT_EQ(input.touchCount(), 1);
    input.handleEvent(mouseButton(120, 50, SDL_BUTTON_LEFT, true));
    engine.frame();
    // Looked up by id rather than index, since the finger with id 1 is still in the list and the
    // order is not what is tested.
    ASSERT_NE(input.findTouch(0), nullptr) << "the freed id 0 goes to the next touch";
    EXPECT_TRUE(input.findTouch(0)->fromMouse);
}

TEST_F(InputSystemTest, KeysReportTheirEdgesOnceAndEscapeIsTheBackKey) {
    input.handleEvent(key(SDL_SCANCODE_ESCAPE, true));
    input.handleEvent(key(SDL_SCANCODE_SPACE, true));
    engine.frame();
    EXPECT_TRUE(input.backPressed());
    EXPECT_TRUE(input.keyDown(Key::Space));
    EXPECT_TRUE(input.key(Key::Space));

    // The Space key gets no event here, so its edge has passed while its held state remains.
    input.handleEvent(key(SDL_SCANCODE_ESCAPE, true, /*repeat*/ true));
    engine.frame();
    EXPECT_FALSE(input.backPressed()) << "auto-repeat is not a new press";
    EXPECT_FALSE(input.keyDown(Key::Space));
    EXPECT_TRUE(input.key(Key::Space));

    input.handleEvent(key(SDL_SCANCODE_SPACE, false));
    // Escape has not been released yet, so this press must count as a new back press of its own.
    input.injectKey(Key::AndroidBack, true);
    engine.frame();
    EXPECT_TRUE(input.keyUp(Key::Space));
    EXPECT_FALSE(input.key(Key::Space));
    EXPECT_TRUE(input.backPressed()) << "the phone's back button is the back key too";

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input.handleEvent(focus);
    engine.frame();
    EXPECT_FALSE(input.key(Key::AndroidBack)) << "losing the focus releases held keys";
    // The release forced by the focus loss is reported as an edge like a real one, so code waiting
    // for keyUp is not left hanging.
    EXPECT_TRUE(input.keyUp(Key::AndroidBack));
}

TEST_F(InputSystemTest, ControllersReportAxesWithYUpAndButtonEdges) {
    // No device-added event is sent: input from id 5 is enough for the controller to be counted.
    // Up is -32767 in SDL and comes out as +1.
    input.handleEvent(controllerAxis(5, SDL_CONTROLLER_AXIS_LEFTY, -32767));
    input.handleEvent(controllerAxis(5, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    input.injectControllerButton(5, ControllerButton::A, true);
    engine.frame();
    ASSERT_EQ(input.controllerCount(), 1);
    EXPECT_FLOAT_EQ(input.controllerAxis(ControllerAxis::LeftY), 1.0f);
    EXPECT_FLOAT_EQ(input.controllerAxis(ControllerAxis::TriggerRight), 1.0f);
    EXPECT_TRUE(input.controllerButtonDown(ControllerButton::A));
    engine.frame();
    EXPECT_TRUE(input.controllerButton(ControllerButton::A));
    EXPECT_FALSE(input.controllerButtonDown(ControllerButton::A));

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal SDL puts the instance id here, the same id the axis events carry.
    removed.cdevice.which = 5;
    input.handleEvent(removed);
    engine.frame();
    EXPECT_EQ(input.controllerCount(), 0);
}

// ---- the emulated gyroscope

struct GyroCase {
    // The name labels failures, feed supplies the input before the single frame, and expected is
    // the rate in rad/s about x, y and z.
    std::string name;
    std::function<void(InputSystem&)> feed;
    glm::vec3 expected;
};

// One frame of 1/60 s in a fresh engine with the gyroscope enabled, turned at the fixed rates older
// journals fly with.
glm::vec3 rateAfterOneFrame(const std::function<void(InputSystem&)>& feed, bool enabled = true) {
    Engine engine;
    auto& input = *addStandardSubsystems(engine, {.input = true}).input;
    input.gyroEmulation().model = GyroModel::Rates;
    input.setScreenSize({kWidth, kHeight});
    input.gyro().setEnabled(enabled);
    feed(input);
    engine.frame();
    return input.gyro().rotationRateUnbiased();
}

TEST(GyroEmulationTest, DesktopInputMapsToTheDocumentedRates) {
    // This comes to 0.3 rad/s per pixel, so the 30 pixel drag expects 9 rad/s and the 12 pixel one
    // 3.6.
    const float mouse = 60.0f * 0.005f; // rad/s per pixel moved within a 1/60 s frame
    // The stick cases fit a dead zone of 0.15 with the rest stretched back to the full range: 0.14
    // gives nothing, and 0.575 gives (0.575 - 0.15) / 0.85 = 0.5. Stick up turns towards -x, hence
    // the minus sign.
    const std::vector<GyroCase> cases = {
        {"right-button drag right steers right (+y)",
         [](InputSystem& in) {
             // The press must come before the motion; events are taken in order, as the case with
             // the two swapped shows.
             in.handleEvent(mouseButton(400, 300, SDL_BUTTON_RIGHT, true));
             in.handleEvent(mouseMotion(430, 300, 30, 0));
         },
         {0.0f, 30 * mouse, 0.0f}},
        {"right-button drag down steers down (+x)",
         [](InputSystem& in) {
             in.handleEvent(mouseButton(400, 300, SDL_BUTTON_RIGHT, true));
             in.handleEvent(mouseMotion(400, 312, 0, 12));
         },
         {12 * mouse, 0.0f, 0.0f}},
        {"motion before the right button goes down does not count",
         [](InputSystem& in) {
             in.handleEvent(mouseMotion(430, 300, 30, 0));
             in.handleEvent(mouseButton(430, 300, SDL_BUTTON_RIGHT, true));
         },
         {0.0f, 0.0f, 0.0f}},
        {"left-button drag does not turn",
         [](InputSystem& in) {
             in.handleEvent(mouseButton(400, 300, SDL_BUTTON_LEFT, true));
             in.handleEvent(mouseMotion(430, 300, 30, 0));
         },
         {0.0f, 0.0f, 0.0f}},
        {"captured mouse turns without a button",
         [](InputSystem& in) {
             in.setMouseCaptured(true);
             in.handleEvent(mouseMotion(400, 300, -10, 0));
         },
         {0.0f, -10 * mouse, 0.0f}},
        {"D held", [](InputSystem& in) { in.injectKey(Key::D, true); }, {0.0f, 0.5f, 0.0f}},
        {"Left arrow held", [](InputSystem& in) { in.injectKey(Key::Left, true); }, {0.0f, -0.5f, 0.0f}},
        {"W held steers up (-x)", [](InputSystem& in) { in.injectKey(Key::W, true); }, {-0.5f, 0.0f, 0.0f}},
        {"Down arrow held", [](InputSystem& in) { in.injectKey(Key::Down, true); }, {0.5f, 0.0f, 0.0f}},
        {"D and Right arrow are one binding",
         [](InputSystem& in) {
             // Both keys together still give 0.5, not 1.0.
             in.injectKey(Key::D, true);
             in.injectKey(Key::Right, true);
         },
         {0.0f, 0.5f, 0.0f}},
        {"A and D cancel",
         [](InputSystem& in) {
             in.injectKey(Key::A, true);
             in.injectKey(Key::D, true);
         },
         {0.0f, 0.0f, 0.0f}},
        {"stick fully right",
         [](InputSystem& in) { in.handleEvent(controllerAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 32767)); },
         {0.0f, 1.0f, 0.0f}},
        {"stick inside its dead zone",
         [](InputSystem& in) { in.injectControllerAxis(0, ControllerAxis::LeftX, 0.14f); },
         {0.0f, 0.0f, 0.0f}},
        {"stick up, past the dead zone, rescaled",
         [](InputSystem& in) { in.injectControllerAxis(0, ControllerAxis::LeftY, 0.575f); },
         {-0.5f, 0.0f, 0.0f}},
        {"injected rate",
         [](InputSystem& in) {
             in.injectGyroRate({0.3f, -0.2f, 0.1f});
         },
         {0.3f, -0.2f, 0.1f}},
    };
    // Each case runs a second time with the gyroscope disabled, where the same input must give
    // exactly zero.
    for (const GyroCase& c : cases) {
        glm::vec3 rate = rateAfterOneFrame(c.feed);
        EXPECT_NEAR(rate.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(rate.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(rate.z, c.expected.z, 1e-4f) << c.name;
        EXPECT_EQ(rateAfterOneFrame(c.feed, /*enabled*/ false), glm::vec3(0.0f)) << c.name << ", disabled";
    }
}

TEST(GyroEmulationTest, RatesLastAsLongAsTheirCause) {
    EngineOptions options;
    // A frame twice as long as in the table above shows that mouse motion is divided by the
    // frame's real length.
    options.fixedFrameStep = 1.0 / 30.0;
    Engine engine(options);
    auto& input = *addStandardSubsystems(engine, {.input = true}).input;
    input.gyroEmulation().model = GyroModel::Rates;
    input.gyro().setEnabled(true);
    input.gyro().setUpdateInterval(0.01f);
    EXPECT_FLOAT_EQ(input.gyro().updateInterval(), 0.01f);

    // The three causes land on different axes, the key on x, the mouse on y and the injected rate
    // on z, so the next frame shows which of them lasted.
    input.injectKey(Key::S, true);
    input.injectGyroRate({0.0f, 0.0f, 2.0f});
    input.injectMouseButton(MouseButton::Right, true);
    input.injectMouseMove({30, 0});
    engine.frame();
    // 30 pixels in a 1/30 s frame are 900 pixels per second.
    EXPECT_NEAR(input.gyro().rotationRateUnbiased().y, 900.0f * 0.005f, 1e-3f);
    engine.frame();
    EXPECT_EQ(input.gyro().rotationRateUnbiased(), glm::vec3(0.5f, 0.0f, 0.0f))
        << "the key still holds, the injected rate and the mouse motion were for one frame";
    // Disabling takes effect at once, without a frame in between, although the key is still held.
    input.gyro().setEnabled(false);
    EXPECT_EQ(input.gyro().rotationRateUnbiased(), glm::vec3(0.0f));
}

} // namespace
} // namespace Corvane::Velomir::Platform
