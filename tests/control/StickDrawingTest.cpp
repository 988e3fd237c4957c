// The stick's optional drawings and the rim controller: the dotted arrow's layout for a deflection,
// and the object that runs around a circle toward the stick or jumps across it on a swipe.
#include <cmath>
#include <gtest/gtest.h>

#include "ControlRig.h"
#include "control/JoystickController.h"
#include "control/VariableLengthGraphic.h"
#include "platform/anim/TweenSystem.h"
#include "platform/render/Camera.h"

namespace Corvane::Velomir::InputController {
namespace {

using Testing::ControlRig;

class VariableLengthGraphicTest : public ControlRig {
protected:
    VariableLengthGraphic* arrow = nullptr;
    std::vector<Platform::SceneObject*> nodes;
    Platform::TexturePtr dot = std::make_shared<Platform::Texture>(4, 4);
    Platform::TexturePtr head = std::make_shared<Platform::Texture>(4, 4);

    void SetUp() override {
        BuildRig([&](Joystick&, Platform::SceneObject& knobObject) {
            arrow = &knobObject.addComponent<VariableLengthGraphic>();
            arrow->m_arrowDot = dot;
            arrow->m_arrowHead = head;
            for (int i = 0; i < 5; ++i) {
                auto& node = engine.createObject("Node" + std::to_string(i), &knobObject.transform());
                node.addComponent<Platform::RectTransform>().setSize(glm::vec2(12.0f));
                arrow->arrowNodes.push_back(&node.addComponent<Platform::Image>());
                nodes.push_back(&node);
            }
        });
        stick->SetJoystickEnable(true);
        engine.frame();
    }
    std::vector<float> NodeYs() const {
        std::vector<float> ys;
        for (auto* n : nodes)
            ys.push_back(n->transform().localPosition().y);
        return ys;
    }
    float Roll() const {
        const glm::quat q = arrow->transform().localRotation();
        return glm::degrees(2.0f * std::atan2(q.z, q.w));
    }
};

TEST_F(VariableLengthGraphicTest, TheStickHandsItHalfItsWidthAndTheDrawingStartsHidden) {
    // A 200-pixel stick: 100 at full deflection, 25 between the 5 nodes.
    EXPECT_EQ(arrow->MaxOffset(), 100.0f);
    EXPECT_EQ(arrow->MaxOffsetPerDot(), 25.0f);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_FALSE(nodes[i]->activeSelf());
        EXPECT_EQ(arrow->arrowNodes[i]->sprite, i + 1 == nodes.size() ? head : dot);
    }
    // With a drawing the knob stays where it is.
    joystick->SetAxis({1.0f, 0.0f});
    EXPECT_EQ(knob->transform().localPosition(), glm::vec3(0.0f));
}

TEST_F(VariableLengthGraphicTest, NodesLayOutBehindTheHead) {
    struct Case {
        glm::vec2 axis;
        std::vector<float> ys; // first node to head
        float roll;
    } const cases[] = {
        {{0.6f, 0.0f}, {0.0f, 0.0f, 10.0f, 35.0f, 60.0f}, -90.0f},
        {{0.0f, -0.99f}, {0.0f, 24.0f, 49.0f, 74.0f, 99.0f}, 180.0f},
        // Longer than the nodes can show: the layout stays, only the direction follows.
        {{-1.0f, 0.0f}, {0.0f, 24.0f, 49.0f, 74.0f, 99.0f}, 90.0f},
        {{0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
    };
    arrow->OnBeginTouch();
    EXPECT_TRUE(nodes.back()->activeSelf());
    EXPECT_FALSE(nodes.front()->activeSelf());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis.x << ", " << c.axis.y);
        arrow->SetAxis(c.axis);
        const std::vector<float> ys = NodeYs();
        for (std::size_t i = 0; i < ys.size(); ++i)
            EXPECT_NEAR(ys[i], c.ys[i], 1e-4f) << "node " << i;
        EXPECT_NEAR(std::abs(Roll()), std::abs(c.roll), 1e-3f);
        if (c.roll != 180.0f) {
            EXPECT_NEAR(Roll(), c.roll, 1e-3f);
        }
        for (auto* n : nodes)
            EXPECT_TRUE(n->activeSelf());
    }

    // Let go: collapsed and hidden; values no longer draw.
    arrow->OnEndTouch();
    arrow->SetAxis({0.6f, 0.0f});
    for (auto* n : nodes) {
        EXPECT_FALSE(n->activeSelf());
        EXPECT_EQ(n->transform().localPosition(), glm::vec3(0.0f));
    }
}

TEST_F(VariableLengthGraphicTest, NodesShownForTheFirstTimeKeepTheirPlaceThroughLayouts) {
    // A drawing whose nodes were hidden before the UI was ever laid out.
    Platform::SceneObject& arrowObject = engine.createObject("Arrow", &canvas->transform());
    arrowObject.addComponent<Platform::RectTransform>().setSize(glm::vec2(80.0f));
    auto& fresh = arrowObject.addComponent<VariableLengthGraphic>();
    std::vector<Platform::SceneObject*> freshNodes;
    for (int i = 0; i < 5; ++i) {
        auto& node = engine.createObject("Node", &arrowObject.transform());
        node.addComponent<Platform::RectTransform>().setSize(glm::vec2(12.0f));
        fresh.arrowNodes.push_back(&node.addComponent<Platform::Image>());
        freshNodes.push_back(&node);
    }
    engine.frame();
    fresh.SetMaxOffset(100.0f);
    fresh.OnBeginTouch();
    fresh.SetAxis({0.6f, 0.0f});
    ui.layout();
    engine.frame();
    EXPECT_NEAR(freshNodes[3]->transform().localPosition().y, 35.0f, 1e-3f);
    EXPECT_NEAR(freshNodes[4]->transform().localPosition().y, 60.0f, 1e-3f);
}

TEST_F(VariableLengthGraphicTest, AFingerOnTheStickDrawsItsDeflection) {
    FingerDown({300.0f, 200.0f});
    EXPECT_TRUE(nodes.back()->activeSelf());
    FingerMove({360.0f, 200.0f});
    engine.frame(); // the layout of the following frames keeps the nodes where they were put
    const std::vector<float> expected{0.0f, 0.0f, 10.0f, 35.0f, 60.0f};
    const std::vector<float> ys = NodeYs();
    for (std::size_t i = 0; i < ys.size(); ++i)
        EXPECT_NEAR(ys[i], expected[i], 1e-3f) << "node " << i;
    EXPECT_NEAR(Roll(), -90.0f, 1e-3f);
    FingerUp({360.0f, 200.0f});
    EXPECT_FALSE(nodes.back()->activeSelf());
}

class JoystickControllerTest : public ControlRig {
protected:
    Platform::TweenSystem& tweens = *addSubsystems({.tweens = true}).tweens;
    JoystickController* rim = nullptr;
    // 75 x tan(30 degrees) for a 60-degree camera.
    const float r = 75.0f * std::tan(glm::radians(30.0f));

