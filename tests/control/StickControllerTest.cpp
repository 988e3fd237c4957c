// The stick mode end to end: a finger on the stick steers the player through the control manager's
// follow step, at a rate of 0.2 of the circle per frame at full deflection.
#include <gtest/gtest.h>

#include "ControlRig.h"
#include "settings/Setting.h"

namespace Corvane::Velomir::InputController {
namespace {

using Testing::ControlRig;

class StickControllerTest : public ControlRig {
protected:
    void SetUp() override {
        BuildRig();
        Settings::Setting::SetControlMode(ControlMode::Joystick);
        engine.frame();
    }
};

TEST_F(StickControllerTest, StartingShowsTheStickAndSetsItsSafeArea) {
    EXPECT_FALSE(joystick->object().activeSelf());
    manager->StartControl();
    EXPECT_TRUE(joystick->object().activeSelf());
    EXPECT_FALSE(input.gyro().enabled());

    // The bands along the right and top edges are left to other buttons.
    FingerDown({1140.0f, 580.0f});
    EXPECT_EQ(StickOnScreen(), glm::vec2(1140.0f, 580.0f));
    FingerUp({1140.0f, 580.0f});
    FingerDown({1160.0f, 100.0f});
    EXPECT_EQ(glm::vec2(joystick->transform().localPosition()), joystick->Origin());
}

TEST_F(StickControllerTest, FullDeflectionReachesTheRimInFiveFrames) {
    struct Case {
        float radius;
        int frames;
    } const cases[] = {{26.0f, 5}, {35.0f, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        manager->SetRadius(c.radius);
        manager->StartControl();
        FingerDown({300.0f, 200.0f});
        FingerMove({500.0f, 200.0f});
        int frames = 1;
        EXPECT_NEAR(stick->input.x, 0.2f * manager->radiusRate, 1e-6f);
        while (stick->input.x < 1.0f - 1e-6f && frames < 50) {
            engine.frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_GT(PlayerXY().x, 0.0f);
        EXPECT_LT(PlayerRoll(), 0.0f); // banking while it catches up to the right

        // Let go: the spring-back's last values are zero, which re-centres the input and levels the
        // player where it is.
        FingerUp({500.0f, 200.0f});
        for (int i = 0; i < 10; ++i)
            engine.frame();
        const glm::vec2 at = PlayerXY();
        EXPECT_EQ(stick->input, glm::vec2(0.0f));
        EXPECT_EQ(player->transform().localRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_GT(at.x, 0.0f);
        engine.frame();
        EXPECT_EQ(PlayerXY(), at);

        manager->StopControl();
        manager->ResetPlayer();
        engine.frame();
    }
}

TEST_F(StickControllerTest, ValuesBeforeControlStartsMoveNothing) {
    stick->SetJoystickEnable(true);
    engine.frame();
    FingerDown({300.0f, 200.0f});
    FingerMove({500.0f, 200.0f});
    engine.frame();
    EXPECT_FALSE(values.empty());
    EXPECT_EQ(stick->input, glm::vec2(0.0f));
    EXPECT_EQ(PlayerXY(), glm::vec2(0.0f));
}

} // namespace
} // namespace Corvane::Velomir::InputController
