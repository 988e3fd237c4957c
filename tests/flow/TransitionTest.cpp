// The animation components around the flight path: take-off, the fly-past, song-and-animation
// sync and the numbered clips, on the real engine with its animation and audio steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "flow/Feiji_guochang.h"
#include "flow/FlyerController.h"
#include "flow/H_AnimationManager.h"
#include "flow/H_TransformRecoder.h"
#include "notes/H_PreFlight.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/TweenSystem.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/MeshRenderer.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;
using Testing::EngineTest;

// One frame at 60 frames a second, the unit for the time steps and tolerances below.
constexpr double kFrame = 1.0 / 60.0;

class TransitionTest : public EngineTest {
protected:
    void SetUp() override {
        addSubsystems({.animation = true, .tweens = true, .audio = Platform::AudioSystemOptions{}});
        // The event is static and keeps its handlers from test to test. Starting empty is also
        // what makes the exact handler count in the fade-out test meaningful.
        FlyerController::OnGameFinishedActionEvent.clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Cleared after the base teardown, so that a handler still registered by then does not
        // reach the next test.
        FlyerController::OnGameFinishedActionEvent.clear();
    }

    // A straight path along z at 10 units a second.
    static std::shared_ptr<AnimationClip> Path(const std::string& name, float seconds) {
        auto clip = AnimationClip::create(name);
        // Two keys give z = 10 * t, so a clip's time can be read off its position: a lead of 3
        // seconds shows as 30 units.
        clip->track().position(0.0f, {0, 0, 0}).position(seconds, {0, 0, 10.0f * seconds});
        return clip;
    }
    // Silence of that length, at a low rate to keep it small.
    static std::shared_ptr<const AudioClip> Song(const std::string& name, double seconds) {
        // The vector's samples start as zero, which is silence. One channel at 8000 Hz makes an
        // 11-second song 88,000 samples.
        return AudioClip::fromSamples(name, 1, 8000,
                                      std::vector<float>(static_cast<std::size_t>(seconds * 8000)));
    }
};

// Calls StartFly in its first frame, as the note scheduler does.
class TakeOff : public Component {
public:
    Ref<H_PreFlight> preFlight;

protected:
    void update() override {
        if (!m_done && preFlight)
            preFlight->StartFly();
        // Set whether or not there was a marker, so the first update is the only chance: preFlight
        // has to be assigned before the first frame.
        m_done = true;
    }

private:
    bool m_done = false;
};

TEST_F(TransitionTest, TheMarkerStaysExactlyTheLeadAheadOfTheAeroplane) {
    struct Case {
        float delay;
        float leftRunningAt; // < 0: the aeroplane's path was stopped before the take-off
    };
    // The second case leaves the aeroplane's path running at 5 seconds. The take-off must rewind
    // it to 0, or the marker at 3 seconds would be behind the aeroplane instead of ahead.
    for (Case c : {Case{1.0f, -1.0f}, Case{3.0f, 5.0f}}) {
        SCOPED_TRACE(c.delay);
        auto path = Path("H_Test4", 60.0f);
        SceneObject& rig = engine.createObject("Flight");
        auto& flight = rig.addComponent<Animation>();
        flight.addClip(path);
        if (c.leftRunningAt >= 0.0f) {
            // Played first, because the current clip state whose time is set next belongs to the
            // playing clip.
            flight.play();
            flight.currentClipState()->time = c.leftRunningAt;
        }
        SceneObject& parent = engine.createObject("PreFlightParent");
        auto& markerPath = parent.addComponent<Animation>();
        // Added ahead of the flight path, so the marker's animation has to pick its clip by
        // sceneAnimName and cannot simply play the first one.
        markerPath.addClip(Path("other", 60.0f));
        markerPath.addClip(path);
        SceneObject& marker = engine.createObject("PreFlightPrefab", &parent.transform());
        auto& preFlight = marker.addComponent<H_PreFlight>();
        preFlight.flightTakeOffDelay = c.delay;
        preFlight.myAnimation = &markerPath;
        preFlight.flightAnimation = &flight;
        preFlight.sceneAnimName = "H_Test4";
        engine.createObject("NoteManager").addComponent<TakeOff>().preFlight = &preFlight;

        engine.runFrames(2); // take-off, then the aeroplane's start
        AnimationState& ahead = markerPath.state("H_Test4");
        AnimationState& plane = flight.state("H_Test4");
        ASSERT_TRUE(markerPath.isPlaying("H_Test4"));
        ASSERT_TRUE(flight.isPlaying("H_Test4"));
        EXPECT_FLOAT_EQ(plane.time, 0.0f) << "the aeroplane flies its path from the start";
        // 600 frames are ten seconds of flight. Checking each one against the same small tolerance
        // catches a lead that slips slowly as well as one that starts out wrong.
        for (int frame = 0; frame < 600; ++frame) {
            ASSERT_NEAR(ahead.time - plane.time, c.delay, 1e-4) << "frame " << frame;
            // The parent carries the marker's animation, so its position is compared with the
            // aeroplane's: 10 units for a 1-second lead, 30 for 3 seconds.
            ASSERT_NEAR(parent.transform().position().z - rig.transform().position().z, 10.0f * c.delay, 1e-2)
                << "frame " << frame;
            engine.frame();
        }
        // Clears the objects so that the next case builds the same names afresh.
        engine.destroyAllObjects();
    }
}

