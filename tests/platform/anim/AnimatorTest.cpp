/*
 * Drives an Animator through a small state graph and checks which state it is in, how far that
 * state has run and which clip events arrived. The fixture builds the clips, joins them into a
 * controller with end and trigger transitions, and hands it to the animator on a book object.
 * Tests then call play, setTrigger or setSpeed, and advance frames, because transitions and events
 * happen as the engine steps.
 */
#include <gtest/gtest.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;

class PageProbe : public Component {
public:
    PageProbe() { onMessage("changeImages", &PageProbe::changeImages); }
    int changes = 0;

private:
    void changeImages() { ++changes; }
};

// A book: "Idle" waits; the two page turns last 1 s, swap the picture half-way and go back to
// "Idle" at their end; a trigger "play" moves from "Idle" to "Shown", which holds a raised pose.
class AnimatorTest : public EngineTest {
protected:
    AnimationSystem& system = *addStandardSubsystems(engine, {.animation = true}).animation;
    SceneObject& book = engine.createObject("Book");
    Animator& animator = book.addComponent<Animator>();
    PageProbe& probe = book.addComponent<PageProbe>();

    AnimatorTest() {
        auto idle = AnimationClip::create("idle");
        idle->setWrapMode(WrapMode::Loop);
        idle->track().position(0.0f, glm::vec3(0.0f)).position(2.0f, glm::vec3(0.0f));
        auto turn = AnimationClip::create("turn");
        turn->track().euler(0.0f, glm::vec3(0.0f)).euler(1.0f, glm::vec3(0.0f, 0.0f, 180.0f));
        turn->addEvent(0.5f, "changeImages");
        auto shown = AnimationClip::create("shown");
        shown->track().position(0.0f, glm::vec3(0.0f)).position(1.0f, glm::vec3(0.0f, 10.0f, 0.0f));

        auto controller = AnimatorController::create();
        // The first state added is the one the animator starts in, so Idle has to come first.
        controller->addState("Idle", idle)
            .addState("xiayiye", turn)
            .addState("shangyiye", turn)
            .addState("Shown", shown);
        // The page turns do not loop, so each reaches its end after 1 s and leaves by itself.
        // Shown has no way out and holds its last pose.
        controller->addTransitionAtEnd("xiayiye", "Idle").addTransitionAtEnd("shangyiye", "Idle");
        controller->addTransition("Idle", "play", "Shown");
        animator.setController(controller);
    }
    float y() const { return book.transform().localPosition().y; }
};

TEST_F(AnimatorTest, TriggerMovesToItsStateOnce) {
    EXPECT_TRUE(animator.currentStateIs(0, "Idle")) << "starts in the first state";
    engine.runFrames(5);
    animator.setTrigger("play");
    EXPECT_TRUE(animator.isTriggerSet("play"));
    engine.frame();
    EXPECT_TRUE(animator.currentStateIs(0, "Shown"));
    EXPECT_FALSE(animator.isTriggerSet("play")) << "the transition used the trigger up";
    EXPECT_FALSE(animator.currentStateIs(1, "Shown")) << "there is only layer 0";
    runSeconds(2.0);
    EXPECT_NEAR(y(), 10.0f, 1e-5f) << "a clip that does not loop holds its end";
    EXPECT_TRUE(animator.currentStateIs(0, "Shown"));

    // A trigger set where no transition uses it waits, and can be taken back.
    animator.play("Idle");
    animator.setTrigger("play");
    // Taken back before a frame runs, since the next frame in Idle would use the trigger and move
    // to Shown.
    animator.resetTrigger("play");
    engine.runFrames(3);
    EXPECT_TRUE(animator.currentStateIs(0, "Idle"));
    // No transition in the controller uses this name, so setting it logs a warning.
    animator.setTrigger("jump");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "jump"));
}

TEST_F(AnimatorTest, PageTurnPlaysThroughWithItsEventAndReturnsToIdle) {
    animator.play("Idle");
    engine.frame();
    animator.play("xiayiye");
    EXPECT_FALSE(animator.currentStateIs(0, "Idle")) << "the book is changing page";
    // 0.6 s is past the event at 0.5 s but short of the end at 1 s. The further 0.5 s below brings
    // the total to 1.1 s, past the end and back in Idle.
    runSeconds(0.6);
    EXPECT_EQ(probe.changes, 1);
    EXPECT_TRUE(animator.currentStateIs(0, "xiayiye"));
    runSeconds(0.5);
    EXPECT_TRUE(animator.currentStateIs(0, "Idle"));
    EXPECT_EQ(probe.changes, 1);

    // Playing the current state again does not restart it; another state starts from 0.
    animator.play("shangyiye");
    runSeconds(0.4);
    animator.play("shangyiye");
    // 0.4 + 0.2 = 0.6 s crosses the event at 0.5 s. If the second play had restarted the state, it
    // would stand at 0.2 s and changes would still be 1.
    runSeconds(0.2);
    EXPECT_EQ(probe.changes, 2);
    EXPECT_FALSE(animator.play("nowhere"));
}

TEST_F(AnimatorTest, SpeedZeroFreezesAndSpeedOneRunsOnFromThere) {
    animator.setSpeed(0.0f);
    // The speed belongs to the animator and not to the state: play does not set it back to 1.
    animator.play("xiayiye");
    runSeconds(3.0);
    EXPECT_EQ(animator.stateTime(), 0.0f);
    EXPECT_TRUE(animator.currentStateIs(0, "xiayiye")) << "no automatic transition while frozen";
    EXPECT_EQ(probe.changes, 0);

    animator.setSpeed(1.0f);
    runSeconds(0.3);
    animator.setSpeed(0.0f);
    // The time and the pose are both kept, to be compared exactly after a frozen second.
    const float held = animator.stateTime();
    const glm::quat pose = book.transform().localRotation();
    runSeconds(1.0);
    EXPECT_EQ(animator.stateTime(), held);
    EXPECT_EQ(book.transform().localRotation(), pose);
    animator.setSpeed(1.0f);
    // About 0.3 s were played before the freeze and 0.3 s follow. Neither stretch reaches the
    // event at 0.5 s alone; together they do.
    runSeconds(0.3);
    EXPECT_EQ(probe.changes, 1) << "picks up where it stood";
    EXPECT_NEAR(animator.stateTime(), held + 0.3f, 0.02f);
}

TEST_F(AnimatorTest, GameTimeScaleFreezesAnimatorsToo) {
    animator.play("xiayiye");
    engine.time().timeScale = 0.0f;
    // Twice the length of the turn, so any leak of real time would show as an event or a return to
    // Idle.
    runSeconds(2.0);
    EXPECT_EQ(animator.stateTime(), 0.0f);
    EXPECT_EQ(probe.changes, 0);
}

} // namespace
} // namespace Corvane::Velomir::Platform
