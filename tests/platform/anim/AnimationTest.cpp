/*
 * Plays clips in a headless engine and checks what an Animation does to its object: the pose it
 * writes, the events it sends and when it stops. Most tests share a fixture with one plane, one 5
 * s clip and a probe component. A test puts events on the clip, plays the state, advances frames
 * or seconds, then reads the transform, the state time and what the probe counted. Events belong
 * to the clip and not to the player, so adding or clearing them reaches each object that plays it.
 * Two tests need no engine and sample tracks directly.
 */
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/SceneObject.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;

// Answers the events by name and notes the state time at which each arrived.
class EventProbe : public Component {
public:
    // Handlers are bound by string, so a name here must equal the one given to addEvent.
    // NobodyListens and NobodyCares have no handler, which the missing-receiver test relies on.
    explicit EventProbe(Animation& animation) : m_animation(animation) {
        onMessage("Trigger_3s_Code", &EventProbe::trigger);
        onMessage("AtEnd", &EventProbe::atEnd);
        onMessage("Say", &EventProbe::say);
    }
    // State time as seen inside the handler, one entry per call, so a test can check both how
    // often the event came and when.
    std::vector<float> triggers;
    int ends = 0;
    std::vector<std::string> said;

private:
    void trigger() { triggers.push_back(m_animation.state("fly").time); }
    void atEnd() { ++ends; }
    void say(std::string text) { said.push_back(std::move(text)); }
    // Held by reference: the Animation has to exist before the probe is added and must outlive it.
    Animation& m_animation;
};

// A 5 s fly-past along x, from 0 to 50, turning 90 degrees about y on the way.
std::shared_ptr<AnimationClip> flyPast() {
    // With two keys per channel the motion is even: x is 10 times the state time and the turn is
    // 18 degrees per second. At 4 s that gives x = 40 and 72 degrees, the numbers expected further
    // down.
    auto clip = AnimationClip::create("fly");
    clip->track()
        .position(0.0f, glm::vec3(0.0f))
        .position(5.0f, glm::vec3(50.0f, 0.0f, 0.0f))
        .euler(0.0f, glm::vec3(0.0f))
        .euler(5.0f, glm::vec3(0.0f, 90.0f, 0.0f));
    return clip;
}

class AnimationTest : public EngineTest {
protected:
    // Declaration order matters here: the system is in the engine before the first Animation is
    // added, and probe binds to an animation that already exists.
    AnimationSystem& system = *addStandardSubsystems(engine, {.animation = true}).animation;
    std::shared_ptr<AnimationClip> clip = flyPast();
    SceneObject& plane = engine.createObject("Plane");
    Animation& animation = plane.addComponent<Animation>();
    EventProbe& probe = plane.addComponent<EventProbe>(animation);

    // The first clip added becomes the current one, which is what play() without a name starts.
    AnimationTest() { animation.addClip(clip); }
    float x() const { return plane.transform().localPosition().x; }
};

TEST_F(AnimationTest, EventFiresOnceAtTheFrameThatCrossesItsTime) {
    clip->addEvent(4.0f, "Trigger_3s_Code");
    ASSERT_TRUE(animation.play("fly"));
    float previous = 0.0f;
    float crossedAt = -1.0f;
    // 400 frames are about 6.7 s, longer than the 5 s clip, so the loop should end on isPlaying
    // and the cap merely prevents a hang.
    for (int i = 0; i < 400 && animation.isPlaying(); ++i) {
        engine.frame();
        float now = animation.state("fly").time;
        // previous keeps the last time seen before the event and crossedAt the first time seen
        // with it, so they belong to two neighbouring frames around 4 s.
        if (probe.triggers.empty())
            previous = now;
        else if (crossedAt < 0.0f)
            crossedAt = now;
    }
    ASSERT_EQ(probe.triggers.size(), 1u);
    // Exact equality, because the handler must see the very state time that the test reads after
    // the frame.
    EXPECT_EQ(probe.triggers[0], crossedAt) << "fired in the frame that crossed 4 s";
    EXPECT_GE(crossedAt, 4.0f);
    EXPECT_LT(previous, 4.0f);
    // A frame is 1/60 s, about 0.0167, so a gap below 0.02 leaves room for one frame and no more.
    EXPECT_LT(crossedAt - previous, 0.02f);
    EXPECT_FALSE(animation.isPlaying()) << "a clip played once stops at its end";
    EXPECT_EQ(animation.state("fly").time, 0.0f) << "and rewinds";
    EXPECT_NEAR(x(), 50.0f, 1e-4f) << "holding its last pose";
}

