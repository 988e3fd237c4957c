/*
 * Checks what rays and sphere overlaps find among colliders, and that the answers follow changes
 * to layers, triggers, enabled state and position. Most tests place shapes at known distances,
 * query the physics system directly and compare the hit with the geometry, often with one shape
 * just inside the limit and one just outside. Several reuse the same colliders through a chain of
 * toggles, so the order of statements matters: a switch is usually put back before the next one is
 * tried. The last test builds its own engine, because it needs a collider that exists before
 * physics does.
 */
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;

class QueriesTest : public EngineTest {
protected:
    PhysicsSystem& physics = *addStandardSubsystems(engine, {.physics = true}).physics;

    // The default size is a unit cube, so its faces lie 0.5 from the given position.
    BoxCollider& box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f)) {
        SceneObject& o = engine.createObject(name);
        o.transform().setPosition(position);
        auto& c = o.addComponent<BoxCollider>();
        c.setSize(size);
        return c;
    }
};

TEST_F(QueriesTest, ARayPicksTheNearestOfTwoBoxes) {
    BoxCollider& far = box("Far", {0, 0, 20}); // made first, so creation order cannot decide
    BoxCollider& near = box("Near", {0, 0, 10});
    const Ray ahead{{0, 0, 0}, {0, 0, 1}};

    auto hit = physics.raycast(ahead);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->object(), &near.object());
    // The centre is at 10 and the half size is 0.5, so the front face is at 9.5.
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    // The limit of 9.0 ends the ray half a unit short of the near face.
    EXPECT_FALSE(physics.raycast(ahead, 9.0f)) << "beyond maxDistance";
    // Starts at the centre of the near box with a direction of length 2. The far face at 19.5 is
    // 9.5 units away; counting in multiples of the raw direction would report 4.75.
    hit = physics.raycast(Ray{{0, 0, 10}, {0, 0, 2}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->object(), &far.object()) << "a ray leaving a box does not hit it";
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f) << "measured along the normalised direction";
    near.object().setLayer(3);
    // Clears bit 3 alone, the layer just given to the near box, so the far box on another layer
    // stays visible.
    hit = physics.raycast(ahead, 100.0f, kAllLayers & ~(1u << 3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->object(), &far.object()) << "the layer mask skips the near box";
    // Put back so that the trigger check below depends on the trigger flag alone.
    near.object().setLayer(0);

    near.setTrigger(true);
    hit = physics.raycast(ahead, 100.0f, kAllLayers, TriggerQuery::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->object(), &far.object());
    near.setTrigger(false);

    // Colliders that are switched off do not count.
    near.setEnabled(false);
    hit = physics.raycast(ahead);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->object(), &far.object());
    EXPECT_NEAR(hit->distance, 19.5f, 1e-3f);
    // With the near collider still disabled, this leaves nothing for the ray to hit.
    far.object().setActive(false);
    EXPECT_FALSE(physics.raycast(ahead));
    near.setEnabled(true);
    EXPECT_TRUE(physics.raycast(ahead));
}

TEST_F(QueriesTest, ACameraRayThroughTheScreenCentrePicksTheNearestBox) {
    box("Far", {0, 1, 30}, glm::vec3(4.0f));
    box("Near", {0, 1, 15}, glm::vec3(4.0f));
    SceneObject& camObject = engine.createObject("Main Camera");
    // Level with the box centres, so the central ray runs straight along z and meets the near box
    // at 15 - 2 = 13.
    camObject.transform().setPosition({0, 1, 0});
    Camera& camera = camObject.addComponent<Camera>();
    const glm::vec2 centre = glm::vec2(camera.targetSize()) * 0.5f;

    auto hit = physics.raycast(camera.screenPointToRay(centre));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object().name(), "Near");
    EXPECT_NEAR(hit->point.z, 13.0f, 1e-3f);
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);

    // The same pick through the event system: a tap at the centre presses the near box.
    struct Pressed final : Component, PointerDownHandler {
        int downs = 0;
        void onPointerDown(PointerEventData&) override { ++downs; }
    };
    // Both boxes were created above under these names, so the lookups can be dereferenced.
    auto& nearPressed = engine.find("Near")->addComponent<Pressed>();
    auto& farPressed = engine.find("Far")->addComponent<Pressed>();
    StandardSubsystems systems = addSubsystems({.input = true, .events = true});
    auto& input = *systems.input;
    auto& events = *systems.events;
    // Input and camera must agree on the screen size, otherwise the tap's pixel would not be the
    // centre of the camera's view.
    input.setScreenSize(camera.targetSize());
    // The event system gets the pick in two parts: this turns a pixel into a ray, and the picker
    // below turns the ray into an object, or null when nothing is hit.
    events.setScreenToRay(
        [&camera](glm::vec2 p) -> std::optional<Ray> { return camera.screenPointToRay(p); });
    events.setWorldPicker([this](const Ray& r) -> SceneObject* {
        auto h = physics.raycast(r, 1000.0f);
        return h ? &h->object() : nullptr;
    });
    // Injected before the frame, which then carries the touch through both callbacks to the
    // handler.
    input.injectTouchDown(0, centre);
    engine.frame();
    EXPECT_EQ(nearPressed.downs, 1);
    EXPECT_EQ(farPressed.downs, 0);
}