class FlyPastTest : public TransitionTest {
protected:
    SceneObject* plane = nullptr;
    SceneObject* mesh = nullptr;
    std::shared_ptr<AnimationClip> clip;
    int callbacks = 0;

    // The rig's transition aeroplane: its fly-past clip of 6 s and a hidden mesh below.
    Feiji_guochang& build(std::shared_ptr<AnimationClip> shared = nullptr) {
        // Passing a clip in lets a second aeroplane reuse one whose events an earlier aeroplane
        // has changed.
        clip = shared ? shared : Path("feiji_guochang", 6.0f);
        plane = &engine.createObject("TransitionPlane");
        auto& animation = plane->addComponent<Animation>();
        animation.addClip(clip);
        mesh = &engine.createObject("Mesh", &plane->transform());
        mesh->addComponent<MeshRenderer>();
        // Added last, because it sets itself up at once: it finds the mesh, hides it and puts its
        // events on the clip, so the animation and the mesh must already be there.
        return plane->addComponent<Feiji_guochang>();
    }
    void flyPast() {
        // Sent by name, so the handler's registration is tested along with what it does.
        plane->sendMessage("Feiji_guochang_EnableAnimation", std::function<void()>([this] { ++callbacks; }));
    }
};

TEST_F(FlyPastTest, CallsBackOnceFourSecondsInAndHidesAtItsEnd) {
    Feiji_guochang& flyer = build();
    EXPECT_FALSE(mesh->activeSelf()) << "hidden until a fly-past";
    EXPECT_EQ(flyer.meshRendererGo.get(), mesh);
    ASSERT_EQ(clip->eventCount(), 2);
    // The first event's time is 4 seconds, whatever the number in its function name.
    EXPECT_EQ(clip->events()[0].functionName, "Trigger_3s_Code");
    EXPECT_FLOAT_EQ(clip->events()[0].time, 4.0f);
    EXPECT_EQ(clip->events()[1].functionName, "ResetGuoChangFeiJi");
    EXPECT_FLOAT_EQ(clip->events()[1].time, 6.0f);

    flyPast();
    EXPECT_TRUE(mesh->activeSelf());
    // Stops two frames short of 4 seconds. The three frames that follow end one frame past it,
    // which pins the callback to within a few frames of its event.
    engine.runFor(4.0 - 2 * kFrame);
    EXPECT_EQ(callbacks, 0);
    engine.runFor(3 * kFrame);
    EXPECT_EQ(callbacks, 1) << "at 4 s";
    // The function is let go once it has been called, so the same fly-past cannot call it twice.
    EXPECT_FALSE(flyer.TriggerFunc);
    // This ends at about 7 seconds, past the clip's end event at 6.
    engine.runFor(3.0);
    EXPECT_EQ(callbacks, 1) << "and never again";
    EXPECT_FALSE(mesh->activeSelf()) << "the end event resets it";
    EXPECT_FALSE(flyer.animation->isPlaying());
    EXPECT_EQ(clip->eventCount(), 2);
    // Both events found their methods on the aeroplane; an event without a receiver would log this
    // error.
    EXPECT_FALSE(log.contains(LogLevel::Error, "has no receiver"));

    // A second fly-past calls back again.
    flyPast();
    engine.runFor(4.1);
    EXPECT_EQ(callbacks, 2);
}