TEST_F(AnimationTest, FrozenTimeHoldsThePoseAndTheEvents) {
    clip->addEvent(4.0f, "Trigger_3s_Code");
    animation.play("fly");
    // Stops 0.1 s short of the event. The 300 frozen frames would be 5 s at full speed, enough to
    // pass both the event and the clip's end if the scale were ignored.
    runSeconds(3.9);
    const float frozenX = x();
    engine.time().timeScale = 0.0f;
    engine.runFrames(300);
    EXPECT_TRUE(probe.triggers.empty());
    EXPECT_EQ(x(), frozenX);
    EXPECT_TRUE(animation.isPlaying());
    engine.time().timeScale = 1.0f;
    // 3.9 + 0.2 = 4.1 s, just past the event, so the clip went on from where it froze.
    runSeconds(0.2);
    EXPECT_EQ(probe.triggers.size(), 1u);
}

TEST_F(AnimationTest, EventAtTheClipsEndFires) {
    // The event sits exactly on the stopping point, so the frame that finishes the clip has to
    // count it as crossed.
    clip->addEvent(clip->length(), "AtEnd");
    animation.play("fly");
    runSeconds(4.9);
    EXPECT_EQ(probe.ends, 0);
    runSeconds(0.2);
    EXPECT_EQ(probe.ends, 1);
    runSeconds(1.0);
    EXPECT_EQ(probe.ends, 1);

    // Looping, it comes round every cycle.
    animation.state("fly").wrapMode = WrapMode::Loop;
    animation.play("fly");
    // 10.1 s from the start hold two ends, at 5 s and 10 s, which with the one already counted
    // makes 3.
    runSeconds(10.1);
    EXPECT_EQ(probe.ends, 3);
    EXPECT_TRUE(animation.isPlaying());
}

TEST_F(AnimationTest, EventsRemovedAtRunTimeDoNotFireOnAnyPlayerOfTheClip) {
    // A second aeroplane shares the clip, and with it the events.
    SceneObject& other = engine.createObject("Other");
    Animation& otherAnimation = other.addComponent<Animation>();
    EventProbe& otherProbe = other.addComponent<EventProbe>(otherAnimation);
    otherAnimation.addClip(clip);

    clip->addEvent(4.0f, "Trigger_3s_Code");
    clip->addEvent(clip->length(), "AtEnd");
    EXPECT_EQ(clip->eventCount(), 2);
    animation.play("fly");
    otherAnimation.play();
    runSeconds(2.0);
    // At 2 s both players are in mid-clip with the events still ahead. Clearing must reach them
    // too, so a player may not work from a list of events copied when it started.
    clip->clearEvents();
    EXPECT_EQ(clip->eventCount(), 0);
    runSeconds(4.0);
    EXPECT_TRUE(probe.triggers.empty());
    EXPECT_TRUE(otherProbe.triggers.empty());
    EXPECT_EQ(probe.ends + otherProbe.ends, 0);

    clip->addEvent(4.0f, "Trigger_3s_Code");
    // The clear above already took AtEnd away, so removing it by name finds nothing and returns 0.
    EXPECT_EQ(clip->removeEvents("AtEnd"), 0);
    animation.play("fly");
    runSeconds(5.0);
    EXPECT_EQ(probe.triggers.size(), 1u);
}

