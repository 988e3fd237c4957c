// The control manager: radius and speed scaling, the offset geometry with its locks, the shared
// follow step, and how the modes switch the gyroscope and the stick.
#include <gtest/gtest.h>

#include "ControlRig.h"
#include "settings/Setting.h"

namespace Corvane::Velomir::InputController {
namespace {

using Settings::Setting;
using Testing::ControlRig;

// Each test gets a newly built rig, so a radius, lock or player pose set in one does not reach the
// next. Several tests declare a local vector named input, which hides the rig's input system; in
// the tests without one, input means that system.
class ControlManagerTest : public ControlRig {
protected:
    void SetUp() override {
        BuildRig();
        engine.frame(); // starts everything; frame time is now 1/60 s
    }
};

// The rate is 26 / radius, so rate x radius stays at 26 and a controller that scales its input by
// it moves the player equally fast at any radius. A new manager already has rate 1.
TEST_F(ControlManagerTest, RadiusSetsTheSpeedScale) {
    EXPECT_FLOAT_EQ(manager->radiusRate, 1.0f);
    struct Case {
        float radius;
        float rate;
    } const cases[] = {{26.0f, 1.0f}, {35.0f, 26.0f / 35.0f}, {13.0f, 2.0f}};
    for (const auto& c : cases) {
        manager->SetRadius(c.radius);
        EXPECT_EQ(manager->Radius(), c.radius);
        EXPECT_FLOAT_EQ(manager->radiusRate, c.rate) << c.radius;
    }
    manager->SetRadius(35.0f);
    EXPECT_NEAR(manager->radiusRate, 0.743f, 0.0005f);
}

// CalcPos changes its argument: it zeroes locked axes, shortens a vector longer than 1 to length
// 1, and returns the stored result times the radius. For example (3, 4) has length 5, is stored as
// (0.6, 0.8) and gives (18, 24) at radius 30. Locks come first: (-2, 0.5) with y locked becomes
// (-2, 0) and then (-1, 0), where clamping first would leave x at about -0.97.
TEST_F(ControlManagerTest, CalcPosLocksClampsAndWritesBack) {
    struct Case {
        const char* name;
        bool lockX, lockY;
        glm::vec2 in, stored;
    } const cases[] = {
        {"inside the disc", false, false, {0.3f, 0.4f}, {0.3f, 0.4f}},
        {"outside is normalised", false, false, {3.0f, 4.0f}, {0.6f, 0.8f}},
        {"on the rim stays", false, false, {0.6f, -0.8f}, {0.6f, -0.8f}},
        {"x lock", true, false, {0.9f, 0.9f}, {0.0f, 0.9f}},
        {"y lock, then clamped", false, true, {-2.0f, 0.5f}, {-1.0f, 0.0f}},
        {"both locks", true, true, {0.5f, 0.5f}, {0.0f, 0.0f}},
    };
    manager->SetRadius(30.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set anew for each case, so no lock carries over from the one before.
        manager->LockAxis(c.lockX, c.lockY);
        glm::vec2 input = c.in;
        const glm::vec2 offset = manager->CalcPos(input);
        EXPECT_NEAR(input.x, c.stored.x, 1e-6f);
        EXPECT_NEAR(input.y, c.stored.y, 1e-6f);
        EXPECT_NEAR(offset.x, c.stored.x * 30.0f, 1e-5f);
        EXPECT_NEAR(offset.y, c.stored.y * 30.0f, 1e-5f);
    }
    manager->CancelAxisLock();
    EXPECT_FALSE(manager->XAxisLocked());
    EXPECT_FALSE(manager->YAxisLocked());
}

// FollowStep adds the delta to the input, turns it into an offset through CalcPos and moves the
// player part of the way there. At the starting radius of 26 an input of 0.5 gives an offset of
// 13.
TEST_F(ControlManagerTest, FollowStepMovesByTheDampedFactorAndBanks) {
    struct Case {
        const char* name;
        float damping;
        float factor;
    } const cases[] = {{"gyro", gyro->m_Damping, 0.0624f}, {"stick", stick->m_Damping, 0.0749f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The player has to start at the centre, or position / offset would not equal the factor
        // of a single step.
        manager->ResetPlayer();
        glm::vec2 input(0.0f);
        const glm::vec2 offset = manager->FollowStep(player->transform(), input, {0.5f, 0.0f}, c.damping);
        EXPECT_EQ(offset, glm::vec2(13.0f, 0.0f));
        EXPECT_NEAR(PlayerXY().x / offset.x, c.factor, 0.0005f);
        EXPECT_EQ(player->transform().localPosition().z, 0.0f);
        // Still 13 x (1 - factor) to go to the right: banks by half a degree per unit, negative.
        EXPECT_NEAR(PlayerRoll(), (PlayerXY().x - 13.0f) * 0.5f, 1e-4f);
    }
}

TEST_F(ControlManagerTest, FrozenTimeAccumulatesWithoutMoving) {
    engine.time().timeScale = 0.0f;
    // Runs a frame so that the zero time scale reaches the frame time the follow step uses.
    engine.frame();
    glm::vec2 input(0.0f);
    manager->FollowStep(player->transform(), input, {0.3f, 0.1f}, 0.5f);
    manager->FollowStep(player->transform(), input, {0.3f, 0.1f}, 0.5f);
    EXPECT_EQ(PlayerXY(), glm::vec2(0.0f));
    // Two deltas of 0.3 and 0.1 add up in full, as (0.6, 0.2) is still inside the unit disc and is
    // not clamped.
    EXPECT_NEAR(input.x, 0.6f, 1e-6f);
    EXPECT_NEAR(input.y, 0.2f, 1e-6f);
}

TEST_F(ControlManagerTest, LockAndResetActThroughTheFollowStep) {
    glm::vec2 input(0.0f);
    // The deltas would add up to 2 on each axis, but the clamp holds the input on the rim at about
    // (0.71, 0.71). The player therefore closes in on about 18.4 on each axis.
    for (int i = 0; i < 200; ++i)
        manager->FollowStep(player->transform(), input, {0.01f, 0.01f}, 0.5f);
    const glm::vec2 before = PlayerXY();
    ASSERT_GT(before.x, 10.0f);

    // Locking x pulls the player back by interpolation, not at once; unlocking restores nothing.
    manager->LockAxis(true, false);
    // A zero delta still applies the lock and moves the player, since the step runs CalcPos on the
    // stored input each time. The target x drops to 0, yet one step covers less than a tenth of
    // the way.
    manager->FollowStep(player->transform(), input, {0.0f, 0.0f}, 0.5f);
    EXPECT_EQ(input.x, 0.0f);
    EXPECT_GT(PlayerXY().x, 0.9f * before.x);
    EXPECT_LT(PlayerXY().x, before.x);
    manager->CancelAxisLock();
    manager->FollowStep(player->transform(), input, {0.0f, 0.0f}, 0.5f);
    // The lock wrote 0 into the input itself, so the earlier x is gone and unlocking cannot bring
    // it back.
    EXPECT_EQ(input.x, 0.0f);

    // Reset centres and levels the player, but the controller's input is its own.
    const glm::vec2 kept = input;
    manager->ResetPlayer();
    EXPECT_EQ(player->transform().localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(player->transform().localRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(input, kept);
    // The kept input still points up, so the next step pulls the player off centre again. A
    // controller that wants to start from the centre must clear its own input as well.
    manager->FollowStep(player->transform(), input, {0.0f, 0.0f}, 0.5f);
    EXPECT_GT(PlayerXY().y, 0.0f);
}

// Settings are stored before the mode is chosen, and the gyro controller is expected to show them
// after the switch. Each sensitivity step is worth 0.02: 3 gives 0.06 and 10 gives 0.2.
TEST_F(ControlManagerTest, ModesSwitchTheGyroscopeAndTheStick) {
    Setting::SetReverseX(true);
    Setting::SetSensitivityX(3);
    Setting::SetSensitivityY(10);

    manager->SetControlMode(ControlMode::Gyro);
    EXPECT_TRUE(input.gyro().enabled());
    EXPECT_FALSE(joystick->object().activeSelf());
    EXPECT_TRUE(gyro->ReverseX());
    EXPECT_FALSE(gyro->ReverseY());
    EXPECT_FLOAT_EQ(gyro->m_gyroFactorX, 0.06f);
    EXPECT_FLOAT_EQ(gyro->m_gyroFactorY, 0.2f);

    manager->SetControlMode(ControlMode::Joystick);
    EXPECT_FALSE(input.gyro().enabled());
    EXPECT_TRUE(joystick->object().activeSelf());
    EXPECT_TRUE(stick->JoystickEnabled());
    EXPECT_EQ(manager->GetControlMode(), ControlMode::Joystick);

    // An unknown value is stored but touches neither controller.
    manager->SetControlMode(static_cast<ControlMode>(5));
    EXPECT_FALSE(input.gyro().enabled());
    EXPECT_TRUE(joystick->object().activeSelf());
    EXPECT_EQ(static_cast<int>(manager->GetControlMode()), 5);
}

// Only a stored 1 starts the stick; 0 and the unknown 7 both start the gyro controller. The sensor
// is switched on for 0 but not for 7, which therefore steers without a running sensor.
TEST_F(ControlManagerTest, StartControlFollowsTheStoredMode) {
    struct Case {
        int stored;
        bool stickShown, gyroOn, gyroSteers;
    } const cases[] = {{1, true, false, false}, {0, false, true, true}, {7, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        engine.preferences().setInt("control_mode", c.stored);
        // Turns the sensor off by hand, so that case 7 does not inherit it switched on from case
        // 0.
        input.gyro().setEnabled(false);
        manager->StopControl();
        // A stopped movement task ends at its next step, so one frame lets it finish before the
        // new start.
        engine.frame();
        manager->StartControl();
        EXPECT_EQ(joystick->object().activeSelf(), c.stickShown);
        EXPECT_EQ(input.gyro().enabled(), c.gyroOn);
        EXPECT_EQ(gyro->IsControlling(), c.gyroSteers);

        manager->StopControl();
        EXPECT_FALSE(gyro->IsControlling());
        EXPECT_FALSE(joystick->object().activeSelf());
    }
}

TEST_F(ControlManagerTest, HidingTheControlUiFollowsTheMode) {
    // Stick mode: the stick goes and comes back; the gyroscope is left alone.
    engine.preferences().setInt("control_mode", 1);
    manager->StartControl();
    // Switched on by hand, although stick mode does not need it, so that a HideControlUI that
    // wrongly touched the sensor would be noticed.
    input.gyro().setEnabled(true);
    manager->HideControlUI();
    EXPECT_FALSE(joystick->object().activeSelf());
    EXPECT_TRUE(input.gyro().enabled());
    manager->ShowControlUI();
    EXPECT_TRUE(joystick->object().activeSelf());

    // Tilt mode: the gyroscope goes off and on; the stick stays hidden.
    engine.preferences().setInt("control_mode", 0);
    // Starts again without a stop in between, going straight from stick to tilt mode.
    manager->StartControl();
    manager->HideControlUI();
    EXPECT_FALSE(input.gyro().enabled());
    EXPECT_FALSE(joystick->object().activeSelf());
    // Hiding pauses the sensor but does not end steering, so ShowControlUI can resume without
    // another StartControl.
    EXPECT_TRUE(gyro->IsControlling());
    manager->ShowControlUI();
    EXPECT_TRUE(input.gyro().enabled());
    EXPECT_FALSE(joystick->object().activeSelf());
}

} // namespace
} // namespace Corvane::Velomir::InputController
