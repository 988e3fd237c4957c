// The small planes that circle over a level by themselves: they fly their loop, stay clear of the
// route the rings hang on, and leave the game's random numbers as they were.
#include <gtest/gtest.h>

#include "content/Aircraft.h"
#include "content/LevelBuilders.h"
#include "content/LevelContent.h"
#include "control/AeroplaneControllerMod.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Content {
namespace {

class DecorativeFlightTest : public Testing::EngineTest {
protected:
    Platform::StandardSubsystems systems = addSubsystems({.physics = true});
};

TEST_F(DecorativeFlightTest, TheMeadowsPlanesCircleBesideTheRouteAndKeepTheirHeight) {
    const LevelContent& level = Level(0);
    Platform::Random untouched = engine.random();
    LevelBuilderFor(0).build(engine, level, false).finish();
    engine.frame();
    EXPECT_EQ(engine.random().range(0, 1 << 30), untouched.range(0, 1 << 30))
        << "scenery draws no game random numbers";
    Platform::SceneObject* flight = engine.find("DecorativeFlight");
    ASSERT_NE(flight, nullptr);
    std::vector<Platform::SceneObject*> planes;
    for (Platform::SceneObject* child : flight->children())
        if (child->getComponent<InputController::AeroplaneControllerMod>())
            planes.push_back(child);
    ASSERT_EQ(planes.size(), 3u);
    const float startHeight = planes[0]->transform().position().y;

    float nearestToRoute = 1e9f;
    for (int i = 0; i < 40; ++i) {
        runSeconds(1.0);
        for (Platform::SceneObject* plane : planes)
            for (const glm::vec3& p : level.path.points)
                nearestToRoute = std::min(nearestToRoute, glm::distance(plane->transform().position(), p));
    }
    // Clear of the rings' tube (control radius and ring) by a wide margin.
    EXPECT_GT(nearestToRoute, 100.0f);
    for (Platform::SceneObject* plane : planes) {
        auto* model = plane->getComponent<InputController::AeroplaneControllerMod>();
        EXPECT_GT(model->ForwardSpeed(), 30.0f);
        EXPECT_NEAR(plane->transform().position().y, startHeight, 40.0f);
    }
}

} // namespace
} // namespace Corvane::Velomir::Content
