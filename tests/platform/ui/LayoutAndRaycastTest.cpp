/*
 * Checks where rectangles land and which object a screen point hits, without drawing anything. A
 * test builds canvases and elements with the helpers of the UI fixture, changes their fields, then
 * reads corners after a layout or asks the UI system to raycast. The expected numbers are frame
 * pixels counted from the bottom left of a 1280x720 frame, whose centre is (640, 360). Elements
 * keep a pivot at their centre unless a test moves it.
 */
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

class UiTest : public EngineTest {
protected:
    UiSystem* ui = nullptr;
    void SetUp() override { ui = addStandardSubsystems(engine, {.ui = true}).ui; }
    // Bottom-left and top-right corners in frame pixels after a layout.
    std::pair<glm::vec2, glm::vec2> corners(SceneObject& o) {
        // Corners are read after a fresh layout, so fields a test has just set are already in
        // them.
        ui->layout();
        auto c = o.getComponent<RectTransform>()->worldCorners();
        return {glm::vec2(c[0]), glm::vec2(c[2])};
    }
};

// One row of the placement table: the five layout inputs and the corners they must lead to.
struct Placement {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    glm::vec2 expectMin, expectMax; // in a 400x200 parent whose bottom left is at (100, 100)
};

class RectPlacementTest : public UiTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(RectPlacementTest, AnchorsPivotAndSizePlaceTheRectangle) {
    const Placement& p = GetParam();
    Canvas& canvas = makeCanvas(engine, "Canvas");
    SceneObject& parent = makeElement(engine, "Parent", canvas.object(), {0, 0}, {100, 100}, {400, 200});
    // With the pivot in its corner the parent covers x 100..500 and y 100..300. A centred pivot
    // would start it at (-100, 0) and shift every expected corner.
    parent.getComponent<RectTransform>()->pivot = {0, 0};
    SceneObject& child = engine.createObject("Child", &parent.transform());
    // Built by hand because the makeElement helper takes one anchor point, while some cases
    // stretch between two.
    auto& rt = child.addComponent<RectTransform>();
    rt.anchorMin = p.anchorMin;
    rt.anchorMax = p.anchorMax;
    rt.pivot = p.pivot;
    rt.anchoredPosition = p.position;
    rt.sizeDelta = p.sizeDelta;
    auto [lo, hi] = corners(child);
    EXPECT_NEAR(lo.x, p.expectMin.x, 1e-3f);
    EXPECT_NEAR(lo.y, p.expectMin.y, 1e-3f);
    EXPECT_NEAR(hi.x, p.expectMax.x, 1e-3f);
    EXPECT_NEAR(hi.y, p.expectMax.y, 1e-3f);
}

