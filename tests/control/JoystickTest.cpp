// The on-screen stick driven by injected touches through the real input and event systems: its
// output curve, home position, touch placement and claiming, value rhythm and spring-back.
#include <cmath>
#include <gtest/gtest.h>

#include "ControlRig.h"

namespace Corvane::Velomir::InputController {
namespace {

using Testing::ControlRig;
using Testing::kScreen;
using Testing::kStickSize;

void ExpectVec(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Each test gets a fresh rig and must call Build itself before using the stick, because the mode
// and side differ between tests.
class JoystickTest : public ControlRig {
protected:
    // Mode and side are set in the rig's callback, before the stick is enabled and sees its first
    // frame. Clearing the values last means a test counts only what its own actions raise.
    void Build(StickMode mode = StickMode::Single, DoubleModePos pos = DoubleModePos::Left) {
        BuildRig([&](Joystick& j, Platform::SceneObject&) {
            j.SetStickControlMode(mode);
            j.SetDoubleModeStickPos(pos);
        });
        stick->SetJoystickEnable(true);
        engine.frame();
        values.clear();
    }
    // Puts a finger down at `at`, then drags it to `to` (one frame each).
    void Grab(glm::vec2 at, glm::vec2 to) {
        FingerDown(at);
        FingerMove(to);
    }
    // The claim is read from the event system: finger 0 must have pointer data whose drag target
    // is the stick's object. With no data for that finger the answer is false.
    bool Claimed() const {
        const Platform::PointerEventData* d = events.findPointerEventData(0);
        return d && d->pointerDrag.get() == &joystick->object();
    }
};

TEST_F(JoystickTest, OutputAppliesDeadZoneAndCurve) {
    Build();
    // Rows one and two have length 0.1, which still counts as inside the dead zone. Beyond it the
    // output is the direction times the squared length, so 0.5 gives 0.25. Input longer than 1 is
    // first cut to unit length: (3, 4) has length 5 and becomes (0.6, 0.8).
    struct Case {
        glm::vec2 set, raw, output;
    } const cases[] = {
        {{0.1f, 0.0f}, {0.1f, 0.0f}, {0.0f, 0.0f}},  {{0.06f, -0.08f}, {0.06f, -0.08f}, {0.0f, 0.0f}},
        {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.25f, 0.0f}}, {{0.0f, -1.0f}, {0.0f, -1.0f}, {0.0f, -1.0f}},
        {{3.0f, 4.0f}, {0.6f, 0.8f}, {0.6f, 0.8f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set.x << ", " << c.set.y);
        values.clear();
        joystick->SetAxis(c.set);
        ExpectVec(joystick->RawAxis(), c.raw);
        ExpectVec(joystick->JoystickAxis(), c.output);
        // SetAxis raises its value at once, with no frame run in between, and raises exactly one.
        ASSERT_EQ(values.size(), 1u);
        ExpectVec(values[0].value, c.output);
        // Without a drawing the knob shows the raw deflection, half the stick's width at full.
        ExpectVec(glm::vec2(knob->transform().localPosition()), c.raw * kStickSize * 0.5f);
    }
}

TEST_F(JoystickTest, HomePositionAndKnobSizeFollowModeAndWidth) {
    Build();
    // The stick's centre sits one width in from the left and bottom edges, measured from the
    // middle of a 1280 x 720 screen: 200 gives (-440, -160). Only Double with Right mirrors x to
    // 440; Single ignores the side, as the first row shows. The knob takes the width less its
    // truncated 0.4 share, so 201 - 80 = 121, where truncating 201 x 0.6 would give 120.
    struct Case {
        StickMode mode;
        DoubleModePos pos;
        float width;
        glm::vec2 origin;
        float knobSide;
    } const cases[] = {
        {StickMode::Single, DoubleModePos::Right, 200.0f, {200.0f - 640.0f, 200.0f - 360.0f}, 120.0f},
        {StickMode::Double, DoubleModePos::Left, 150.0f, {150.0f - 640.0f, 150.0f - 360.0f}, 90.0f},
        {StickMode::Double, DoubleModePos::Right, 200.0f, {640.0f - 200.0f, 200.0f - 360.0f}, 120.0f},
        // The width is truncated first; 201 x 0.4 truncates to 80.
        {StickMode::Single, DoubleModePos::Left, 201.7f, {201.0f - 640.0f, 201.0f - 360.0f}, 121.0f},
    };
    for (const auto& c : cases) {
        Joystick& made = MakeStick(c.width, [&](Joystick& j, Platform::SceneObject&) {
            j.SetStickControlMode(c.mode);
            j.SetDoubleModeStickPos(c.pos);
        });
        engine.frame();
        EXPECT_EQ(made.Origin(), c.origin);
        EXPECT_EQ(glm::vec2(made.transform().localPosition()), c.origin);
        EXPECT_EQ(made.ControlDivide(), 640.0f);
        EXPECT_EQ(Joystick::RectSize(*made.mJoystickGraphic), glm::vec2(c.knobSide));
    }
}

TEST_F(JoystickTest, AHeldFingerRaisesOneValuePerFrame) {
    Build();
    FingerDown({300.0f, 200.0f});
    // The stick's centre moves to the finger, so later deflection is measured from the touch
    // point. The press claims the finger, but dragging starts only with the first move.
    EXPECT_EQ(StickOnScreen(), glm::vec2(300.0f, 200.0f));
    EXPECT_TRUE(Claimed());
    EXPECT_FALSE(joystick->IsDragging());

    FingerMove({400.0f, 200.0f});
    EXPECT_TRUE(joystick->IsDragging());
    // A move of 100 pixels is half the 200-pixel stick, which is full deflection.
    ExpectVec(joystick->RawAxis(), {1.0f, 0.0f});
    // The drag event and the frame's tick must not both send, or listeners would get two values in
    // one frame.
    EXPECT_EQ(ValuesOfLastFrame().size(), 1u);

    // A still finger raises no drag events; the frame's tick sends the value instead.
    for (int i = 0; i < 3; ++i) {
        engine.frame();
        const auto frameValues = ValuesOfLastFrame();
        ASSERT_EQ(frameValues.size(), 1u);
        ExpectVec(frameValues[0], {1.0f, 0.0f});
    }

    FingerMove({350.0f, 250.0f});
    const auto moved = ValuesOfLastFrame();
    ASSERT_EQ(moved.size(), 1u);
    // The finger is (50, 50) from the touch point, so raw is (0.5, 0.5) with length sqrt(0.5).
    // Squaring the length means multiplying raw by it once more, about 0.354 on each axis.
    ExpectVec(moved[0], glm::vec2(0.5f, 0.5f) * std::sqrt(0.5f));
    ExpectVec(glm::vec2(knob->transform().localPosition()), {50.0f, 50.0f}, 1e-3f);
}

TEST_F(JoystickTest, ReleasedStickSpringsBackAndThenFallsSilent) {
    Build();
    Grab({300.0f, 200.0f}, {450.0f, 200.0f});
    // Cleared before the release, so a value raised in the release frame is counted too.
    values.clear();
    FingerUp({450.0f, 200.0f});
    EXPECT_FALSE(joystick->IsDragging());
    // The stick itself returns home at the release; only the deflection takes several frames to
    // decay.
    EXPECT_EQ(glm::vec2(joystick->transform().localPosition()), joystick->Origin());
    // Twelve frames outlast the nine values expected, so the silence afterwards is tested as well.
    for (int i = 0; i < 12; ++i)
        engine.frame();

    // Each frame of 1/60 s keeps 1 - 25/60 of the deflection; one value per frame.
    ASSERT_EQ(values.size(), 9u);
    float raw = 1.0f;
    for (std::size_t k = 0; k < values.size(); ++k) {
        SCOPED_TRACE(k + 1);
        raw = raw - raw * Testing::kFrame * 25.0f;
        EXPECT_EQ(values[k].frame, values[0].frame + static_cast<std::int64_t>(k));
        // Raw runs 0.583, 0.340, 0.198, 0.116, then 0.068, which is under the dead zone of 0.1.
        // From the fifth value on the output is therefore exactly zero, though raw is still
        // shrinking.
        if (k < 4)
            ExpectVec(values[k].value, {raw * raw, 0.0f}, 1e-5f);
        else
            EXPECT_EQ(values[k].value, glm::vec2(0.0f));
    }
    // Repeated scaling alone would leave about 0.008 after nine steps, so an exact zero shows that
    // the stick ends the decay by settling on it.
    EXPECT_EQ(joystick->RawAxis(), glm::vec2(0.0f));
}

TEST_F(JoystickTest, DoubleModeAnswersOnlyItsHalf) {
    // The split at 640 is half-open: 639 belongs to the left, and 640 itself to the right.
    struct Case {
        DoubleModePos pos;
        float x;
        bool accepted;
    } const cases[] = {
        {DoubleModePos::Left, 639.0f, true},
        {DoubleModePos::Left, 640.0f, false},
        {DoubleModePos::Right, 640.0f, true},
        {DoubleModePos::Right, 639.0f, false},
    };
    Build(StickMode::Double);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.pos) << " at " << c.x);
        joystick->SetDoubleModeStickPos(c.pos);
        FingerDown({c.x, 300.0f});
        // Comparing two booleans checks both outcomes in one line: an accepted touch moves the
        // stick under the finger, a refused one must not.
        EXPECT_EQ(StickOnScreen() == glm::vec2(c.x, 300.0f), c.accepted);
        EXPECT_EQ(Claimed(), c.accepted);
        FingerUp({c.x, 300.0f});
        EXPECT_EQ(glm::vec2(joystick->transform().localPosition()), joystick->Origin());
    }
}

