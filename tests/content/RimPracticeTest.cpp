// The tap practice, a scene of the shipped game: its aeroplane on the rim answers taps, it counts
// the rings collected, and the menus' button opens it. The finger plane of the menus follows a touch.
#include <gtest/gtest.h>

#include "content/Aircraft.h"
#include "content/RimPractice.h"
#include "control/ClickController.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Content {
namespace {

using Platform::SceneObject;

class RimPracticeTest : public Testing::EngineTest {
protected:
    Platform::StandardSubsystems systems = addSubsystems({.tweens = true, .input = true});
    // Must stay declared after systems: members are initialised in declaration order, and this one
    // dereferences a pointer that systems holds.
    Platform::InputSystem& input = *systems.input;

    // The fixed screen size gives the touch coordinates below their meaning, and the practice
    // scene is registered before a test loads it or clicks the button that opens it.
    void SetUp() override {
        input.setScreenSize({1280, 720});
        RegisterRimPractice(engine);
    }
};

TEST_F(RimPracticeTest, ATapThrowsThePlaneAcrossTheRimAndItCollectsTheRingThere) {
    ASSERT_TRUE(engine.loadSceneNow(kRimPracticeScene));
    engine.frame();
    SceneObject* plane = engine.find("RealCamera/Carrier/FlyerPlayership");
    ASSERT_NE(plane, nullptr);
    auto* click = plane->getComponent<InputController::ClickController>();
    ASSERT_NE(click, nullptr);
    auto* targets = engine.find("RealCamera/Carrier")->getComponent<RimPracticeTargets>();
    ASSERT_NE(targets, nullptr);
    // The ring waits on the left of the rim.
    targets->angle = 180.0f;
    // Matches the angle set above: 180 degrees on the rim is the point (-m_radius, 0, 0).
    targets->ring->transform().setLocalPosition({-click->m_radius, 0.0f, 0.0f});
    // The plane has to start on the right half, or ending at -m_radius would not show that it
    // crossed.
    EXPECT_GT(plane->transform().localPosition().x, 0.0f);

    // The middle of the 1280 by 720 screen is (640, 360), so this touch lies straight to its left,
    // at the same height.
    input.injectTouchDown(0, {200.0f, 360.0f});
    engine.frame();
    // Checked while the finger is still down: the touch landing is enough to start the move,
    // without waiting for the release.
    EXPECT_TRUE(click->m_quickMoving);
    input.injectTouchUp(0, {200.0f, 360.0f});
    runSeconds(0.6);
    EXPECT_NEAR(plane->transform().localPosition().x, -click->m_radius, 1e-3f);
    EXPECT_EQ(targets->collected, 1);
    EXPECT_EQ(engine.find("Canvas/Collected")->getComponent<Platform::Text>()->text(), "1");
    // The next ring is somewhere else on the rim.
    EXPECT_GT(glm::distance(targets->ring->transform().localPosition(), plane->transform().localPosition()),
              10.0f);
}

TEST_F(RimPracticeTest, TheMenusButtonOpensThePractice) {
    SceneObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Platform::RectTransform>().setSize({1280.0f, 720.0f});
    canvas.addComponent<Platform::Canvas>();
    SceneObject& button = AddRimPracticeButton(canvas);
    engine.frame();
    button.getComponent<Platform::Button>()->click();
    // The scene is checked a few frames after the click, so the load need not finish inside the
    // click itself.
    engine.runFrames(3);
    EXPECT_EQ(engine.activeSceneName(), kRimPracticeScene);
    EXPECT_NE(engine.find("RealCamera/Carrier/FlyerPlayership"), nullptr);
}

TEST_F(RimPracticeTest, TheFingerPlaneFollowsATouch) {
    SceneObject& cameraObject = engine.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setPosition({10.0f, 20.0f, 30.0f});
    auto& camera = cameraObject.addComponent<Platform::Camera>();
    SceneObject& plane = AddFingerPlane(engine, camera);
    // The plane starts 75 units in front of the camera along z: 30 + 75 = 105.
    EXPECT_EQ(plane.transform().position(), glm::vec3(10.0f, 20.0f, 105.0f));
    engine.frame();
    input.injectTouchDown(0, {900.0f, 500.0f});
    // One second of frames, with the small tolerance below, lets the plane reach the finger
    // gradually instead of in a single frame.
    runSeconds(1.0);
    // The third value is the depth from the camera, the same 75 as at the start, so the expected
    // point lies at the plane's own distance.
    const glm::vec3 under = camera.screenToWorldPoint({900.0f, 500.0f, 75.0f});
    EXPECT_LT(glm::distance(plane.transform().position(), under), 0.05f);
}

} // namespace
} // namespace Corvane::Velomir::Content