// The size is the span between the anchors plus sizeDelta, and the pivot point sits at the anchor
// plus the position. In stretched_with_margin the span is 400x200, so the size is 380x160 around
// (300, 200), giving (110, 120) to (490, 280). In top_right_corner the anchor is (500, 300), the
// pivot lands on (490, 290), and 50x20 reaches back to (440, 270). The names become test names, so
// they must stay unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectPlacementTest,
    ::testing::Values(
        Placement{"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {50, 20}, {275, 190}, {325, 210}},
        Placement{"top_right_corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20}, {440, 270}, {490, 290}},
        Placement{
            "stretched_with_margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {110, 120}, {490, 280}},
        Placement{"bottom_bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 5}, {0, 30}, {100, 105}, {500, 135}},
        Placement{
            "pivot_moves_the_origin", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {10, 10}, {120, 130}, {130, 140}}),
    [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

TEST_F(UiTest, ReferenceResolutionScalesTheCanvas) {
    Canvas& canvas = makeCanvas(engine, "Canvas");
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // Both axes give the same ratio, 1280/640 and 720/360, so the result does not depend on how
    // width and height are weighed against each other.
    canvas.referenceResolution = {640, 360};
    SceneObject& box = makeElement(engine, "Box", canvas.object(), {1, 1}, {-10, -10}, {100, 50});
    box.getComponent<RectTransform>()->pivot = {1, 1};
    auto [lo, hi] = corners(box);
    // 1280x720 is twice the reference: every canvas unit is two pixels.
    EXPECT_NEAR(hi.x, 1280 - 20, 1e-3f);
    EXPECT_NEAR(hi.y, 720 - 20, 1e-3f);
    // Margin and width both scale: (10 + 100) units are 220 pixels. The canvas itself still
    // measures 640 in its own units, as the next check shows.
    EXPECT_NEAR(lo.x, 1280 - 220, 1e-3f);
    EXPECT_NEAR(canvas.object().getComponent<RectTransform>()->size().x, 640.0f, 1e-3f);
}

TEST_F(UiTest, ScaleAndMovesOfTheTransformApplyAroundThePivot) {
    Canvas& canvas = makeCanvas(engine, "Canvas");
    SceneObject& panel = makeElement(engine, "Panel", canvas.object(), {.5f, .5f}, {0, 0}, {200, 100});
    // Half of 200x100 is 100x50 around the unmoved pivot at (640, 360), so the left edge is at 590
    // and the top at 385.
    panel.transform().setLocalScale({0.5f, 0.5f, 1});
    auto [lo, hi] = corners(panel);
    EXPECT_NEAR(lo.x, 640 - 50, 1e-3f);
    EXPECT_NEAR(hi.y, 360 + 25, 1e-3f);
    // Moving the object (as a position tween does) moves its anchored position along.
    panel.transform().setLocalPosition({30, -20, 0});
    auto [lo2, hi2] = corners(panel);
    EXPECT_NEAR(lo2.x, 640 + 30 - 50, 1e-3f);
    EXPECT_EQ(panel.getComponent<RectTransform>()->anchoredPosition, glm::vec2(30, -20));
    // A quarter turn about the pivot at (670, 340) makes the 100x50 panel 50 wide and 100 high: x
    // 645..695, y 290..390. The two points below would swap their answers if the turn were
    // ignored, as the unturned panel spans x 620..720 and y 315..365.
    panel.transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    ui->layout();
    EXPECT_TRUE(panel.getComponent<RectTransform>()->containsScreenPoint({670, 340 + 45}));
    EXPECT_FALSE(panel.getComponent<RectTransform>()->containsScreenPoint({670 + 45, 340}));
}

TEST_F(UiTest, RaycastFindsTheTopMostTarget) {
    Canvas& low = makeCanvas(engine, "Low", 0);
    Canvas& high = makeCanvas(engine, "High", 5);
    // Back covers x 440..840 and y 160..560, Front x 590..690, Child x 715..765 and Popup x
    // 465..515. The three small ones do not overlap, so each probe pits one of them against Back.
    Image& back = makeImage(engine, "Back", low.object(), {.5f, .5f}, {0, 0}, {400, 400});
    Image& front = makeImage(engine, "Front", low.object(), {.5f, .5f}, {0, 0}, {100, 100});
    Image& child = makeImage(engine, "Child", back.object(), {.5f, .5f}, {100, 0}, {50, 50});
    Image& popup = makeImage(engine, "Popup", high.object(), {.5f, .5f}, {-150, 0}, {50, 50});
    (void)child;

    EXPECT_EQ(ui->raycast({640, 360}), &front.object()) << "a later sibling lies over an earlier one";
    EXPECT_EQ(ui->raycast({740, 360}), &child.object()) << "a child lies over its parent";
    EXPECT_EQ(ui->raycast({490, 360}), &popup.object()) << "a higher sorting order lies over the rest";
    EXPECT_EQ(ui->raycast({640, 500}), &back.object());
    EXPECT_EQ(ui->raycast({10, 10}), nullptr);

    std::vector<SceneObject*> all;
    // The list runs from the topmost hit down, and holds just the two images under this point.
    ui->raycastAll({640, 360}, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &front.object());
    EXPECT_EQ(all[1], &back.object());

    // Each condition is undone before the next is tried, so a miss on Front has one cause at a
    // time.
    front.raycastTarget = false;
    EXPECT_EQ(ui->raycast({640, 360}), &back.object()) << "not a raycast target";
    front.raycastTarget = true;
    front.object().setActive(false);
    EXPECT_EQ(ui->raycast({640, 360}), &back.object()) << "inactive";
    front.object().setActive(true);
    front.object().transform().setLocalScale(glm::vec3(0.0f));
    EXPECT_EQ(ui->raycast({640, 360}), &back.object()) << "scaled to nothing";
    front.object().transform().setLocalScale(glm::vec3(1.0f));
    high.setEnabled(false);
    EXPECT_EQ(ui->raycast({490, 360}), &back.object()) << "a disabled canvas";
}

TEST_F(UiTest, CanvasGroupsLetPointersThroughAndTextsDoNotCatchThem) {
    Canvas& canvas = makeCanvas(engine, "Canvas");
    Image& back = makeImage(engine, "Back", canvas.object(), {.5f, .5f}, {0, 0}, {400, 400});
    SceneObject& panel = makeElement(engine, "Panel", canvas.object(), {.5f, .5f}, {0, 0}, {200, 200});
    // The image and the group sit on the same object, so this also shows that a group governs the
    // graphics of its own object.
    Image& inPanel = panel.addComponent<Image>();
    auto& group = panel.addComponent<CanvasGroup>();
    // Created last, the label lies over Back at x 540..740, y 485..535. The probe at (640, 510)
    // falls inside it and still reaches Back.
    SceneObject& label = makeElement(engine, "Label", canvas.object(), {.5f, .5f}, {0, 150}, {200, 50});
    label.addComponent<Text>("Start");
    EXPECT_EQ(ui->raycast({640, 360}), &inPanel.object());
    group.blocksRaycasts = false;
    EXPECT_EQ(ui->raycast({640, 360}), &back.object());
    group.blocksRaycasts = true;
    group.alpha = 0.0f;
    EXPECT_EQ(ui->raycast({640, 360}), &inPanel.object()) << "invisible still catches, as long as it blocks";
    EXPECT_EQ(ui->raycast({640, 510}), &back.object()) << "texts are not targets unless told";
}

TEST_F(UiTest, WorldSpaceCanvasIsHitThroughTheMainCamera) {
    SceneObject& camObject = engine.createObject("Camera");
    // Camera::main has to find this camera for the world canvas to be hit, so the tag is needed
    // here.
    camObject.setTag("MainCamera");
    camObject.addComponent<Camera>();
    Canvas& canvas = makeCanvas(engine, "Tag");
    canvas.renderMode = CanvasMode::WorldSpace;
    canvas.object().transform().setPosition({0, 0, 10});
    // At 0.01 the 400x200 canvas is 4x2 world units, spanning x -2..2 and y -1..1 at depth 10.
    // That is why 2.5 misses while (1.9, 0.9) hits close to the corner.
    canvas.object().transform().setLocalScale(glm::vec3(0.01f));
    canvas.object().getComponent<RectTransform>()->sizeDelta = {400, 200};
    Image& price = makeImage(engine, "Price", canvas.object(), {.5f, .5f}, {0, 0}, {400, 200});
    EXPECT_EQ(ui->raycast({640, 360}), &price.object());
    Camera* cam = Camera::main(engine);
    glm::vec3 outside = cam->worldToScreenPoint({2.5f, 0, 10});
    EXPECT_EQ(ui->raycast(glm::vec2(outside)), nullptr);
    glm::vec3 inside = cam->worldToScreenPoint({1.9f, 0.9f, 10});
    EXPECT_EQ(ui->raycast(glm::vec2(inside)), &price.object());
}

} // namespace Corvane::Velomir::Testing
