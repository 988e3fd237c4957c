// The controllers a scene attaches on its own, without the control manager: the rim tap
// controller, the finger-follow gesture controller and the stick-tuning bench.
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "control/ClickController.h"
#include "control/GestureController.h"
#include "control/Joystick.h"
#include "control/RelativeController.h"
#include "platform/anim/TweenSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::InputController {
namespace {

using Platform::SceneObject;

constexpr glm::vec2 kScreen{1280.0f, 720.0f};
// The rim: 75 units in front of a 60-degree camera.
const float kRim = 75.0f * std::tan(glm::radians(30.0f));

float Degrees(glm::vec2 v) {
    return glm::degrees(std::atan2(v.y, v.x));
}

class StandaloneControl : public Testing::EngineTest {
protected:
    Platform::StandardSubsystems systems = addSubsystems({.tweens = true, .input = true});
    Platform::InputSystem& input = *systems.input;
    Platform::Camera* camera = nullptr;

    void SetUp() override {
        input.setScreenSize(glm::ivec2(kScreen));
        SceneObject& cameraObject = engine.createObject("RealCamera");
        cameraObject.setTag("MainCamera");
        camera = &cameraObject.addComponent<Platform::Camera>();
        camera->fieldOfView = 60.0f;
    }
    // An object under the camera, moved by a controller of type T.
    template <class T> T& Attach() {
        SceneObject& plane = engine.createObject("Plane", &camera->object().transform());
        return plane.addComponent<T>();
    }
    glm::vec2 Local(const Platform::Component& c) const { return glm::vec2(c.transform().localPosition()); }
};

// --- the rim tap controller

class ClickControl : public StandaloneControl {
protected:
    ClickController* click = nullptr;
    void SetUp() override {
        StandaloneControl::SetUp();
        click = &Attach<ClickController>();
        click->m_realCamera = camera;
        engine.frame();
    }
    // A tap at `tap`, then frames until the spin it starts is over, with a tap on the far side on
    // every other frame of it; the turn about z in degrees, followed frame by frame.
    float TapAndSpin(glm::vec2 tap) {
        float turned = 0.0f;
        float last = click->transform().localEulerAngles().z;
        input.injectTouchDown(0, tap);
        for (int frame = 0; frame < 120 && (frame == 0 || click->m_quickMoving); ++frame) {
            if (frame > 0) {
                if (frame % 2)
                    input.injectTouchUp(0, tap);
                else
                    input.injectTouchDown(0, kScreen - tap);
            }
            engine.frame();
            const float now = click->transform().localEulerAngles().z;
            turned += std::fmod(now - last + 540.0f, 360.0f) - 180.0f;
            last = now;
        }
        input.injectTouchUp(0, tap);
        engine.frame();
        return turned;
    }
};

TEST_F(ClickControl, StartsOnTheRightOfTheRim) {
    EXPECT_NEAR(click->m_radius, kRim, 1e-3f);
    EXPECT_FLOAT_EQ(click->m_diameter, 2.0f * click->m_radius);
    EXPECT_EQ(click->m_inputCenter, kScreen * 0.5f);
    EXPECT_FLOAT_EQ(click->m_screenCircleRadius, 360.0f);
    EXPECT_EQ(click->transform().localPosition(), glm::vec3(click->m_radius, 0.0f, 0.0f));
}

TEST_F(ClickControl, ATapOnTheOtherHalfSpinsAcrossAndTapsDuringTheSpinAreIgnored) {
    struct Case {
        const char* what;
        float startDegrees; // where on the rim the object waits
        glm::vec2 tap;
        float turns; // signed: + counter-clockwise
    };
    const Case cases[] = {
        // Straight across: the path is longer than the radius, two turns, away from the left tap.
        {"across", 0.0f, {200.0f, 360.0f}, 2.0f},
        // From near the top to just over it: a short hop, one turn.
        {"over the top", 80.0f, {600.0f, 710.0f}, 1.0f},
        // From the left back to the right: the turn goes the other way.
        {"back right", 180.0f, {1100.0f, 360.0f}, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float a = glm::radians(c.startDegrees);
        click->transform().setLocalPosition({kRim * std::cos(a), kRim * std::sin(a), 0.0f});
        click->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        const glm::vec2 goal = click->CalcMappingPos(c.tap - kScreen * 0.5f, false);
        // Every tap during the spin lands on the far side, and would send it back if heard.
        const float turned = TapAndSpin(c.tap);
        EXPECT_NEAR(turned, 360.0f * c.turns, 1.0f);
        EXPECT_FALSE(click->m_quickMoving);
        EXPECT_NEAR(Local(*click).x, goal.x, 1e-3f);
        EXPECT_NEAR(Local(*click).y, goal.y, 1e-3f);
        EXPECT_NEAR(glm::length(Local(*click)), kRim, 1e-3f);
        const float distance = glm::distance(glm::vec2(kRim * std::cos(a), kRim * std::sin(a)), goal);
        EXPECT_NEAR(click->m_rotateTime, distance * 0.4f / (2.0f * kRim), 1e-5f);
    }
}

TEST_F(ClickControl, AFingerAboveOnItsOwnHalfClimbsAlongTheRimAndStopsAtItsHeight) {
    const glm::vec2 finger{1000.0f, 660.0f};
    const float goal = Degrees(click->CalcMappingPos(finger - kScreen * 0.5f, true));
    ASSERT_GT(goal, 50.0f);
    input.injectTouchDown(0, finger);
    float last = Degrees(Local(*click));
    float fastest = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        // A finger held down trembles a pixel: it keeps moving.
        input.injectTouchMove(0, finger + glm::vec2(0.0f, frame % 2 ? 0.5f : -0.5f));
        engine.frame();
        const float now = Degrees(Local(*click));
        fastest = std::max(fastest, now - last);
        last = now;
        EXPECT_NEAR(glm::length(Local(*click)), kRim, 1e-3f);
        EXPECT_EQ(click->transform().localPosition().z, 0.0f);
    }
    EXPECT_NEAR(fastest, 3.0f, 1e-3f) << "180 degrees a second at 60 frames a second";
    EXPECT_LT(std::abs(last - goal), 1.0f);
    EXPECT_LE(last, goal + 1e-3f) << "it never passes the finger";

    // Lower down on the same side it glides back down, clockwise.
    const glm::vec2 below{1000.0f, 100.0f};
    const float low = Degrees(click->CalcMappingPos(below - kScreen * 0.5f, true));
    for (int frame = 0; frame < 90; ++frame) {
        input.injectTouchMove(0, below + glm::vec2(0.0f, frame % 2 ? 0.5f : -0.5f));
        engine.frame();
    }
    EXPECT_LT(std::abs(Degrees(Local(*click)) - low), 1.0f);
}

// --- the finger-follow controller

class GestureControl : public StandaloneControl {
protected:
    GestureController* gesture = nullptr;
    void SetUp() override {
        StandaloneControl::SetUp();
        gesture = &Attach<GestureController>();
        engine.frame();
    }
    glm::vec3 Follow(glm::vec2 finger, double seconds = 1.0) {
        input.injectTouchDown(0, finger);
        runSeconds(seconds);
        input.injectTouchUp(0, finger);
        engine.frame();
        return gesture->transform().position();
    }
    glm::vec3 World(glm::vec2 screen) const { return camera->screenToWorldPoint({screen, 75.0f}); }
};

TEST_F(GestureControl, FollowsTheFingerInsideTheCircleAndClampsFarTouchesToItsEdge) {
    EXPECT_EQ(gesture->m_movableWidth, 1150);
    EXPECT_EQ(gesture->m_movableHeight, 590);
    EXPECT_FLOAT_EQ(gesture->m_maxMoveRadius, 360.0f);
    EXPECT_EQ(gesture->m_center, glm::vec2(640.0f, 360.0f));

    struct Case {
        glm::vec2 finger, expected;
    };
    const Case cases[] = {
        {{700.0f, 400.0f}, {700.0f, 400.0f}},         // inside: as it is
        {{1240.0f, 360.0f}, {1000.0f, 360.0f}},       // far right: to the edge
        {{640.0f + 400.0f, 60.0f}, {928.0f, 144.0f}}, // far below right: the direction is kept
        {{100.0f, 700.0f}, glm::vec2(640.0f, 360.0f) + glm::normalize(glm::vec2(-540.0f, 340.0f)) * 360.0f},
    };
    for (const Case& c : cases) {
        const glm::vec2 p = gesture->GetMovePos(c.finger);
        EXPECT_NEAR(p.x, c.expected.x, 0.05f) << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(p.y, c.expected.y, 0.05f) << c.finger.x << "," << c.finger.y;
    }

    // On the right edge of the circle the object is at the rim's distance from the view's centre.
    const glm::vec3 at = Follow({1240.0f, 360.0f});
    EXPECT_NEAR(at.x, kRim, 0.01f);
    EXPECT_NEAR(at.y, 0.0f, 0.01f);
    EXPECT_NEAR(at.z, 75.0f, 0.01f);
}

TEST_F(GestureControl, SmoothsTowardTheFingerAndLeavesTheCornerBandAlone) {
    const glm::vec3 goal = World({900.0f, 500.0f});
    input.injectTouchDown(0, {900.0f, 500.0f});
    engine.frame();
    const float firstStep = glm::distance(gesture->transform().position(), glm::vec3(0.0f));
    EXPECT_GT(firstStep, 0.0f);
    EXPECT_LT(firstStep, glm::length(goal) * 0.5f) << "smoothed, not jumped";
    runSeconds(1.0);
    EXPECT_LT(glm::distance(gesture->transform().position(), goal), 0.01f);
    input.injectTouchUp(0, {900.0f, 500.0f});
    engine.frame();

    // In the top-right band: ignored. At the top edge left of the band: followed.
    const glm::vec3 before = gesture->transform().position();
    EXPECT_EQ(Follow({1200.0f, 650.0f}), before);
    const glm::vec3 followed = Follow({1100.0f, 715.0f});
    EXPECT_GT(glm::distance(followed, before), 1.0f);
    EXPECT_LT(glm::distance(followed, World(gesture->GetMovePos({1100.0f, 715.0f}))), 0.01f);
}

// --- the stick-tuning bench

class StickBench : public StandaloneControl {
protected:
    RelativeController* bench = nullptr;
    Platform::RectTransform* background = nullptr;
    Platform::RectTransform* knob = nullptr;
    Platform::Text* speedText = nullptr;
    Platform::Text* sizeText = nullptr;
    Joystick* stick = nullptr;

