// The rigid-body aeroplane and its autopilot, flown in the physics step of a headless engine.
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "control/AeroplaneAiControlMod.h"
#include "control/AeroplaneControllerMod.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::InputController {
namespace {

using Platform::SceneObject;

// A light aeroplane whose turns are well damped.
constexpr float kDrag = 0.2f, kAngularDrag = 0.2f;

class FlightModel : public Testing::EngineTest {
protected:
    Platform::StandardSubsystems systems = addSubsystems({.physics = true});

    struct Aircraft {
        SceneObject* object;
        Platform::RigidBody* body;
        AeroplaneControllerMod* model;
        AeroplaneAiControlMod* pilot;
    };
    // An aeroplane of one unit of mass at `position`, nose along its rotation's forward; with an
    // autopilot unless told otherwise.
    Aircraft Make(glm::vec3 position, glm::quat rotation = glm::quat(1, 0, 0, 0), bool withPilot = true) {
        Platform::Engine::ConstructionScope scope(engine);
        SceneObject& plane = engine.createObject("SmallPlane");
        plane.transform().setPosition(position);
        plane.transform().setRotation(rotation);
        auto& body = plane.addComponent<Platform::RigidBody>();
        body.setMass(1.0f);
        body.setDrag(kDrag);
        body.setAngularDrag(kAngularDrag);
        // A wing-sized box: the body's inertia is that of its collider.
        plane.addComponent<Platform::BoxCollider>().setSize({6.0f, 1.0f, 5.0f});
        auto& model = plane.addComponent<AeroplaneControllerMod>();
        AeroplaneAiControlMod* pilot = withPilot ? &plane.addComponent<AeroplaneAiControlMod>() : nullptr;
        return {&plane, &body, &model, pilot};
    }
};

TEST_F(FlightModel, StartsAtItsInitialSpeedAndReadsItsAttitude) {
    // Nose 10 degrees up and the right wing 20 degrees down (a turn about the nose's axis).
    const glm::quat attitude = glm::angleAxis(glm::radians(-10.0f), glm::vec3(1, 0, 0)) *
                               glm::angleAxis(glm::radians(-20.0f), glm::vec3(0, 0, 1));
    Aircraft plane = Make({0, 300, 0}, attitude, false);
    engine.frame();
    EXPECT_NEAR(glm::length(plane.body->velocity()), 10.0f, 0.5f);
    plane.model->Move(0, 0, 0, 0, false);
    // The pitch is read off the level heading, so a banked nose reads a little lower.
    const float pitch = std::atan(std::tan(glm::radians(10.0f)) * std::cos(glm::radians(20.0f)));
    EXPECT_NEAR(plane.model->PitchAngle(), -pitch, glm::radians(0.2f));
    EXPECT_NEAR(std::abs(glm::degrees(plane.model->RollAngle())), 20.0f, 0.5f);
    EXPECT_GT(plane.model->ForwardSpeed(), 9.0f);
    // No hit below: the altitude is the height.
    EXPECT_NEAR(plane.model->Altitude(), 300.0f, 1.0f);
}

TEST_F(FlightModel, InputsAreClampedAndTheThrottleRunsAtItsChangeSpeed) {
    Aircraft plane = Make({0, 300, 0}, glm::quat(1, 0, 0, 0), false);
    engine.frame();
    const float dt = engine.time().fixedDeltaTime;
    for (int i = 0; i < 50; ++i)
        plane.model->Move(3.0f, -4.0f, 2.0f, 5.0f, false);
    EXPECT_EQ(plane.model->RollInput(), 1.0f);
    EXPECT_EQ(plane.model->PitchInput(), -1.0f);
    EXPECT_EQ(plane.model->YawInput(), 1.0f);
    EXPECT_EQ(plane.model->ThrottleInput(), 1.0f);
    EXPECT_NEAR(plane.model->Throttle(), 50 * dt * 0.3f, 1e-4f);
    EXPECT_NEAR(plane.model->EnginePower(), plane.model->Throttle() * 40.0f, 1e-4f);

    // Immobilised, the throttle runs down whatever is asked, and stays at 0.
    plane.model->Immobilize();
    for (int i = 0; i < 200; ++i)
        plane.model->Move(0, 0, 0, 1.0f, false);
    EXPECT_EQ(plane.model->Throttle(), 0.0f);
    plane.model->Reset();
    plane.model->Move(0, 0, 0, 1.0f, false);
    EXPECT_GT(plane.model->Throttle(), 0.0f);
}

TEST_F(FlightModel, AirBrakesMultiplyTheDragAndAltitudeIsMeasuredToTheGround) {
    SceneObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -1, 0});
    ground.addComponent<Platform::BoxCollider>().setSize({1000, 2, 1000});
    Aircraft plane = Make({0, 50, 0}, glm::quat(1, 0, 0, 0), false);
    engine.frame();
    plane.model->Move(0, 0, 0, 0, false);
    const float speed = glm::length(plane.body->velocity());
    EXPECT_NEAR(plane.body->drag(), kDrag + speed * 0.001f, 1e-4f);
    EXPECT_NEAR(plane.body->angularDrag(), kAngularDrag * plane.model->ForwardSpeed(), 1e-4f);
    plane.model->Move(0, 0, 0, 0, true);
    EXPECT_NEAR(plane.body->drag(), (kDrag + speed * 0.001f) * 3.0f, 1e-3f);
    // 50 above the ground's top at 0.
    EXPECT_NEAR(plane.model->Altitude(), 50.0f, 0.1f);
}

TEST_F(FlightModel, TheAutopilotClimbsOutThenFliesToItsTarget) {
    Aircraft plane = Make({0, 5, 0});
    SceneObject& target = engine.createObject("Target");
    target.transform().setPosition({600, 120, 600});
    plane.pilot->SetTarget(&target);
    runSeconds(2.0);
    // Climbing straight ahead: no bank and no yaw before the take-off height.
    EXPECT_FALSE(plane.pilot->m_TakenOff);
    EXPECT_EQ(plane.model->YawInput(), 0.0f);
    EXPECT_LT(std::abs(plane.model->RollAngle()), 1e-3f);
    float nearest = 1e9f;
    bool banked = false;
    for (int i = 0; i < 60; ++i) {
        runSeconds(0.5);
        const glm::vec3 at = plane.object->transform().position();
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        nearest = std::min(nearest, glm::distance(at, target.transform().position()));
        banked = banked || std::abs(plane.model->RollAngle()) > glm::radians(10.0f);
    }
    EXPECT_TRUE(plane.pilot->m_TakenOff);
    EXPECT_TRUE(banked) << "it banks into its turn toward the target, 45 degrees off its nose";
    EXPECT_LT(nearest, 60.0f) << "it reaches the target, 850 m away and 115 m up";
    EXPECT_LE(plane.model->ThrottleInput(), 0.5f);
}

TEST_F(FlightModel, WithoutATargetTheAutopilotLetsItGlideLevel) {
    Aircraft plane = Make({0, 400, 0}, glm::angleAxis(glm::radians(25.0f), glm::vec3(0, 0, 1)));
    runSeconds(10.0);
    EXPECT_EQ(plane.model->Throttle(), 0.0f);
    // The auto-levelling has taken the bank out.
    EXPECT_LT(std::abs(glm::degrees(plane.model->RollAngle())), 25.0f);
}

} // namespace
} // namespace Corvane::Velomir::InputController