TEST_F(QueriesTest, OverlapMeasuresToTheColliderSurface) {
    struct Case {
        const char* name;
        // Adds the collider to an object that is already placed, and returns it so the overlap
        // result can be compared by address.
        std::function<Collider&(SceneObject&)> make;
        float centreDistance; // of the collider's centre from the query point
        bool found;
    };
    // Returns a function, so the collider is built when its case runs. The captures are copies
    // because the parameters are gone by then.
    auto sphere = [](float radius, float scale = 1.0f) {
        return [radius, scale](SceneObject& o) -> Collider& {
            // The scale multiplies the radius: 0.5 * 2 = 1, so at a centre distance of 6.9 the
            // surface is 5.9 away.
            o.transform().setLocalScale(glm::vec3(scale));
            auto& c = o.addComponent<SphereCollider>();
            c.setRadius(radius);
            return c;
        };
    };
    auto cube = [](float size) {
        return [size](SceneObject& o) -> Collider& {
            auto& c = o.addComponent<BoxCollider>();
            c.setSize(glm::vec3(size));
            return c;
        };
    };
    // The query radius is 6. Apart from the last case, the surfaces lie 0.1 to one side of it; the
    // last box reaches 20 from its centre and so contains the query point.
    const std::vector<Case> cases = {
        {"point sphere just inside", sphere(0.0f), 5.9f, true},
        {"point sphere just outside", sphere(0.0f), 6.1f, false},
        {"point box just inside", cube(0.0f), 5.9f, true},
        {"point box just outside", cube(0.0f), 6.1f, false},
        {"box whose face is 5.9 away", cube(2.0f), 6.9f, true},
        {"box whose face is 6.1 away", cube(2.0f), 7.1f, false},
        {"sphere whose surface is 5.9 away", sphere(1.0f), 6.9f, true},
        {"scaled sphere whose surface is 5.9 away", sphere(0.5f, 2.0f), 6.9f, true},
        {"scaled sphere whose surface is 6.1 away", sphere(0.5f, 2.0f), 7.1f, false},
        {"query point inside a big box", cube(40.0f), 3.0f, true},
    };
    // Away from the origin, so mixing up local and world positions would change the results.
    const glm::vec3 query(10, 4, -3);
    const glm::vec3 direction = glm::normalize(glm::vec3(1, 0, 0));
    for (const Case& c : cases) {
        SceneObject& o = engine.createObject(c.name);
        o.transform().setPosition(query + direction * c.centreDistance);
        Collider& collider = c.make(o);
        EXPECT_EQ(physics.checkSphere(query, 6.0f), c.found) << c.name;
        auto all = physics.overlapSphere(query, 6.0f);
        EXPECT_EQ(all.size(), c.found ? 1u : 0u) << c.name;
        // The EXPECT above does not stop the test, so front() needs its own guard against an empty
        // result.
        if (c.found && !all.empty()) {
            EXPECT_EQ(all.front(), &collider) << c.name;
        }
        // Removes the object at once; one left over would be counted in the next case's size
        // check.
        engine.destroyImmediate(o);
    }
}

TEST_F(QueriesTest, OverlapSkipsWhatIsSwitchedOffMaskedOrATriggerWhenAsked) {
    // A box of size zero acts as a point at distance 3, well inside the radius of 6.
    BoxCollider& c = box("Rock", {3, 0, 0}, glm::vec3(0.0f));
    const glm::vec3 at(0, 0, 0);
    ASSERT_TRUE(physics.checkSphere(at, 6.0f));

    c.setEnabled(false);
    EXPECT_FALSE(physics.checkSphere(at, 6.0f)) << "disabled component";
    c.setEnabled(true);
    c.object().setActive(false);
    EXPECT_FALSE(physics.checkSphere(at, 6.0f)) << "inactive object";
    c.object().setActive(true);
    c.object().setLayer(7);
    EXPECT_FALSE(physics.checkSphere(at, 6.0f, 1u << 2)) << "layer masked out";
    // The layer stays 7 from here on, which does not matter below because those queries use the
    // default mask.
    EXPECT_TRUE(physics.checkSphere(at, 6.0f, 1u << 7));
    c.setTrigger(true);
    EXPECT_TRUE(physics.checkSphere(at, 6.0f));
    EXPECT_FALSE(physics.checkSphere(at, 6.0f, kAllLayers, TriggerQuery::Ignore));

    // A collider moved after the last step is found where it is now once the frame turns.
    c.setTrigger(false);
    c.object().transform().setPosition({50, 0, 0});
    engine.frame();
    EXPECT_FALSE(physics.checkSphere(at, 6.0f));
    // The new position is 2 units from this query point, so the collider has moved and not just
    // vanished.
    EXPECT_TRUE(physics.checkSphere({48, 0, 0}, 6.0f));
    c.object().transform().setPosition({0, 0, 0});
    // Pushes the new position to the physics without running a frame.
    physics.syncTransforms();
    EXPECT_TRUE(physics.checkSphere(at, 1.0f)) << "within the frame after syncTransforms";
}

