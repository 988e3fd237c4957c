/*
 * Checks the camera's mapping between world and screen, the choice of the main camera, and culling
 * by distance and layer. The projection tests run over a set of poses and confirm that a pixel,
 * its ray and its world point agree with one another, so they need no expected pixel values.
 * Culling is tested twice: on a render context's visibility answers, which needs no drawing, and
 * on the pixels of a rendered frame. Cameras are built on scene objects, so their transforms
 * supply the view.
 */
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFixture.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

namespace {
// Compares per component, not by length. The label matters because a failure is reported at a line
// in here and not at the caller.
void expectNear(const glm::vec3& a, const glm::vec3& b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}
} // namespace

// Cameras without a render system measure against the default 1280x720 frame.
class CameraTest : public EngineTest {
protected:
    Camera& makeCamera(const glm::vec3& position, const glm::vec3& euler) {
        SceneObject& o = engine.createObject("Camera");
        o.transform().setPosition(position);
        o.transform().setEulerAngles(euler);
        return o.addComponent<Camera>();
    }
};

// One parameter set for the projection tests: where the camera stands, its rotation in degrees,
// and how it projects.
struct Pose {
    glm::vec3 position;
    glm::vec3 euler;
    float fov;
    bool orthographic;
};

class CameraPoseTest : public CameraTest, public ::testing::WithParamInterface<Pose> {};

TEST_P(CameraPoseTest, RayThroughTheCentreFollowsTheForwardAxis) {
    const Pose& pose = GetParam();
    Camera& cam = makeCamera(pose.position, pose.euler);
    cam.fieldOfView = pose.fov;
    cam.orthographic = pose.orthographic;
    glm::vec4 r = cam.pixelRect();
    // pixelRect holds width and height in z and w. Half of them is the centre as long as the
    // rectangle starts at 0, 0, as it does for a camera covering the whole frame.
    Ray ray = cam.screenPointToRay({r.z * 0.5f, r.w * 0.5f});
    expectNear(ray.direction, cam.transform().forward(), 1e-4f, "direction");
    // The ray starts on the near plane straight ahead of the camera.
    expectNear(ray.origin, pose.position + cam.transform().forward() * cam.nearClip, 1e-3f, "origin");
}

TEST_P(CameraPoseTest, WorldToScreenRoundTrips) {
    const Pose& pose = GetParam();
    Camera& cam = makeCamera(pose.position, pose.euler);
    cam.fieldOfView = pose.fov;
    cam.orthographic = pose.orthographic;
    const Transform& t = cam.transform();
    // Offsets along the camera's own right, up and forward axes, so the points stay in front of it
    // in any pose.
    for (glm::vec3 offset : {glm::vec3(0, 0, 10), glm::vec3(3, -2, 25), glm::vec3(-40, 12, 300)}) {
        glm::vec3 world = t.position() + t.right() * offset.x + t.up() * offset.y + t.forward() * offset.z;
        glm::vec3 screen = cam.worldToScreenPoint(world);
        EXPECT_NEAR(screen.z, offset.z, 1e-3f * offset.z) << "z is the distance along the forward axis";
        // The tolerance grows with depth because float error does: 0.003 at depth 10, about 0.06
        // at depth 300.
        expectNear(cam.screenToWorldPoint(screen), world, 2e-4f * offset.z + 1e-3f, "round trip");
        // The ray through the point's pixel passes through the point.
        Ray ray = cam.screenPointToRay(glm::vec2(screen));
        glm::vec3 toPoint = world - ray.origin;
        // The direction has unit length, so the dot product gives the ray's closest approach to
        // the point. If the ray missed, getPoint would differ from the point by the size of the
        // miss.
        float along = glm::dot(toPoint, ray.direction);
        expectNear(ray.getPoint(along), world, 2e-4f * offset.z + 1e-3f, "ray");
    }
}

// Both tests above run for all four poses, which cover no rotation, a steep pitch, roll and an
// orthographic camera.
INSTANTIATE_TEST_SUITE_P(Poses, CameraPoseTest,
                         ::testing::Values(Pose{{0, 0, 0}, {0, 0, 0}, 60.0f, false},
                                           Pose{{10, 5, -3}, {20, 135, 0}, 45.0f, false},
                                           Pose{{-2, 100, 7}, {80, -30, 10}, 90.0f, false},
                                           Pose{{1, 2, 3}, {10, 200, -25}, 60.0f, true}));