    void SetUp() override {
        BuildRig();
        Platform::SceneObject& cameraObject = engine.createObject("RealCamera");
        auto& camera = cameraObject.addComponent<Platform::Camera>();
        camera.fieldOfView = 60.0f;
        Platform::Engine::ConstructionScope scope(engine);
        Platform::SceneObject& rimObject = engine.createObject("Rim");
        rim = &rimObject.addComponent<JoystickController>();
        rim->Joystick = joystick;
        rim->m_realCamera = &camera;
    }
    glm::vec2 RimXY() const { return glm::vec2(rim->transform().localPosition()); }
};

TEST_F(JoystickControllerTest, StartsOnTheRimAndProjectsOntoIt) {
    engine.frame();
    EXPECT_NEAR(rim->m_radius, r, 1e-4f);
    EXPECT_NEAR(rim->m_diameter, 2.0f * r, 1e-4f);
    EXPECT_NEAR(RimXY().x, r, 1e-4f);
    EXPECT_NEAR(RimXY().y, 0.0f, 1e-4f);

    struct Case {
        glm::vec2 pos, onRim;
    } const cases[] = {
        {{3.0f, 3.0f}, {r * std::sqrt(0.5f), r * std::sqrt(0.5f)}},
        {{3.0f, -3.0f}, {r * std::sqrt(0.5f), -r * std::sqrt(0.5f)}},
        {{-100.0f, 0.0f}, {-r, 0.0f}},
        {{0.0f, 0.0f}, {r, 0.0f}},
    };
    for (const auto& c : cases) {
        const glm::vec2 p = rim->CalcFinalPos(c.pos);
        EXPECT_NEAR(p.x, c.onRim.x, 1e-3f);
        EXPECT_NEAR(p.y, c.onRim.y, 1e-3f);
    }
    EXPECT_NEAR(rim->CalcMappingPos({0.0f, 0.3f}).y, r, 1e-4f);
}

TEST_F(JoystickControllerTest, RunsAroundTheRimTowardTheStickAndStops) {
    engine.frame();
    glm::vec2 last = RimXY();
    int lastMove = -1;
    for (int i = 0; i < 120; ++i) {
        rim->OnValueChange({0.0f, 1.0f});
        engine.frame();
        EXPECT_NEAR(glm::length(RimXY()), r, 1e-3f);
        EXPECT_GE(RimXY().y, last.y);
        if (RimXY() != last)
            lastMove = i;
        last = RimXY();
    }
    // It comes to rest once its next step would land within 1 unit of the stick's direction, so
    // it rests a little more than a unit short of it at most.
    EXPECT_LT(lastMove, 100);
    EXPECT_LT(glm::distance(RimXY(), glm::vec2(0.0f, r)), 1.5f);
    EXPECT_GT(RimXY().x, 0.0f);
}

TEST_F(JoystickControllerTest, AQuickSwipeJumpsAcrossAndIgnoresTheStickMeanwhile) {
    engine.frame();
    FingerDown({900.0f, 300.0f});
    FingerMove({700.0f, 300.0f});
    FingerMove({500.0f, 300.0f});
    FingerUp({500.0f, 300.0f});
    ASSERT_TRUE(rim->m_quickMoving);
    // Across the whole circle: 0.6 s, two turns.
    EXPECT_NEAR(rim->m_rotateTime, 0.6f, 1e-4f);

    engine.frame();
    const glm::vec2 during = RimXY();
    rim->OnValueChange({1.0f, 0.0f});
    EXPECT_EQ(RimXY(), during);

    runSeconds(0.7);
    EXPECT_FALSE(rim->m_quickMoving);
    EXPECT_NEAR(RimXY().x, -r, 1e-3f);
    EXPECT_NEAR(RimXY().y, 0.0f, 1e-3f);

    // A slow swipe is not a jump, and the move time starts again at each lift.
    FingerDown({900.0f, 300.0f});
    for (int i = 0; i < 20; ++i)
        FingerMove({900.0f - 30.0f * static_cast<float>(i + 1), 300.0f});
    FingerUp({300.0f, 300.0f});
    EXPECT_FALSE(rim->m_quickMoving);
    EXPECT_EQ(rim->m_moveTime, 0.0f);
}

} // namespace
} // namespace Corvane::Velomir::InputController
