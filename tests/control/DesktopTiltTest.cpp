// How the desktop's stand-in for tilting the phone feels, measured on the aeroplane the gyro
// controller moves: a key steers while it is held and the hands bring the aeroplane back when it is
// let go; a mouse drag moves it in proportion to the drag; the sensitivity scales both; and the
// hands never tilt so far that letting go would throw the aeroplane past the centre.
#include <gtest/gtest.h>

#include "ControlRig.h"
#include "settings/Setting.h"

namespace Corvane::Velomir::InputController {
namespace {

using Platform::Key;
using Platform::MouseButton;
using Settings::Setting;
using Testing::ControlRig;
using Testing::kFrame;

class DesktopTiltTest : public ControlRig {
protected:
    void SetUp() override {
        BuildRig();
        engine.frame();
    }
    void Start(float radius = 26.0f) {
        manager->StopControl();
        engine.frame();
        manager->SetRadius(radius);
        manager->StartControl();
        engine.frame();
    }
    // The aeroplane's offset as a share of the circle's radius.
    glm::vec2 Offset() const { return PlayerXY() / manager->Radius(); }
    void Frames(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            engine.frame();
    }
    // A key held for `seconds`; the largest offset seen while it is held and soon after.
    float Hold(Key key, float seconds) {
        float peak = 0.0f;
        input.injectKey(key, true);
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            engine.frame();
            peak = std::max(peak, glm::length(Offset()));
        }
        input.injectKey(key, false);
        for (int i = 0; i < 30; ++i) {
            engine.frame();
            peak = std::max(peak, glm::length(Offset()));
        }
        return peak;
    }
    // A right-button drag of `pixels`, spread over `frames` frames.
    void Drag(glm::vec2 pixels, int frames = 10) {
        glm::vec2 at(640.0f, 360.0f);
        input.injectMouseMove(at);
        input.injectMouseButton(MouseButton::Right, true);
        engine.frame();
        for (int i = 0; i < frames; ++i) {
            at += pixels / static_cast<float>(frames);
            input.injectMouseMove(at);
            engine.frame();
        }
        input.injectMouseButton(MouseButton::Right, false);
        engine.frame();
    }
};

TEST_F(DesktopTiltTest, AKeySteersWhileHeldAndTheAeroplaneComesBackWhenItIsLetGo) {
    struct Case {
        Key key;
        float seconds;
        float peakAtLeast, peakAtMost; // share of the radius
    } const cases[] = {
        {Key::D, 0.15f, 0.1f, 0.35f},                               // a tap nudges
        {Key::A, 0.15f, 0.1f, 0.35f}, {Key::W, 0.15f, 0.05f, 0.3f}, // vertical sensitivity 4 of 6
        {Key::D, 1.5f, 0.95f, 1.0f},                                // held, it reaches the rim
        {Key::S, 1.5f, 0.95f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.key) << " for " << c.seconds << " s");
        Start();
        const float peak = Hold(c.key, c.seconds);
        EXPECT_GE(peak, c.peakAtLeast);
        EXPECT_LE(peak, c.peakAtMost + 1e-4f);
        Frames(2.0f);
        EXPECT_LT(glm::length(Offset()), 0.02f) << "back at the centre once the key is let go";
    }
}

TEST_F(DesktopTiltTest, TheSensitivityScalesHowFastAKeySteers) {
    // Frames of D held until the aeroplane is a quarter of the way out, at three sensitivities.
    auto framesToAQuarter = [&](int sensitivity) {
        Setting::SetSensitivityX(sensitivity);
        Start();
        input.injectKey(Key::D, true);
        int frames = 0;
        while (Offset().x < 0.25f && frames < 600) {
            engine.frame();
            ++frames;
        }
        input.injectKey(Key::D, false);
        Frames(2.0f);
        return frames;
    };
    const int low = framesToAQuarter(2), normal = framesToAQuarter(6), high = framesToAQuarter(10);
    EXPECT_GT(low, normal);
    EXPECT_GT(normal, high);
    EXPECT_LT(low, 600) << "even a low sensitivity gets there";
}

TEST_F(DesktopTiltTest, AMouseDragMovesTheAeroplaneInProportion) {
    // At the default sensitivities a drag moves the aeroplane 0.1 units a pixel sideways (level 0's
    // camera draws 10 pixels a unit there, at 720 pixels high) and two thirds of that vertically.
    struct Case {
        glm::vec2 drag;
        glm::vec2 units;
    } const cases[] = {
        {{40.0f, 0.0f}, {4.0f, 0.0f}},
        {{-120.0f, 0.0f}, {-12.0f, 0.0f}},
        {{0.0f, 60.0f}, {0.0f, 4.0f}},
        {{12.0f, 0.0f}, {1.2f, 0.0f}}, // a fifth of a pixel a frame, below a sensor's noise, not lost
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drag.x << ", " << c.drag.y);
        Start();
        Drag(c.drag, c.drag == glm::vec2(12.0f, 0.0f) ? 60 : 10);
        Frames(2.0f);
        EXPECT_NEAR(PlayerXY().x, c.units.x, std::abs(c.units.x) * 0.1f + 0.2f);
        EXPECT_NEAR(PlayerXY().y, c.units.y, std::abs(c.units.y) * 0.1f + 0.2f);
    }
}

TEST_F(DesktopTiltTest, TheHandsStopAtTheRimSoThatDraggingBackComesBackAtOnce) {
    Start(35.0f);
    Drag({900.0f, 0.0f});
    Frames(2.0f);
    EXPECT_GT(Offset().x, 0.98f);
    Drag({-90.0f, 0.0f});
    Frames(2.0f);
    // 90 pixels back are 9 units back from the rim, not lost on tilt past it.
    EXPECT_NEAR(PlayerXY().x, 35.0f - 9.0f, 1.0f);
    // A key held on top of the dragged tilt goes no further, and letting it go leaves the drag.
    const float dragged = PlayerXY().x;
    Hold(Key::D, 1.0f);
    Frames(2.0f);
    EXPECT_NEAR(PlayerXY().x, dragged, 0.5f);
}

TEST_F(DesktopTiltTest, APausedSensorKeepsTheHandsWhereTheyWere) {
    Start();
    input.injectKey(Key::D, true);
    Frames(0.3f);
    manager->HideControlUI(); // the pause menu switches the sensor off
    input.injectKey(Key::D, false);
    Frames(1.0f);
    const glm::vec2 held = PlayerXY();
    manager->ShowControlUI();
    Frames(2.0f);
    EXPECT_GT(held.x, 5.0f);
    EXPECT_LT(glm::length(Offset()), 0.02f) << "the key let go under the pause still brings it back";
}

} // namespace
} // namespace Corvane::Velomir::InputController