TEST_F(AnimationTest, EventsCallByNameWithTheirArgumentAndReportAMissingReceiver) {
    // The last field says whether a missing receiver is an error: NobodyListens has true and is
    // logged, NobodyCares has false and passes silently. The string is handed to the handler as
    // its parameter.
    clip->addEvent(AnimationEvent{1.0f, "Say", std::string("hello"), true});
    clip->addEvent(AnimationEvent{2.0f, "NobodyListens", {}, true});
    clip->addEvent(AnimationEvent{3.0f, "NobodyCares", {}, false});
    animation.play("fly");
    runSeconds(3.5);
    EXPECT_EQ(probe.said, std::vector<std::string>{"hello"});
    EXPECT_TRUE(log.contains(LogLevel::Error, "NobodyListens"));
    EXPECT_FALSE(log.contains(LogLevel::Error, "NobodyCares"));
}

TEST_F(AnimationTest, SettingAStatesTimeShowsThatTimesPose) {
    animation.state("fly").time = 1.0f;
    animation.play("fly");
    // The first frame shows the time that was set without advancing it, so the pose can be
    // compared exactly with the sample at 1 s.
    engine.frame();
    EXPECT_EQ(plane.transform().localPosition(), clip->track().samplePosition(1.0f));
    EXPECT_NEAR(x(), 10.0f, 1e-5f);

    runSeconds(1.0);
    EXPECT_NEAR(animation.state("fly").time, 2.0f, 1e-4f);
    animation.state("fly").time = 4.0f; // a jump while playing
    // A jump is likewise shown as written: with one frame's step added, x would be about 40.17.
    engine.frame();
    EXPECT_NEAR(x(), 40.0f, 1e-5f);
    glm::quat expected = eulerDegrees(glm::vec3(0.0f, 72.0f, 0.0f));
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(plane.transform().localRotation(), expected)), 1.0f, 1e-5f)
        << "rotation slerped to 4/5 of 90 degrees";
}

TEST_F(AnimationTest, JumpingOverAnEventDoesNotFireIt) {
    clip->addEvent(2.0f, "Trigger_3s_Code");
    animation.play("fly");
    engine.frame();
    animation.state("fly").time = 3.0f;
    // Plays from 3 s to about 3.5 s. The event at 2 s lies in the stretch that was jumped, and an
    // event fires for time that is played through, not for time skipped by a write.
    runSeconds(0.5);
    EXPECT_TRUE(probe.triggers.empty());
}

TEST_F(AnimationTest, PlayKeepsARunningStateAndStopRewinds) {
    animation.play();
    EXPECT_TRUE(animation.isPlaying("fly")) << "the first clip added is the current clip";
    runSeconds(1.0);
    float t = animation.state("fly").time;
    animation.play("fly");
    engine.frame();
    EXPECT_GT(animation.state("fly").time, t) << "playing a running state does not restart it";
    animation.stop();
    EXPECT_EQ(animation.state("fly").time, 0.0f);
    const float heldX = x();
    runSeconds(0.5);
    EXPECT_EQ(x(), heldX) << "a stopped animation leaves the pose alone";
    // An unknown name makes play return false and log an error that contains the name.
    EXPECT_FALSE(animation.play("missing"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "missing"));
}

TEST_F(AnimationTest, SpeedScalesPlaybackAndChildTracksAnimateDescendants) {
    // Parented to the plane because a named track finds its target among the descendants of the
    // animated object.
    SceneObject& mesh = engine.createObject("Mesh", &plane.transform());
    auto spin = AnimationClip::create("spin");
    spin->track("Mesh").scale(0.0f, glm::vec3(1.0f)).scale(2.0f, glm::vec3(3.0f));
    animation.addClip(spin);
    animation.state("spin").speed = 2.0f;
    animation.play("spin");
    // Half a second at speed 2 is 1 s of clip time, half-way from scale 1 to 3, so 2. One frame
    // more or less changes the scale by 0.033, within the tolerance.
    runSeconds(0.5);
    EXPECT_NEAR(mesh.transform().localScale().x, 2.0f, 0.05f);
    EXPECT_EQ(x(), 0.0f) << "the root is not animated by a clip without a root track";
}