TEST_F(FlyPastTest, CancelledFlyPastNeverCallsBackUntilAResetPutsTheEventsBack) {
    build();
    flyPast();
    engine.runFor(2.0);
    // Two seconds in, both events are still ahead. Cancelling removes them from the clip itself,
    // so later plays of this clip have none either until they are put back.
    plane->sendMessage("CancelEvents");
    EXPECT_EQ(clip->eventCount(), 0);
    engine.runFor(6.0);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(mesh->activeSelf()) << "without its end event nothing hides it; the caller does";

    plane->sendMessage("ResetGuoChangFeiJi");
    EXPECT_EQ(clip->eventCount(), 2);
    EXPECT_FALSE(mesh->activeSelf());
    flyPast();
    engine.runFor(4.1);
    EXPECT_EQ(callbacks, 1);

    // A home screen loaded after a skip builds its aeroplane on the cancelled clip: it has them again.
    plane->sendMessage("CancelEvents");
    engine.destroyAllObjects();
    // The clip is shared and outlives the destroyed aeroplane, still without events. Set-up has to
    // restore them, or a fly-past on the new home screen would never lead on.
    build(clip);
    EXPECT_EQ(clip->eventCount(), 2);
}

class FlyerTest : public TransitionTest {
protected:
    FlyerController* flyer = nullptr;
    AudioSource* song = nullptr;
    Animation* animation = nullptr;

    // The default finishedTime lies far beyond the longest run of the sync tests, so the fade-out
    // cannot interfere with them.
    FlyerController& build(double songSeconds, float finishedTime = 145.0f) {
        SceneObject& object = engine.createObject("Flyer");
        song = &object.addComponent<AudioSource>(Song("song", songSeconds));
        animation = &object.addComponent<Animation>();
        animation->addClip(Path("fly", 60.0f));
        flyer = &object.addComponent<FlyerController>();
        flyer->finishedTime = finishedTime;
        // Music and animation start with no frame between them, so their clocks begin together.
        flyer->StartMusic();
        animation->play();
        return *flyer;
    }
    float gap() const {
        // Positive when the song is ahead. The offset counts finished plays of the song: one
        // second into the second play of an 11-second song, with the animation at 12, the gap is
        // 11 + 1 - 12 = 0.
        return flyer->audioSourcePlayedTimeOffset + static_cast<float>(song->time()) -
               animation->state("fly").time;
    }
};

TEST_F(FlyerTest, ADriftBeyondTheToleranceIsCorrectedAndASmallOneLeft) {
    struct Case {
        float drift;
        bool corrected;
    };
    // One case drifts each way beyond the tolerance and one stays within it, so the limit lies
    // somewhere above 0.08 and below 0.3 seconds.
    for (Case c : {Case{0.5f, true}, Case{-0.3f, true}, Case{0.08f, false}}) {
        SCOPED_TRACE(c.drift);
        // The log is kept across the cases, so the previous case's correction would otherwise be
        // found again.
        log.clear();
        build(60.0);
        EXPECT_EQ(flyer->animationClipStr, "fly");
        engine.runFor(2.0);
        EXPECT_LE(std::abs(gap()), kFrame + 1e-4) << "song and animation run together";
        EXPECT_FALSE(log.contains(LogLevel::Info, "同步声音动画"));

        // Moving the animation forward by 0.5 makes the gap about -0.5, hence the opposite sign in
        // the check below.
        animation->state("fly").time += c.drift;
        engine.frame();
        const float drifted = gap();
        engine.runFor(0.1);
        EXPECT_EQ(log.contains(LogLevel::Info, "同步声音动画"), c.corrected);
        if (c.corrected) {
            EXPECT_NEAR(gap(), 0.0f, 1e-4);
        } else {
            // The song started a frame ahead, and a jump shows its time without advancing it.
            EXPECT_NEAR(drifted, -c.drift, 2 * kFrame + 1e-4);
            // Compared with the gap just after the jump and not with zero: a tolerated drift must
            // stay constant, not be closed bit by bit.
            EXPECT_NEAR(gap(), drifted, 1e-4) << "left as it is";
        }
        engine.destroyAllObjects();
    }
}

