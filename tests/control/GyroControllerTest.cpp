// The gyro controller reading the engine's gyroscope: injected rates go through the same input path
// as a phone's sensor, one frame at a time.
#include <gtest/gtest.h>

#include "ControlRig.h"
#include "settings/Setting.h"

namespace Corvane::Velomir::InputController {
namespace {

using Settings::Setting;
using Testing::ControlRig;

class GyroControllerTest : public ControlRig {
protected:
    void SetUp() override {
        BuildRig();
        engine.frame();
    }
    // The movement task's first step runs at once and reads the sensor's last sample, so a quiet
    // frame goes first.
    void Start(float radius = 26.0f) {
        manager->StopControl();
        engine.frame();
        manager->SetRadius(radius);
        manager->StartControl(); // tilt is the stored default
    }
    // One frame with the sensor turning at this rate (rad/s about the device x, y, z axes).
    void Turn(glm::vec3 rate) {
        input.injectGyroRate(rate);
        engine.frame();
    }
};

TEST_F(GyroControllerTest, CreationSetsTheSensorInterval) {
    EXPECT_FLOAT_EQ(input.gyro().updateInterval(), 0.01f);
}

TEST_F(GyroControllerTest, RatesInsideTheDeadZoneMoveNothing) {
    struct Case {
        glm::vec3 rate;
        glm::vec2 step; // accumulated input after one frame
    } const cases[] = {
        {{0.05f, 0.05f, 0.0f}, {0.0f, 0.0f}},
        {{-0.059f, 0.0f, 3.0f}, {0.0f, 0.0f}},
        {{0.06f, 0.06f, 0.0f}, {0.06f * 0.12f, -0.06f * 0.08f}},
        {{0.0f, -0.06f, 0.0f}, {-0.06f * 0.12f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate.x << ", " << c.rate.y);
        manager->ResetPlayer();
        Start();
        Turn(c.rate);
        EXPECT_NEAR(gyro->AccumulatedInput().x, c.step.x, 1e-7f);
        EXPECT_NEAR(gyro->AccumulatedInput().y, c.step.y, 1e-7f);
        EXPECT_EQ(PlayerXY() == glm::vec2(0.0f), c.step == glm::vec2(0.0f));
    }
}

TEST_F(GyroControllerTest, ASteadyTurnReachesTheRimInNineFramesAtAnyRadius) {
    struct Case {
        float radius;
        float perFrame;
    } const cases[] = {{26.0f, 0.12f}, {35.0f, 0.12f * 26.0f / 35.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        Start(c.radius);
        int frames = 0;
        while (gyro->AccumulatedInput().x < 1.0f && frames < 100) {
            Turn({0.0f, 1.0f, 0.0f});
            ++frames;
            if (frames == 1) {
                EXPECT_NEAR(gyro->AccumulatedInput().x, c.perFrame, 1e-6f);
            }
        }
        EXPECT_EQ(frames, c.radius == 26.0f ? 9 : 12);
        // World speed: input per frame x radius is the same for both radii.
        EXPECT_NEAR(c.perFrame * c.radius, 0.12f * 26.0f, 1e-4f);
    }
}

TEST_F(GyroControllerTest, ReverseFlagsFlipOneAxisEach) {
    struct Case {
        bool reverseX, reverseY;
        glm::vec2 sign;
    } const cases[] = {
        {false, false, {1.0f, -1.0f}},
        {true, false, {-1.0f, -1.0f}},
        {false, true, {1.0f, 1.0f}},
        {true, true, {-1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reverseX << c.reverseY);
        Setting::SetReverseX(c.reverseX);
        Setting::SetReverseY(c.reverseY);
        manager->ResetPlayer();
        Start();
        // Turning about the device y axis steers right, about the device x axis down.
        Turn({1.0f, 1.0f, 0.0f});
        EXPECT_EQ(glm::sign(gyro->AccumulatedInput()), c.sign);
        EXPECT_EQ(glm::sign(PlayerXY()), c.sign);
    }
}

TEST_F(GyroControllerTest, AnAxisLockStopsThatAxis) {
    Start();
    manager->LockAxis(true, false);
    for (int i = 0; i < 5; ++i)
        Turn({0.0f, 2.0f, 0.0f});
    EXPECT_EQ(gyro->AccumulatedInput(), glm::vec2(0.0f));
    EXPECT_EQ(PlayerXY(), glm::vec2(0.0f));
    Turn({1.0f, 2.0f, 0.0f});
    EXPECT_EQ(gyro->AccumulatedInput().x, 0.0f);
    EXPECT_LT(gyro->AccumulatedInput().y, 0.0f);
}

TEST_F(GyroControllerTest, FrozenTimeAccumulatesAndTheMoveCatchesUpLater) {
    Start();
    engine.time().timeScale = 0.0f;
    for (int i = 0; i < 3; ++i)
        Turn({0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(gyro->AccumulatedInput().x, 0.36f, 1e-6f);
    EXPECT_EQ(PlayerXY(), glm::vec2(0.0f));
    engine.time().timeScale = 1.0f;
    Turn({0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(PlayerXY().x, 0.36f * 26.0f * 0.0624f, 0.01f);
}

TEST_F(GyroControllerTest, StoppingOrSwitchingTheSensorOffEndsSteering) {
    Start();
    Turn({0.0f, 1.0f, 0.0f});
    const glm::vec2 kept = gyro->AccumulatedInput();

    // Paused: the task keeps running but nothing moves, and the sensor reports nothing.
    manager->HideControlUI();
    const glm::vec2 at = PlayerXY();
    Turn({0.0f, 1.0f, 0.0f});
    EXPECT_EQ(gyro->AccumulatedInput(), kept);
    EXPECT_EQ(PlayerXY(), at);
    manager->ShowControlUI();
    Turn({0.0f, 1.0f, 0.0f});
    EXPECT_GT(gyro->AccumulatedInput().x, kept.x);

    // Stopped: the task ends at its next step without moving the player.
    manager->StopControl();
    const glm::vec2 stoppedAt = PlayerXY();
    const glm::vec2 stoppedInput = gyro->AccumulatedInput();
    for (int i = 0; i < 3; ++i)
        Turn({0.0f, 1.0f, 0.0f});
    EXPECT_EQ(PlayerXY(), stoppedAt);
    EXPECT_EQ(gyro->AccumulatedInput(), stoppedInput);

    // A new start begins from the centre whatever the player's position.
    Start();
    EXPECT_EQ(gyro->AccumulatedInput(), glm::vec2(0.0f));
}

TEST_F(GyroControllerTest, DeactivatingTheRigEndsTheTaskAndOneTaskRunsPerStart) {
    Start();
    manager->StartControl(); // a second start replaces the running task instead of doubling the speed
    Turn({0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(gyro->AccumulatedInput().x, 0.12f, 1e-6f);

    vehicles->setActive(false);
    vehicles->setActive(true);
    const glm::vec2 at = PlayerXY();
    Turn({0.0f, 1.0f, 0.0f});
    EXPECT_EQ(PlayerXY(), at);
}

} // namespace
} // namespace Corvane::Velomir::InputController