    void SetUp() override {
        StandaloneControl::SetUp();
        Platform::Engine::ConstructionScope scope(engine);
        SceneObject& stickObject = engine.createObject("Joystick");
        background = &stickObject.addComponent<Platform::RectTransform>();
        SceneObject& knobObject = engine.createObject("Knob", &stickObject.transform());
        knob = &knobObject.addComponent<Platform::RectTransform>();
        stick = &stickObject.addComponent<Joystick>();
        stick->mJoystickGraphic = knob;
        speedText = &engine.createObject("Speed").addComponent<Platform::Text>();
        sizeText = &engine.createObject("Size").addComponent<Platform::Text>();
        bench = &Attach<RelativeController>();
        bench->Joystick = stick;
        bench->m_realCamera = camera;
        bench->m_stickBg = background;
        bench->m_sitckGraphic = knob;
        bench->m_speedText = speedText;
        bench->m_stickSizeText = sizeText;
    }
    void Begin() { engine.frame(); }
};

TEST_F(StickBench, ButtonsStepSpeedAndSizeAndTheReadoutsShowThem) {
    Begin();
    EXPECT_EQ(background->sizeDelta, glm::vec2(480.0f));
    EXPECT_EQ(knob->sizeDelta, glm::vec2(240.0f));
    bench->PlusSpeed();
    bench->PlusSpeed();
    EXPECT_EQ(speedText->text(), "当前速度:40");
    bench->PlusSize();
    EXPECT_EQ(background->sizeDelta, glm::vec2(490.0f));
    EXPECT_EQ(knob->sizeDelta, glm::vec2(245.0f));
    EXPECT_EQ(sizeText->text(), "当前大小:490*490");
    // The buttons reach it by name.
    bench->object().sendMessage("MinusSize");
    bench->object().sendMessage("MinusSpeed");
    EXPECT_EQ(sizeText->text(), "当前大小:480*480");
    EXPECT_EQ(speedText->text(), "当前速度:30");
}

TEST_F(StickBench, TheSpeedStopsAboveZeroAndTheObjectStillFollows) {
    Begin();
    for (int i = 0; i < 5; ++i)
        bench->MinusSpeed();
    EXPECT_EQ(bench->m_speed, RelativeController::k_minSpeed);
    EXPECT_EQ(speedText->text(), "当前速度:10");
    // Full right on the stick: the object settles on the circle's right, never NaN on the way.
    for (int frame = 0; frame < 900; ++frame) {
        bench->OnValueChange({1.0f, 0.0f});
        engine.frame();
        ASSERT_TRUE(std::isfinite(bench->transform().localPosition().x));
    }
    EXPECT_NEAR(Local(*bench).x, kRim, 0.05f);
    EXPECT_NEAR(Local(*bench).y, 0.0f, 1e-4f);
    // Sitting on the target (distance 0, smoothing time 0) keeps it there.
    bench->OnValueChange({1.0f, 0.0f});
    EXPECT_NEAR(Local(*bench).x, kRim, 0.05f);
}

TEST_F(StickBench, FollowsTheStickFasterAtAHigherSpeed) {
    Begin();
    auto travelled = [&](float speed) {
        bench->transform().setLocalPosition(glm::vec3(0.0f));
        bench->velocity = glm::vec3(0.0f);
        bench->m_speed = speed;
        for (int frame = 0; frame < 10; ++frame) {
            stick->SetAxis({0.0f, 1.0f});
            engine.frame();
        }
        return Local(*bench).y;
    };
    const float slow = travelled(10.0f), fast = travelled(80.0f);
    EXPECT_GT(slow, 0.0f);
    EXPECT_GT(fast, slow);
    EXPECT_LE(fast, kRim + 1e-3f);
}

} // namespace
} // namespace Corvane::Velomir::InputController
