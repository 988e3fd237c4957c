/*
 * Checks how the physics simulation moves rigid bodies by comparing velocities, positions and
 * trigger calls with values worked out by hand. The fixture builds an engine with physics, hands
 * out bodies on which nothing acts until a test asks for it, and can count fixed steps through a
 * callback, because the closed-form results hold for one exact number of steps. Tests set up
 * state, let simulated time pass and then read the bodies back. The trigger test reads its results
 * from a logging component placed on both objects.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;

constexpr float kStep = 0.02f; // the engine's fixed step

// Counts trigger calls and remembers who came.
class TriggerLog final : public Component, public TriggerHandler {
public:
    int enters = 0, exits = 0;
    // One entry per enter, in order of arrival; exits add nothing here.
    std::vector<std::string> tags;
    void onTriggerEnter(Collider& other) override {
        ++enters;
        tags.push_back(other.tag());
    }
    void onTriggerExit(Collider&) override { ++exits; }
};

class DynamicsTest : public EngineTest {
protected:
    PhysicsSystem& physics = *addStandardSubsystems(engine, {.physics = true}).physics;
    int steps = 0;

    // Makes a sphere of radius 0.5 with gravity and angular drag off, so that its motion comes
    // from what the test applies. A test that needs gravity turns it back on.
    RigidBody& ball(const std::string& name, glm::vec3 position, float mass = 1.0f) {
        SceneObject& o = engine.createObject(name);
        o.transform().setPosition(position);
        o.addComponent<SphereCollider>().setRadius(0.5f);
        auto& body = o.addComponent<RigidBody>();
        body.setMass(mass);
        body.setUseGravity(false);
        body.setAngularDrag(0.0f);
        return body;
    }
    // Call it once per test: a second registration would advance the same counter twice per step.
    // The callback also checks that the simulation passes the fixed step.
    void countSteps(Component& owner) {
        physics.onFixedStep(owner, [this](float dt) {
            EXPECT_FLOAT_EQ(dt, kStep);
            ++steps;
        });
    }
};

TEST_F(DynamicsTest, AForceAcceleratesTheBodyByFOverM) {
    RigidBody& body = ball("Ball", {0, 0, 0}, 2.0f);
    countSteps(body);
    bool pushing = true;
    // The flag is captured by reference, so clearing it later stops the force while the callback
    // stays registered.
    physics.onFixedStep(body, [&](float) {
        if (pushing)
            body.addForce({10, 0, 0});
    });
    runSeconds(1.0);
    ASSERT_EQ(steps, 50);
    // dv = F / m * dt each step; the position integrates the new velocity (semi-implicit Euler).
    EXPECT_NEAR(body.velocity().x, 10.0f / 2.0f * kStep * 50, 1e-4f);
    // With a = 10 / 2 = 5, step n moves the body by 5 * 0.02 * n * 0.02, and 1 + ... + 50 = 1275
    // gives 2.55. Moving by the old velocity would sum 0 to 49 and give 2.45, far outside the
    // tolerance.
    EXPECT_NEAR(body.transform().position().x, 5.0f * kStep * kStep * (50 * 51 / 2), 1e-3f);
    EXPECT_NEAR(body.velocity().y, 0.0f, 1e-6f);

    // The other force modes, each over one step.
    pushing = false;
    const float before = body.velocity().x;
    body.addForce({0, 0, 4}, ForceMode::Impulse);
    body.addForce({0, 3, 0}, ForceMode::VelocityChange);
    // Takes x from 5 to 5 - 50 * 0.02 = 4; dividing by the mass of 2 would leave 4.5.
    body.addForce({-50, 0, 0}, ForceMode::Acceleration);
    runSeconds(kStep);
    ASSERT_EQ(steps, 51);
    EXPECT_NEAR(body.velocity().z, 4.0f / 2.0f, 1e-4f);
    EXPECT_NEAR(body.velocity().y, 3.0f, 1e-4f);
    EXPECT_NEAR(body.velocity().x, before - 50.0f * kStep, 1e-4f) << "an acceleration ignores the mass";
}

TEST_F(DynamicsTest, DragSlowsABodyDownAsDocumented) {
    RigidBody& light = ball("Light", {0, 0, 0});
    // The spheres sit 10 units apart on y, so they cannot touch while they travel along x.
    RigidBody& heavy = ball("Heavy", {0, 10, 0});
    RigidBody& none = ball("None", {0, 20, 0});
    light.setDrag(1.0f);
    heavy.setDrag(3.0f);
    for (RigidBody* b : {&light, &heavy, &none}) {
        b->setVelocity({10, 0, 0});
        b->setAngularVelocity({0, 4, 0});
    }
    heavy.setAngularDrag(2.0f);
    countSteps(light);
    runSeconds(1.0);
    ASSERT_EQ(steps, 50);
    // v = v / (1 + drag * dt) at every step.
    EXPECT_NEAR(light.velocity().x, 10.0f / std::pow(1.0f + 1.0f * kStep, 50.0f), 1e-3f);
    // 1.06^50 is about 18.4, which leaves about 0.54. The light body keeps about 3.72, since
    // 1.02^50 is about 2.69.
    EXPECT_NEAR(heavy.velocity().x, 10.0f / std::pow(1.0f + 3.0f * kStep, 50.0f), 1e-3f);
    EXPECT_NEAR(none.velocity().x, 10.0f, 1e-4f);
    EXPECT_NEAR(heavy.angularVelocity().y, 4.0f / std::pow(1.0f + 2.0f * kStep, 50.0f), 1e-3f);
    EXPECT_NEAR(light.angularVelocity().y, 4.0f, 1e-3f);
    EXPECT_LT(heavy.transform().position().x, light.transform().position().x);
    EXPECT_LT(light.transform().position().x, none.transform().position().x);
}

TEST_F(DynamicsTest, TorqueSpinsABodyByItsInertia) {
    RigidBody& body = ball("Ball", {0, 0, 0}, 3.0f);
    const glm::vec3 inertia = body.inertiaTensor();
    EXPECT_NEAR(inertia.y, 0.4f * 3.0f * 0.25f, 1e-4f) << "a solid ball: 2/5 m r^2";
    physics.onFixedStep(body, [&body](float) { body.addTorque({0, 0.6f, 0}); });
    countSteps(body);
    runSeconds(0.5);
    // The inertia is 0.3, so the spin grows by 0.6 / 0.3 = 2 per second and reaches about 1 after
    // 25 steps. Using the counted steps keeps the expectation exact if the run is a step longer or
    // shorter.
    EXPECT_NEAR(body.angularVelocity().y, 0.6f / inertia.y * kStep * static_cast<float>(steps), 1e-3f);
    // Turning about +y rotates the body's forward axis toward +x.
    EXPECT_GT(body.transform().forward().x, 0.1f);
}

TEST_F(DynamicsTest, GravityDropsABodyOntoScenery) {
    SceneObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    // The box is 1 high and centred at y = -0.5, so its top lies at 0 and a ball of radius 0.5
    // rests at y = 0.5.
    ground.addComponent<BoxCollider>().setSize({20, 1, 20});
    RigidBody& body = ball("Ball", {0, 5, 0});
    body.setUseGravity(true);
    runSeconds(0.5);
    // The ball has fallen only about 1.2 of the 4.5 units to contact, so the ground has not yet
    // touched it.
    EXPECT_NEAR(body.velocity().y, -9.81f * 0.5f, 0.05f) << "free fall";
    runSeconds(3.0);
    EXPECT_NEAR(body.transform().position().y, 0.5f, 0.05f) << "resting on the ground";

    // Moving the transform from outside teleports the body.
    body.transform().setPosition({5, 3, 0});
    // Clears whatever speed is left, so the one step below adds just gravity's small drop of about
    // 0.004.
    body.setVelocity(glm::vec3(0.0f));
    runSeconds(kStep);
    EXPECT_NEAR(body.transform().position().x, 5.0f, 1e-4f);
    EXPECT_LT(body.transform().position().y, 3.0f);

    // A kinematic body ignores gravity and goes where its transform goes, shape and all.
    RigidBody& lift = ball("Lift", {-5, 4, 0});
    lift.setUseGravity(true);
    lift.setKinematic(true);
    runSeconds(0.5);
    EXPECT_EQ(lift.transform().position(), glm::vec3(-5, 4, 0));
    lift.transform().setPosition({-5, 8, 0});
    runSeconds(kStep * 2);
    // Aimed at the new height of 8: a shape left behind at y = 4 would be missed.
    auto hit = physics.raycast(Ray{{-5, 8, -10}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidBody(), &lift);
}

TEST_F(DynamicsTest, ATriggerReportsEachEnterAndExitOnceOnBothSides) {
    SceneObject& gate = engine.createObject("Gate");
    auto& trigger = gate.addComponent<BoxCollider>();
    // The gate spans -2 to 2, so a sphere of radius 0.5 overlaps it while its centre is within 2.5
    // of the middle.
    trigger.setSize(glm::vec3(4.0f));
    trigger.setTrigger(true);
    auto& gateLog = gate.addComponent<TriggerLog>();

    // A player moved by its transform (as the flight path moves the aeroplane).
    SceneObject& player = engine.createObject("Player");
    player.setTag("Player");
    player.addComponent<SphereCollider>().setRadius(0.5f);
    auto& playerLog = player.addComponent<TriggerLog>();
    // Moves of 0.5 keep the player inside for several frames in a row, which would show up as
    // extra enters if staying inside were reported again.
    for (float x = -10.0f; x <= 10.0f; x += 0.5f) {
        player.transform().setPosition({x, 0, 0});
        engine.frame();
    }
    runSeconds(0.1);
    EXPECT_EQ(gateLog.enters, 1);
    EXPECT_EQ(gateLog.exits, 1);
    // Must be an ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(gateLog.tags.size(), 1u);
    EXPECT_EQ(gateLog.tags.front(), "Player");
    EXPECT_EQ(playerLog.enters, 1) << "the collider that entered hears of it too";
    EXPECT_EQ(playerLog.exits, 1);

    // A body flying through, moved by the simulation.
    RigidBody& body = ball("Bird", {-10, 0, 0});
    body.object().setTag("Bird");
    body.setVelocity({10, 0, 0});
    runSeconds(2.0);
    EXPECT_EQ(gateLog.enters, 2);
    EXPECT_EQ(gateLog.exits, 2);
    EXPECT_EQ(gateLog.tags.back(), "Bird");
    EXPECT_GT(body.transform().position().x, 5.0f) << "a trigger does not stop what passes";

    // A collider switched off inside the trigger leaves without an exit; back on, it enters again.
    player.transform().setPosition({0, 0, 0});
    runSeconds(0.1);
    EXPECT_EQ(gateLog.enters, 3);
    player.setActive(false);
    // Time has to pass while the player is off, so that the simulation sees it gone before it
    // returns.
    runSeconds(0.1);
    player.setActive(true);
    runSeconds(0.1);
    EXPECT_EQ(gateLog.enters, 4);
    // Still the two exits from the player's and the bird's crossings; switching the collider off
    // added none.
    EXPECT_EQ(gateLog.exits, 2);
}

} // namespace
} // namespace Corvane::Velomir::Platform