TEST_F(AnimationTest, HandlerThatResetsAndCancelsLikeTheTransitionPlane) {
    // The transition plane's pattern: events put on at creation, cancelled by a message, put back
    // by the reset that the end event (or a message) triggers.
    class Plane : public Component {
    public:
        Plane() {
            onMessage("Trigger_3s_Code", &Plane::trigger);
            onMessage("ResetGuoChangFeiJi", &Plane::reset);
            onMessage("CancelEvents", &Plane::cancel);
        }
        int triggered = 0;
        int resets = 0;
        void addEvents() {
            AnimationClip& c = *getAnimation().clip();
            // Makes repeated calls harmless. After a normal end both events are still on the clip,
            // and without this check each reset would add another pair; after a cancel the count
            // is 0 and both are put back.
            if (c.eventCount() == 2)
                return;
            c.addEvent(4.0f, "Trigger_3s_Code");
            c.addEvent(c.length(), "ResetGuoChangFeiJi");
        }

    protected:
        // Runs while the component is being added and dereferences the clip, so the clip must
        // already be on the Animation by then.
        void awake() override { addEvents(); }

    private:
        Animation& getAnimation() { return *object().getComponent<Animation>(); }
        void trigger() { ++triggered; }
        // Also called by the end event, that is, while the animation is still playing, so stopping
        // and rewinding must work from inside an event.
        void reset() {
            ++resets;
            getAnimation().stop();
            getAnimation().currentClipState()->time = 0.0f;
            addEvents();
        }
        // Takes the end event away as well, so a cancelled run stops at its end without a reset.
        void cancel() { getAnimation().clip()->clearEvents(); }
    };

    SceneObject& flyer = engine.createObject("Feiji");
    Animation& anim = flyer.addComponent<Animation>();
    anim.addClip(flyPast());
    Plane& p = flyer.addComponent<Plane>();
    EXPECT_EQ(anim.clip()->eventCount(), 2);

    anim.play();
    runSeconds(5.2);
    EXPECT_EQ(p.triggered, 1);
    EXPECT_EQ(p.resets, 1);
    EXPECT_FALSE(anim.isPlaying());

    anim.play();
    runSeconds(2.0);
    flyer.broadcastMessage("CancelEvents");
    // 2.0 + 3.5 = 5.5 s, past both event times, yet neither count moves.
    runSeconds(3.5);
    EXPECT_EQ(p.triggered, 1) << "a cancelled fly-past never calls back";
    EXPECT_EQ(p.resets, 1);
    EXPECT_FALSE(anim.isPlaying());

    flyer.broadcastMessage("ResetGuoChangFeiJi");
    EXPECT_EQ(anim.clip()->eventCount(), 2);
    anim.play();
    // 4.1 s passes the trigger but not the end, so the events put back by the reset are shown to
    // work.
    runSeconds(4.1);
    EXPECT_EQ(p.triggered, 2);
    EXPECT_FALSE(log.contains(LogLevel::Error, "receiver"));
}

TEST_F(AnimationTest, DestroyedOrInactiveAnimationIsLeftAlone) {
    clip->addEvent(1.0f, "Trigger_3s_Code");
    animation.play();
    // Switched off before a single frame has run, so the clip never poses the object and the
    // system holds no member for it.
    plane.setActive(false);
    runSeconds(2.0);
    EXPECT_EQ(x(), 0.0f);
    EXPECT_EQ(system.memberCount(), 0u);
    plane.setActive(true);
    // The object is active again here, so the destruction itself has to leave the system without a
    // member.
    engine.destroy(plane);
    runSeconds(2.0);
    EXPECT_EQ(system.memberCount(), 0u);
}

// ---- clip sampling