TEST_F(QueriesTest, HeightFieldsAreGroundForRaysAndOverlaps) {
    // A slope rising 1 per unit along x over 5 x 4 samples, one unit apart, placed at (100, 2, 50).
    std::vector<float> heights;
    // Row by row, with the column index as the height: 0 1 2 3 4, four times over.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col)
            heights.push_back(static_cast<float>(col));
    SceneObject& terrain = engine.createObject("Terrain");
    terrain.setTag("Changjing");
    terrain.transform().setPosition({100, 2, 50});
    auto& field = terrain.addComponent<HeightFieldCollider>();
    // Columns come before rows; swapping them would turn the slope into a jagged surface.
    field.setHeights(5, 4, heights);

    auto hit = physics.raycast(Ray{{102.5f, 60, 51.5f}, {0, -1, 0}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &field);
    // x = 102.5 is 2.5 into the grid, where the slope is 2.5 high, plus the object's own height of
    // 2.
    EXPECT_NEAR(hit->point.y, 2.0f + 2.5f, 1e-3f);
    EXPECT_FALSE(physics.raycast(Ray{{99.0f, 60, 51.5f}, {0, -1, 0}})) << "off the grid";

    // Distances are to the slope itself, along its normal, not straight down.
    const glm::vec3 onSlope(102, 4, 51);
    const glm::vec3 normal = glm::normalize(glm::vec3(-1, 1, 0));
    EXPECT_TRUE(physics.checkSphere(onSlope + normal * 5.9f, 6.0f));
    EXPECT_FALSE(physics.checkSphere(onSlope + normal * 6.1f, 6.0f));
    // Straight down the slope is 6.1 away, yet it is found: the grid's upper edge at (104, 6) is
    // about 4.6 away.
    EXPECT_TRUE(physics.checkSphere(onSlope + glm::vec3(0, 6.1f, 0), 6.0f));
    auto found = physics.overlapSphere({101, 3, 51}, 1.0f);
    // The point lies on the slope at a grid corner, where several cells meet, and the collider is
    // still listed once.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->tag(), "Changjing");
}

TEST(PhysicsJoiningTest, BodiesAndCollidersMeetInAnyOrder) {
    Engine engine;
    // Made before the physics exists: joins when it is created.
    SceneObject& early = engine.createObject("Early");
    early.transform().setPosition({0, 0, 10});
    early.addComponent<BoxCollider>();
    auto& physics = *addStandardSubsystems(engine, {.physics = true}).physics;
    EXPECT_EQ(physics.colliderCount(), 1u);

    // The body first, its collider afterwards: the collider becomes part of the body.
    SceneObject& crate = engine.createObject("Crate");
    crate.transform().setPosition({0, 0, 5});
    auto& body = crate.addComponent<RigidBody>();
    body.setUseGravity(false);
    auto& shape = crate.addComponent<BoxCollider>();
    EXPECT_EQ(shape.attachedRigidBody(), &body);
    body.setVelocity({0, 3, 0});
    engine.runFor(0.5);
    // Follows the crate to about y = 1.5. The early box ends at y = 0.5, so this ray cannot hit it
    // by mistake.
    auto hit = physics.raycast(Ray{{0, crate.transform().position().y, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &shape) << "the body's collider moves with it";
    EXPECT_EQ(hit->rigidBody(), &body);
    EXPECT_GT(crate.transform().position().y, 1.0f);

    // Without the body the collider stays behind as scenery.
    body.setEnabled(false);
    EXPECT_EQ(shape.attachedRigidBody(), nullptr);
    // Taken after the body went off, so exact equality later proves that its velocity no longer
    // moves the crate.
    const glm::vec3 parked = crate.transform().position();
    engine.runFor(0.5);
    EXPECT_EQ(crate.transform().position(), parked);
    hit = physics.raycast(Ray{{0, parked.y, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &shape);
    body.setEnabled(true);
    EXPECT_EQ(shape.attachedRigidBody(), &body);
    EXPECT_NEAR(body.velocity().y, 3.0f, 1e-4f) << "the body keeps its velocity while off";

    engine.destroyImmediate(crate);
    // Destroying the crate takes its collider and body with it; the early box is the one that
    // remains.
    EXPECT_EQ(physics.colliderCount(), 1u);
    EXPECT_EQ(physics.bodyCount(), 0u);
}

} // namespace
} // namespace Corvane::Velomir::Platform