TEST_F(CameraTest, ScreenPointsCountFromTheBottomLeft) {
    Camera& cam = makeCamera({0, 0, 0}, {0, 0, 0});
    glm::vec3 above = cam.worldToScreenPoint({0, 1, 10});
    glm::vec3 right = cam.worldToScreenPoint({1, 0, 10});
    EXPECT_GT(above.y, 360.0f);
    EXPECT_NEAR(above.x, 640.0f, 1e-2f);
    EXPECT_GT(right.x, 640.0f);
    // Half the vertical field of view puts a point at the top edge.
    glm::vec3 top = cam.worldToScreenPoint({0, std::tan(glm::radians(30.0f)) * 10.0f, 10});
    // Half of the default 60 degrees is 30, and at depth 10 the view reaches 10 * tan(30), about
    // 5.77 units up, which lands on row 720.
    EXPECT_NEAR(top.y, 720.0f, 0.05f);
}

TEST_F(CameraTest, MainCameraIsTheMarkedOneElseTheFirstTagged) {
    EXPECT_EQ(Camera::main(engine), nullptr);
    // Created before the tagged ones, so taking the first camera in the scene would give the wrong
    // answer.
    Camera& untagged = makeCamera({}, {});
    Camera& first = makeCamera({}, {});
    first.object().setTag("MainCamera");
    Camera& second = makeCamera({}, {});
    second.object().setTag("MainCamera");
    EXPECT_EQ(Camera::main(engine), &first);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main(engine), &second) << "disabled cameras do not count";
    // Marking wins over the tag, though this camera does not have one.
    untagged.setMain();
    EXPECT_EQ(Camera::main(engine), &untagged);
    engine.destroy(untagged.object());
    // destroy is carried out later, so a frame must pass before the camera is gone. The first
    // tagged camera is still disabled, which leaves the second.
    engine.frame();
    EXPECT_EQ(Camera::main(engine), &second) << "a destroyed marked camera falls back to the tag";
}

TEST_F(CameraTest, LayerCullDistanceLimitsOnlyItsLayer) {
    Camera& cam = makeCamera({}, {});
    cam.layerCullDistances[10] = 15.0f;
    RenderContext ctx;
    ctx.begin(cam);
    // Spans z from 19 to 21, entirely beyond the 15 set for layer 10; the near box ends at 11.
    Bounds far = Bounds::fromCenterExtents({0, 0, 20}, glm::vec3(1));
    Bounds near = Bounds::fromCenterExtents({0, 0, 10}, glm::vec3(1));
    EXPECT_FALSE(ctx.visible(far, 10));
    EXPECT_TRUE(ctx.visible(near, 10));
    EXPECT_TRUE(ctx.visible(far, 0)) << "0 means the far clip";
    EXPECT_FALSE(ctx.visible(Bounds::fromCenterExtents({0, 0, 2000}, glm::vec3(1)), 0))
        << "beyond the far clip";
    EXPECT_FALSE(ctx.visible(Bounds::fromCenterExtents({0, 0, -5}, glm::vec3(1)), 0)) << "behind the camera";
    cam.cullingMask = ~(1u << 3);
    // Begun again after the mask changed, so the context works from the new settings.
    ctx.begin(cam);
    // The near box passed the distance test on layer 10, so here only the mask can reject it.
    EXPECT_FALSE(ctx.visible(near, 3)) << "layer not in the culling mask";
}

// The same on screen: a far box of the culled layer disappears, its twin on another layer stays.
class CameraPixelTest : public RenderFixture {};

TEST_F(CameraPixelTest, PerLayerCullDistanceHidesAFarObject) {
    SceneObject& camObject = engine.createObject("Camera");
    Camera& cam = camObject.addComponent<Camera>();
    cam.backgroundColor = {0, 0, 0, 1};
    cam.layerCullDistances[10] = 15.0f;
    auto white = Material::create("Velomir/Unlit");
    for (int i = 0; i < 2; ++i) {
        SceneObject& box = engine.createObject(i == 0 ? "Culled" : "Kept");
        box.setLayer(i == 0 ? 10 : 0);
        // Mirrored about the view axis at the same depth, so the layer is the one difference that
        // can hide a box.
        box.transform().setPosition({i == 0 ? -3.0f : 3.0f, 0.0f, 20.0f});
        box.addComponent<MeshRenderer>(Meshes::box(glm::vec3(2.0f)), white);
    }
    PixelImage img = frame();
    glm::vec3 left = cam.worldToScreenPoint({-3, 0, 20});
    glm::vec3 right = cam.worldToScreenPoint({3, 0, 20});
    // The background is black and the boxes are unlit white, so red is 0 where nothing was drawn
    // and 255 on a box.
    EXPECT_EQ(img.at(int(left.x), int(left.y)).r, 0) << "layer 10 beyond 15 units";
    EXPECT_EQ(img.at(int(right.x), int(right.y)).r, 255);
    // Zero removes the limit. The box coming back proves that it was inside the view and that the
    // distance alone had hidden it.
    cam.layerCullDistances[10] = 0.0f;
    img = frame();
    EXPECT_EQ(img.at(int(left.x), int(left.y)).r, 255);
}

} // namespace Corvane::Velomir::Testing