TEST(AnimationClipTest, CatmullRomPassesThroughTheKeysWithoutKinks) {
    auto clip = AnimationClip::create("circle");
    TransformTrack& track = clip->track().interpolation(PositionInterpolation::CatmullRom);
    // Unevenly spaced samples of a circle of radius 100.
    const float times[] = {0.0f, 0.7f, 1.0f, 2.2f, 3.0f, 3.4f, 5.0f};
    auto onCircle = [](float t) { return glm::vec3(100.0f * std::cos(t), 100.0f * std::sin(t), 0.0f); };
    for (float t : times)
        track.position(t, onCircle(t));
    // At a key the sample must be the stored value itself, hence exact equality.
    for (float t : times)
        EXPECT_EQ(track.samplePosition(t), onCircle(t));

    // Velocity just before and just after an inner key agrees; with straight segments it jumps.
    auto velocityJump = [&](const TransformTrack& tr, float key) {
        // One-sided differences over 1 ms. On the linear track the direction at key 1.0 turns by
        // half the neighbouring gaps, (0.3 + 1.2) / 2 = 0.75 rad, a jump of about 71 at a speed
        // near 100.
        const float h = 1e-3f;
        glm::vec3 before = (tr.samplePosition(key) - tr.samplePosition(key - h)) / h;
        glm::vec3 after = (tr.samplePosition(key + h) - tr.samplePosition(key)) / h;
        return glm::length(after - before);
    };
    TransformTrack linear;
    for (float t : times)
        linear.position(t, onCircle(t));
    for (float key : {1.0f, 2.2f, 3.0f}) {
        EXPECT_LT(velocityJump(track, key), 2.0f) << "smooth at " << key;
        EXPECT_GT(velocityJump(linear, key), 10.0f) << "linear kinks at " << key;
    }
    // Between keys it stays close to the true circle.
    EXPECT_NEAR(glm::length(track.samplePosition(1.6f)), 100.0f, 2.0f);
    EXPECT_FLOAT_EQ(clip->length(), 5.0f);
}

// A state added with a clip source makes its clip only when it is looked up or played, once; the
// states never asked for cost nothing, and stopping or rewinding by name does not make the clip.
TEST_F(AnimationTest, ClipSourceRunsOnlyForTheStateAskedFor) {
    int made = 0;
    auto source = [&made] {
        ++made;
        return flyPast();
    };
    animation.addClip("far", [] {
        ADD_FAILURE() << "a path nobody flies was built";
        return flyPast();
    });
    animation.addClip("near", source);
    animation.stop("near");
    animation.rewind("near");
    EXPECT_EQ(made, 0);
    EXPECT_EQ(animation.clip(), clip) << "a lazy state does not take over the current clip";

    ASSERT_NE(animation.findState("near"), nullptr);
    ASSERT_TRUE(animation.play("near"));
    for (int i = 0; i < 60; ++i)
        engine.frame();
    // The state was looked up and then played, yet the source ran once: the made clip is kept.
    EXPECT_EQ(made, 1);
    EXPECT_NEAR(x(), 10.0f, 0.5f) << "one second into the made clip";

    // Replacing the state with a concrete clip never makes the source's.
    animation.addClip("later", [] {
        ADD_FAILURE() << "a replaced source was built";
        return flyPast();
    });
    // The same name again, before anything asked for the state, so the source is dropped unused.
    animation.addClip(flyPast(), "later");
    EXPECT_EQ(animation.state("later").length(), 5.0f);

    // A source that gives nothing leaves a state with no clip, and says so.
    animation.addClip("empty", [] { return std::shared_ptr<AnimationClip>(); });
    // The state is found although it has no clip, so finding a state does not mean that clip() is
    // non-null.
    ASSERT_NE(animation.findState("empty"), nullptr);
    EXPECT_EQ(animation.findState("empty")->clip(), nullptr);
}

TEST(AnimationClipTest, KeysInAnyOrderAndRotationsTakeTheShortArc) {
    TransformTrack track;
    track.euler(1.0f, glm::vec3(0.0f, 350.0f, 0.0f)).euler(0.0f, glm::vec3(0.0f, 10.0f, 0.0f));
    // The long way from 10 to 350 would be at 180 half-way; the short arc of 20 degrees is at 0.
    // The later key was added first, so the track must order its keys by time.
    glm::quat mid = track.sampleRotation(0.5f);
    EXPECT_NEAR(std::abs(glm::dot(mid, eulerDegrees(glm::vec3(0.0f)))), 1.0f, 1e-5f) << "10 -> 350 passes 0";
    EXPECT_FLOAT_EQ(track.lastKeyTime(), 1.0f);
}

} // namespace
} // namespace Corvane::Velomir::Platform