TEST_F(FlyerTest, ASongShorterThanItsAnimationIsRestartedAndCountedIn) {
    build(11.0);
    engine.runFor(12.0);
    // At 12 seconds the song has finished once and is about a second into its second play.
    EXPECT_FLOAT_EQ(flyer->audioSourcePlayedTimeOffset, 11.0f);
    EXPECT_TRUE(song->isPlaying());
    EXPECT_LT(std::abs(gap()), 0.05f);
    // Without the finished 11 seconds counted in, the sync would see the song at 1 second and pull
    // the animation back there.
    EXPECT_NEAR(animation->state("fly").time, 12.0f, 0.05f) << "the animation was not thrown back";
}

TEST_F(FlyerTest, TheFadeOutEndsWithGameFinishedOnce) {
    build(60.0, 1.0f);
    // The fade starts at 1 second, so after 2 seconds the volume has fallen from 1 to 0.5. It
    // reaches zero at 3 seconds, just before the next checks at 3.1.
    engine.runFor(1.0 + 1.0);
    EXPECT_NEAR(song->volume(), 0.5f, 0.02f) << "0.5 a second from 1 s on";
    EXPECT_TRUE(song->isPlaying());
    engine.runFor(1.1);
    EXPECT_TRUE(flyer->finished);
    EXPECT_EQ(log.count(LogLevel::Info, "GameFinished"), 1);
    EXPECT_FALSE(song->isPlaying());
    EXPECT_FALSE(animation->isPlaying());
    // Time keeps passing beyond finishedTime, so these extra seconds would show the end being
    // reported again.
    engine.runFor(2.0);
    EXPECT_EQ(log.count(LogLevel::Info, "GameFinished"), 1);
    EXPECT_EQ(FlyerController::OnGameFinishedActionEvent.size(), 1u);
}

TEST_F(TransitionTest, NumberedClipsPlayInTurnAndStopAfterTheLast) {
    SceneObject& object = engine.createObject("Intro");
    auto& animation = object.addComponent<Animation>();
    // Each clip is much longer than its wait, so a change of clip comes from the waits and not
    // from a clip running out.
    for (const char* name : {"donghua1", "donghua2", "donghua3"})
        animation.addClip(Path(name, 20.0f));
    auto& manager = object.addComponent<H_AnimationManager>();
    // Waits of 1, 2 and 0.5 seconds put the changes at 1 and 3 seconds and the end of the task at
    // 3.5.
    manager.animationTime = {1.0f, 2.0f, 0.5f};
    struct Probe {
        double at;
        const char* playing;
    };
    double now = 0.0;
    for (Probe p : {Probe{0.5, "donghua1"}, Probe{2.9, "donghua2"}, Probe{3.2, "donghua3"}}) {
        // The probe times count from the start, so only the difference from the previous probe is
        // run.
        engine.runFor(p.at - now);
        now = p.at;
        EXPECT_TRUE(animation.isPlaying(p.playing)) << p.at << " s";
    }
    EXPECT_EQ(engine.tasks().count(), 1u);
    engine.runFor(0.5);
    EXPECT_EQ(engine.tasks().count(), 0u) << "done after the third wait";
    // The last clip is left playing; only the task that switches clips has ended.
    EXPECT_TRUE(animation.isPlaying("donghua3"));
}

TEST_F(TransitionTest, APathSampleIsTakenAfterItsInterval) {
    SceneObject& flight = engine.createObject("RealFlyer");
    flight.transform().setPosition({1, 2, 3});
    auto& recorder = engine.createObject("Recorder").addComponent<H_TransformRecoder>();
    recorder.flightPlane = &flight;
    recorder.startTask(recorder.TimeGoing(0.5f, 2.0f));
    engine.runFor(0.4);
    EXPECT_TRUE(recorder.noteKeys.empty());
    // Moved after the task started but before its interval is over, so the recorded position tells
    // whether the sample is taken at the start or the end of the interval.
    flight.transform().setPosition({4, 5, 6});
    engine.runFor(0.2);
    ASSERT_EQ(recorder.noteKeys.size(), 1u);
    // The start time of 2 seconds plus the interval of 0.5.
    EXPECT_FLOAT_EQ(recorder.noteKeys[0].noteTime, 2.5f);
    EXPECT_EQ(recorder.noteKeys[0].position, glm::vec3(4, 5, 6));
}

} // namespace
} // namespace Corvane::Velomir
