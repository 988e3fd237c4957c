// The focus guide: the shrinking countdown, the queue of targets and its hand-over, the countdown
// to the next note, and the marker's spin towards the camera.
#include <gtest/gtest.h>

#include "NoteEngineFixture.h"
#include "notes/Focus.h"
#include "platform/render/Camera.h"

namespace Corvane::Velomir::Notes {
namespace {

using Testing::NoteEngineTest;

class FocusTest : public NoteEngineTest {
protected:
    H_NoteManager* m = nullptr;
    Focus* focus = nullptr;

    void SetUp() override {
        NoteEngineTest::SetUp();
        m = &Build({Single(50.0f), Single(51.0f), Single(52.0f)}, 4.0f, 1.0f, 60.0);
        Start();
        // The marker is fetched after Start, and the assertion below guards the tests: a fatal
        // failure in SetUp keeps the body from running with a null focus.
        focus = m->m_focus.get();
        ASSERT_TRUE(focus);
    }
    // The countdown scales the image, not the marker object, whose own scale is 10.
    float ImageScale() const { return focus->m_focusImg->transform().localScale().x; }
    Platform::SceneObject& Target(const char* name, glm::vec3 at) {
        Platform::SceneObject& t = engine.createObject(name);
        t.transform().setPosition(at);
        return t;
    }
};

TEST_F(FocusTest, CountdownShrinksTheImageFromAStartScaleByDuration) {
    EXPECT_FLOAT_EQ(focus->transform().localScale().x, 10.0f);
    Platform::SceneObject& target = Target("Target", {3, 4, 5});
    struct Case {
        float duration, start;
    };
    // The start scale is 0.6 plus the duration, which counts for at most 1: 0.5 s starts at 1.1,
    // and 1 s and 2 s both at 1.6. It falls evenly to 0.6, so half way through 0.5 s it is (1.1 +
    // 0.6) / 2 = 0.85.
    for (Case c : {Case{0.5f, 1.1f}, Case{2.0f, 1.6f}, Case{1.0f, 1.6f}}) {
        focus->FocusPos(&target, true, c.duration);
        EXPECT_NEAR(ImageScale(), c.start, 1e-5f) << c.duration;
        EXPECT_EQ(focus->transform().parent(), &target.transform());
        EXPECT_NEAR(glm::length(focus->transform().position() - glm::vec3(3, 4, 5)), 0.0f, 1e-4f);
        EXPECT_TRUE(focus->Shown());
        runSeconds(c.duration / 2.0f);
        EXPECT_NEAR(ImageScale(), (c.start + 0.6f) / 2.0f, 0.02f) << c.duration;
        runSeconds(c.duration / 2.0f + 0.05f);
        EXPECT_NEAR(ImageScale(), 0.6f, 1e-4f) << c.duration;
    }
    // A new target stops the running countdown.
    focus->FocusPos(&target, true, 2.0f);
    runSeconds(0.5);
    focus->FocusPos(&target, false, 0.0f);
    float held = ImageScale();
    runSeconds(0.5);
    EXPECT_FLOAT_EQ(ImageScale(), held);
}

TEST_F(FocusTest, QueueHandsTheMarkerOnInPlacementOrder) {
    Platform::SceneObject& a = Target("A", {0, 0, 10});
    Platform::SceneObject& b = Target("B", {0, 0, 20});
    // The first target takes the marker at once and the second waits its turn. An advance moves to
    // the next target and starts its countdown at 0.6 + 0.8 = 1.4; with none left it hides the
    // marker and clears the current target.
    m->AddFocusNote(&a, 1.5f);
    m->AddFocusNote(&b, 1.5f);
    EXPECT_EQ(m->m_currentFocus.get(), &a);
    EXPECT_EQ(focus->transform().parent(), &a.transform());

    m->FocusNextNote(0.8f);
    EXPECT_EQ(m->m_currentFocus.get(), &b);
    EXPECT_EQ(focus->transform().parent(), &b.transform());
    EXPECT_NEAR(ImageScale(), 0.6f + 1.0f * 0.8f, 1e-5f);
    EXPECT_TRUE(focus->Shown());

    m->FocusNextNote(1.0f);
    EXPECT_FALSE(focus->Shown());
    EXPECT_FALSE(m->m_currentFocus);
    m->FocusNextNote(1.0f); // empty queue: nothing
    EXPECT_TRUE(m->m_focusTargets.empty());
}

TEST_F(FocusTest, AnAdvanceForAnotherTargetChangesNothing) {
    Platform::SceneObject& a = Target("A", {0, 0, 10});
    Platform::SceneObject& b = Target("B", {0, 0, 20});
    m->AddFocusNote(&a, 1.0f);
    m->ClearFocusNode();
    EXPECT_FALSE(focus->Shown());
    EXPECT_EQ(m->m_currentFocus.get(), &a); // left as it was
    // A target queued behind the guide's back: the head is not the marker's target.
    m->m_focusTargets.emplace_back(&b);
    // The advance goes ahead when the head of the queue is the current target. Here the head is b
    // and the current one a, so queue, target and marker stay as they are.
    m->FocusNextNote(0.5f);
    ASSERT_EQ(m->m_focusTargets.size(), 1u);
    EXPECT_EQ(m->m_focusTargets.front().get(), &b);
    EXPECT_EQ(m->m_currentFocus.get(), &a);
    EXPECT_FALSE(focus->Shown());
}

TEST_F(FocusTest, AClearedMarkerLeavesItsOldTargetAndOutlivesIt) {
    Platform::SceneObject& a = Target("A", {0, 0, 10});
    Platform::SceneObject& b = Target("B", {0, 0, 20});
    m->AddFocusNote(&a, 1.0f);
    ASSERT_EQ(focus->transform().parent(), &a.transform());
    m->ClearFocusNode();
    EXPECT_NE(focus->transform().parent(), &a.transform());
    EXPECT_FALSE(focus->Shown());
    // The old target goes (a practice note, a note back in its pool): the marker stays with the
    // note manager and takes the next target queued.
    engine.destroy(a);
    engine.frame();
    ASSERT_TRUE(m->m_focus);
    m->AddFocusNote(&b, 1.0f);
    EXPECT_EQ(focus->transform().parent(), &b.transform());
    EXPECT_TRUE(focus->Shown());
    EXPECT_TRUE(focus->object().activeInHierarchy());
}

TEST_F(FocusTest, CountdownToTheNextNote) {
    // The song has not started: its position is 0.
    EXPECT_FLOAT_EQ(m->CalcFocusDurationToNext(0), 51.0f);
    EXPECT_FLOAT_EQ(m->CalcFocusDurationToNext(2), 1.0f); // the last note
    m->enableHalfNote = true;
    EXPECT_FLOAT_EQ(m->CalcFocusDurationToNext(0), 52.0f);
    EXPECT_FLOAT_EQ(m->CalcFocusDurationToNext(1), 1.0f);
}

TEST_F(FocusTest, MarkerSpinsForeverAndFacesTheCamera) {
    Platform::SceneObject& cam = engine.createObject("Camera");
    cam.transform().setPosition({40, 30, -200});
    cam.addComponent<Platform::Camera>().setMain();
    Platform::SceneObject& target = Target("Target", {0, 100, 300});
    focus->FocusPos(&target, true, 1.0f);
    auto turned = [&] { return focus->m_focusImg->transform().localEulerAngles().z; };
    runSeconds(0.75);
    // A quarter turn clockwise every 0.75 s.
    EXPECT_NEAR(std::remainder(turned() + 90.0f, 360.0f), 0.0f, 2.0f);
    // At 3 s a turn, 9.75 s in all is more than three turns, which a single turn would not
    // outlast.
    runSeconds(9.0);
    EXPECT_TRUE(focus->m_rotateAnim.isActive());
    glm::vec3 toCamera = glm::normalize(cam.transform().position() - focus->transform().position());
    EXPECT_NEAR(glm::dot(focus->transform().forward(), toCamera), 1.0f, 1e-4f);
}

} // namespace
} // namespace Corvane::Velomir::Notes