TEST_F(JoystickTest, TouchesInTheSafeBandsAreIgnored) {
    Build();
    // The stick controller keeps 130 pixels along the right and top edges free.
    struct Case {
        glm::vec2 at;
        bool accepted;
    } const cases[] = {
        {{300.0f, kScreen.y - 100.0f}, false},
        {{kScreen.x - 100.0f, 300.0f}, false},
        {{300.0f, kScreen.y - 131.0f}, true},
        {{kScreen.x - 131.0f, 100.0f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        FingerDown(c.at);
        EXPECT_EQ(StickOnScreen() == c.at, c.accepted);
        EXPECT_EQ(Claimed(), c.accepted);
        FingerUp(c.at);
    }

    // A zero safe area removes the bands, so a touch 10 pixels below the top edge is now claimed.
    joystick->SetSafeArea(glm::vec2(0.0f));
    FingerDown({300.0f, kScreen.y - 10.0f});
    EXPECT_TRUE(Claimed());
    FingerUp({300.0f, kScreen.y - 10.0f});
}

// A control that takes the selection when pressed, found by a raycaster over the screen's top half.
class SelectingControl : public Platform::Component,
                         public Platform::PointerDownHandler,
                         public Platform::SelectHandler {
public:
    void onPointerDown(Platform::PointerEventData&) override {
        // The selection changes during the press itself, so it is already set when the stick
        // decides whether to take the same finger.
        engine().subsystem<Platform::EventSystem>()->setSelected(&object());
    }
    void onSelect() override {}
};

// Hits the control for any point above y = 360, wherever x is. It keeps a reference, so the
// control must outlive it.
class TopHalf : public Platform::UiRaycaster {
public:
    explicit TopHalf(Platform::SceneObject& control) : m_control(control) {}
    Platform::SceneObject* raycast(glm::vec2 p) override {
        return p.y > kScreen.y * 0.5f ? &m_control : nullptr;
    }

private:
    Platform::SceneObject& m_control;
};

TEST_F(JoystickTest, AFingerOnAControlThatTookTheSelectionIsNotTheSticks) {
    Build();
    Platform::SceneObject& control = engine.createObject("Control", &canvas->transform());
    control.addComponent<SelectingControl>();
    TopHalf raycaster(control);
    events.addRaycaster(raycaster);

    FingerDown({300.0f, 500.0f});
    EXPECT_EQ(events.selected(), &control);
    EXPECT_FALSE(Claimed());
    EXPECT_EQ(glm::vec2(joystick->transform().localPosition()), joystick->Origin());
    FingerUp({300.0f, 500.0f});

    // Pressing beside the control clears the selection before the stick looks.
    FingerDown({300.0f, 200.0f});
    EXPECT_EQ(events.selected(), nullptr);
    EXPECT_TRUE(Claimed());
    FingerUp({300.0f, 200.0f});
    // The raycaster is a local while the event system belongs to the fixture, so it has to be
    // unregistered before this scope ends.
    events.removeRaycaster(raycaster);
}

TEST_F(JoystickTest, HidingAndShowingSendsTheStickHome) {
    Build();
    FingerDown({300.0f, 200.0f});
    // Makes sure the touch really moved the stick; otherwise the check after showing it would pass
    // without proving anything.
    ASSERT_NE(glm::vec2(joystick->transform().localPosition()), joystick->Origin());
    // The finger is still down here, so hiding has to end the touch without any release event.
    stick->HideJoystick();
    stick->ShowJoystick();
    EXPECT_EQ(glm::vec2(joystick->transform().localPosition()), joystick->Origin());
    EXPECT_FALSE(joystick->IsDragging());
}

// Frames of a length the test sets, as a slow or hitching machine gives them.
class SteppedClock final : public Platform::FrameClock {
public:
    // Holds the test's variable by reference, so a new step counts from the next advance without
    // swapping the clock again.
    explicit SteppedClock(double& step) : m_step(step) {}
    double now() override { return m_now; }
    double advance() override {
        m_now += m_step;
        return m_step;
    }

private:
    double& m_step;
    double m_now = 0.0;
};

TEST_F(JoystickTest, AReleasedKnobComesHomeInsideItsRingAtAnyFrameRate) {
    double step = 1.0 / 60.0;
    auto live = engine.swapClock(std::make_unique<SteppedClock>(step));
    Build();
    const float ring = kStickSize * 0.5f;
    // A plain factor of 1 - 25 x step turns negative once a frame exceeds 1/25 s: -1.5 at 10
    // frames a second and -4 at 5. The slow rates check that the knob still settles where such a
    // factor would swing it ever further out.
    for (double framesPerSecond : {60.0, 30.0, 15.0, 10.0, 5.0}) {
        SCOPED_TRACE(framesPerSecond);
        step = 1.0 / 60.0;
        Grab({300.0f, 200.0f}, {450.0f, 200.0f});
        ASSERT_GT(glm::length(glm::vec2(knob->transform().localPosition())), ring * 0.9f);
        // Set before the release, so the release frame already has the long step, while the grab
        // ran at 1/60 s.
        step = 1.0 / framesPerSecond;
        FingerUp({450.0f, 200.0f});
        int frames = 0;
        // The cap of 60 frames turns a knob that never settles into a failed check instead of an
        // endless loop.
        while (joystick->RawAxis() != glm::vec2(0.0f) && frames < 60) {
            engine.frame();
            ++frames;
        }
        EXPECT_EQ(joystick->RawAxis(), glm::vec2(0.0f)) << "still deflected after " << frames << " frames";
        EXPECT_EQ(glm::vec2(knob->transform().localPosition()), glm::vec2(0.0f));
        EXPECT_LE(frames * step, 0.5) << "home within half a second";
        EXPECT_EQ(joystick->JoystickAxis(), glm::vec2(0.0f)) << "and steering nothing";
    }
    // The engine's own clock goes back before step goes out of scope, since the stepped clock
    // refers to it.
    engine.swapClock(std::move(live));
}

} // namespace
} // namespace Corvane::Velomir::InputController
