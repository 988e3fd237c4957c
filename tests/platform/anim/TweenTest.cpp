/*
 * Checks tweens, which move a value from its start to an end over time, by stepping the engine a
 * known number of frames and comparing the value with the ease at that point. A tween reads its
 * start through a getter, writes through a setter and is tied to the lifeline of its target, so it
 * is dropped when the target dies. Handles may outlive their tweens. The tests go through eases,
 * loops, delays, time scale, callbacks and kills, then transform tweens, and end with destroyed
 * targets and the size of the pool.
 */
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/anim/TweenSystem.h"
#include "platform/core/SceneObject.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::EngineTest;
using Journal = std::vector<std::string>;

// Headless frames are exactly 1/60 s, so N frames are N/60 s of tween time.
class TweenTest : public EngineTest {
protected:
    TweenSystem& tweens = *addStandardSubsystems(engine, {.tweens = true}).tweens;
    SceneObject& object = engine.createObject("Target");
    Transform& target = object.transform();
    float value = 0.0f;

    // The getter supplies the start value and the setter receives each step. Both capture the
    // fixture, while the lifeline ties the tween to object.
    Tween tweenValue(float to, float duration) {
        return tweens.tweenFloat(
            object.lifeline(), [this] { return value; }, [this](float v) { value = v; }, to, duration);
    }
    void frames(int n) { engine.runFrames(n); }
};

// ---- eases

struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

TEST(EaseTest, StandardCurvesAtKnownPoints) {
    // OutBack mirrors InBack: its value at t is 1 minus InBack at 1 - t, so at 0.5 it is 1 +
    // 0.0876975. Both leave the range 0 to 1, so a value can pass its end or dip below its start
    // on the way.
    const EasePoint table[] = {
        {Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InQuad, 0.25f, 0.0625f},    {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},     {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},    {Ease::InQuart, 0.75f, 0.31640625f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::InBack, 0.25f, -0.0641366f},
        {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::OutBack, 0.25f, 0.8174097f},
    };
    for (const auto& p : table)
        EXPECT_NEAR(evaluateEase(p.ease, p.t), p.expected, 1e-6f) << easeName(p.ease) << " at " << p.t;
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::InOutQuad, Ease::InQuart, Ease::InBack, Ease::OutBack}) {
        // Exact at both ends, because other tests compare a finished tween with its target by
        // equality.
        EXPECT_EQ(evaluateEase(e, 0.0f), 0.0f) << easeName(e);
        EXPECT_EQ(evaluateEase(e, 1.0f), 1.0f) << easeName(e) << " must land exactly on the end";
    }
}

TEST_F(TweenTest, TweenFollowsItsEaseAndTheDefaultIsLinear) {
    float eased = 0.0f;
    // No ease is set on this one, so it shows the default.
    tweenValue(1.0f, 1.0f);
    tweens
        .tweenFloat(
            object.lifeline(), [&] { return eased; }, [&](float v) { eased = v; }, 1.0f, 1.0f)
        .setEase(Ease::OutBack);
    frames(15);
    EXPECT_NEAR(value, 0.25f, 1e-5f);
    EXPECT_NEAR(eased, evaluateEase(Ease::OutBack, 0.25f), 1e-5f);
    frames(45);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(eased, 1.0f);
    EXPECT_EQ(tweens.activeCount(), 0u) << "completed tweens are discarded by default";
}

// ---- loops, delays and time

TEST_F(TweenTest, YoyoAndRestartLoops) {
    float yoyo = 0.0f;
    float restart = 0.0f;
    // -1 loops means without end. Yoyo runs every second cycle backwards, Restart jumps back to
    // the start.
    Tween a = tweens
                  .tweenFloat(
                      object.lifeline(), [&] { return yoyo; }, [&](float v) { yoyo = v; }, 1.0f, 1.0f)
                  .setLoops(-1, LoopType::Yoyo);
    Tween b = tweens
                  .tweenFloat(
                      object.lifeline(), [&] { return restart; }, [&](float v) { restart = v; }, 1.0f, 1.0f)
                  .setLoops(-1, LoopType::Restart);
    frames(90); // 1.5 s
    EXPECT_NEAR(yoyo, 0.5f, 1e-4f) << "on its way back";
    EXPECT_NEAR(restart, 0.5f, 1e-4f) << "second run from the start";
    frames(15); // 1.75 s
    EXPECT_NEAR(yoyo, 0.25f, 1e-4f);
    EXPECT_NEAR(restart, 0.75f, 1e-4f);
    frames(45); // 2.5 s
    EXPECT_NEAR(yoyo, 0.5f, 1e-4f) << "forwards again in the third cycle";
    // There and back count as two cycles, so at 2.5 s two are complete and the third is half done.
    EXPECT_EQ(a.completedLoops(), 2);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_TRUE(b.isPlaying());

    // A finite yoyo of two cycles goes there and back and ends on the start value.
    value = 0.0f;
    Tween twice = tweenValue(1.0f, 0.5f).setLoops(2, LoopType::Yoyo);
    // Two cycles of 0.5 s are 60 frames, and the second ends where the first began.
    frames(60);
    EXPECT_FALSE(twice.isActive());
    EXPECT_EQ(value, 0.0f);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartCallback) {
    value = 3.0f;
    int starts = 0;
    Tween t = tweenValue(5.0f, 1.0f).setDelay(0.5f).onStart([&] { ++starts; });
    // One frame short of the 0.5 s delay, so neither the start callback nor a write may have
    // happened.
    frames(29);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(value, 3.0f);
    value = 4.0f; // the start value is read when the delay is over
    frames(1);
    EXPECT_EQ(starts, 1);
    // Half of the way from 4 to 5 is 4.5. Had the start been read at creation, from 3, the value
    // would be 4.
    frames(30);
    EXPECT_NEAR(value, 4.5f, 1e-4f);
    frames(30);
    EXPECT_EQ(value, 5.0f);
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheTimeScaleIsZero) {
    // The game-over slowdown: the time scale itself tweened to 0 on real time, ease in-quad.
    auto& time = engine.time();
    bool frozen = false;
    // setUpdate(true) puts the tween on real time. On game time it would slow itself down as the
    // scale falls and never reach 0.
    Tween slowdown = tweens
                         .tweenFloat(
                             object.lifeline(), [&] { return time.timeScale; },
                             [&](float v) { time.timeScale = v; }, 0.0f, 0.8f)
                         .setEase(Ease::InQuad)
                         .setUpdate(true)
                         .onComplete([&] { frozen = true; });
    Tween scaled = tweenValue(1.0f, 10.0f);
    frames(24); // 0.4 s
    // 24 of 48 frames: in-quad at half time is 0.25, so the scale has fallen from 1 to 0.75.
    EXPECT_NEAR(time.timeScale, 0.75f, 1e-4f);
    frames(24);
    EXPECT_TRUE(frozen);
    EXPECT_EQ(time.timeScale, 0.0f);
    EXPECT_FALSE(slowdown.isActive());

    // The scale is now 0, so from here the game-time tween must keep this value while the
    // real-time one runs its full second.
    float before = value;
    float realTime = 0.0f;
    Tween real =
        tweens
            .tweenFloat(
                object.lifeline(), [&] { return realTime; }, [&](float v) { realTime = v; }, 1.0f, 1.0f)
            .setUpdate(true);
    frames(60);
    EXPECT_EQ(value, before) << "a game-time tween stands still at time scale 0";
    EXPECT_TRUE(scaled.isPlaying());
    EXPECT_EQ(realTime, 1.0f);
    EXPECT_FALSE(real.isActive());
}

// ---- callbacks, kill, restart, pause

TEST_F(TweenTest, CallbacksRunInOrderStartCompleteKill) {
    Journal journal;
    tweenValue(1.0f, 0.25f)
        .onStart([&] { journal.push_back("start"); })
        .onComplete([&] { journal.push_back("complete"); })
        .onKill([&] { journal.push_back("kill"); });
    frames(1);
    EXPECT_EQ(journal, Journal{"start"});
    // 21 frames in all, more than the 15 that 0.25 s take. The kill callback comes as well,
    // because a completed tween is discarded by default.
    frames(20);
    EXPECT_EQ(journal, (Journal{"start", "complete", "kill"}));
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    struct Case {
        bool complete;
        Journal expected;
        float endValue;
    };
    // kill(false) leaves the value where it is, 0.5 at half time. kill(true) first jumps to the
    // end and runs the complete callback, then the kill one.
    const Case cases[] = {
        {false, {"start", "kill"}, 0.5f},
        {true, {"start", "complete", "kill"}, 1.0f},
    };
    for (const auto& c : cases) {
        // The callbacks hold the journal by reference and it lives for one pass of the loop, so
        // the tween has to be dead before the pass ends.
        Journal journal;
        value = 0.0f;
        Tween t = tweenValue(1.0f, 1.0f)
                      .onStart([&] { journal.push_back("start"); })
                      .onComplete([&] { journal.push_back("complete"); })
                      .onKill([&] { journal.push_back("kill"); });
        frames(30);
        t.kill(c.complete);
        EXPECT_FALSE(t.isActive());
        EXPECT_EQ(journal, c.expected) << "complete=" << c.complete;
        EXPECT_NEAR(value, c.endValue, 1e-4f);
        frames(30);
        EXPECT_EQ(journal, c.expected) << "a killed tween stays dead";
        t.kill(); // harmless on a dead handle
    }
}

TEST_F(TweenTest, KeptTweenCanBeRestartedAfterCompleting) {
    int completions = 0;
    target.setLocalScale(glm::vec3(1.0f));
    // Without auto-kill the finished tween stays in the pool: active but not playing, which is
    // what lets the handle restart it.
    Tween grow = tweens.scale(target, 2.0f, 0.5f).setAutoKill(false).onComplete([&] { ++completions; });
    frames(30);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(grow.isActive());
    EXPECT_FALSE(grow.isPlaying());
    EXPECT_EQ(target.localScale(), glm::vec3(2.0f));

    grow.restart();
    EXPECT_EQ(target.localScale(), glm::vec3(1.0f)) << "restart rewinds at once";
    EXPECT_TRUE(grow.isPlaying());
    // 15 of 30 frames from the restored scale 1 give 1.5, so the second run repeats the first
    // instead of growing from 2.
    frames(15);
    EXPECT_NEAR(target.localScale().x, 1.5f, 1e-4f);
    frames(15);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(target.localScale(), glm::vec3(2.0f));
}

TEST_F(TweenTest, KillAllAndKillTweensOfATarget) {
    SceneObject& other = engine.createObject("Other");
    int kills = 0;
    for (int i = 0; i < 3; ++i) {
        tweenValue(1.0f, 1.0f).onKill([&] { ++kills; });
        tweens.scale(other.transform(), 2.0f, 1.0f).onKill([&] { ++kills; });
    }
    // Tweens are matched by lifeline: the three scale tweens on other go, and the three float
    // tweens on object stay for killAll.
    EXPECT_EQ(tweens.killTweensOf(other.lifeline()), 3);
    EXPECT_EQ(tweens.activeCount(), 3u);
    // Completing applies the end value first, so value is 1 although no frame has run.
    EXPECT_EQ(tweens.killAll(true), 3);
    EXPECT_EQ(tweens.activeCount(), 0u);
    EXPECT_EQ(kills, 6);
    EXPECT_EQ(value, 1.0f) << "killed with completing";
}

TEST_F(TweenTest, PausedTweenHoldsAndPlayResumes) {
    Tween t = tweenValue(1.0f, 1.0f);
    frames(15);
    t.pause();
    EXPECT_TRUE(t.isActive());
    EXPECT_FALSE(t.isPlaying());
    frames(60);
    EXPECT_NEAR(value, 0.25f, 1e-4f);
    t.play();
    // 15 frames before the pause and 45 after make the full 60; the 60 paused frames do not count.
    frames(45);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, CallbacksMayCreateAndKillTweensWhileThePoolGrows) {
    std::vector<Tween> fillers;
    // Leaves one free slot, which first takes, so the tween made in its callback finds the pool
    // full.
    while (fillers.size() + 1 < tweens.capacity())
        fillers.push_back(tweenValue(1.0f, 10.0f));
    const std::size_t full = tweens.capacity();
    float follow = 0.0f;
    Tween next;
    // first is captured by reference and assigned when the chain returns. The callback reads it in
    // a later frame, when it holds the handle.
    Tween first = tweenValue(1.0f, 0.1f).onComplete([&] {
        // The pool is full: this creation grows it while the tween step is running.
        next = tweens.tweenFloat(
            object.lifeline(), [&] { return follow; }, [&](float v) { follow = v; }, 1.0f, 0.5f);
        for (Tween& f : fillers)
            f.kill();
        first.kill(); // already completing: no second kill callback, no crash
    });
    // 6 frames are the 0.1 s that first lasts, so its callback runs in the last of them.
    frames(6);
    EXPECT_TRUE(next.isActive());
    EXPECT_EQ(follow, 0.0f) << "a tween made in a callback starts with the next step";
    EXPECT_GT(tweens.capacity(), full);
    // 30 frames finish the new tween. The fillers were killed in the callback, so nothing stays
    // active.
    frames(30);
    EXPECT_EQ(follow, 1.0f);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, IntTweenCountsInWholeNumbersAndLandsOnTheEnd) {
    int shown = 0;
    std::vector<int> seen;
    tweens.tweenInt(
        object.lifeline(), [&] { return shown; },
        [&](int v) {
            shown = v;
            seen.push_back(v);
        },
        90, 0.8f);
    // 24 of 48 frames: half of 90 is 45.
    frames(24);
    EXPECT_EQ(shown, 45);
    frames(24);
    EXPECT_EQ(shown, 90);
    // Rounding to whole numbers must not make the counter step back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// ---- transforms

TEST_F(TweenTest, ShakeScaleReturnsExactlyToTheOriginalScale) {
    // A different scale on each axis, so a mix-up of axes or a return to 1 would show.
    const glm::vec3 original(0.7f, 1.3f, 2.0f);
    target.setLocalScale(original);
    // The combo pulse: 0.2 s, strength 1.2 on x and y, none on z, vibrato 2, randomness 10, kept.
    Tween pulse = tweens.shakeScale(target, 0.2f, glm::vec3(1.2f, 1.2f, 0.0f), 2, 10.0f).setAutoKill(false);
    float largest = 0.0f;
    // Twelve frames are the whole 0.2 s, and the strength is a bound on the offset in each of
    // them.
    for (int i = 0; i < 12; ++i) {
        frames(1);
        glm::vec3 d = target.localScale() - original;
        largest = std::max({largest, std::abs(d.x), std::abs(d.y)});
        EXPECT_EQ(target.localScale().z, original.z) << "no strength on z";
        EXPECT_LE(std::abs(d.x), 1.2f + 1e-5f);
        EXPECT_LE(std::abs(d.y), 1.2f + 1e-5f);
    }
    EXPECT_GT(largest, 0.5f) << "it does shake";
    EXPECT_EQ(target.localScale(), original);
    EXPECT_FALSE(pulse.isPlaying());

    pulse.restart();
    // Early in the second run, so the scale is off its original. The 12 frames below bring the
    // total to 15, past the end at 12.
    frames(3);
    EXPECT_NE(target.localScale(), original);
    frames(12);
    EXPECT_EQ(target.localScale(), original);

    // A longer, livelier shake ends just as exactly.
    tweens.shakeScale(target, 1.0f, glm::vec3(0.3f), 10, 90.0f);
    // 1 s takes 60 frames; one more leaves room for rounding in the summed frame times.
    frames(61);
    EXPECT_EQ(target.localScale(), original);
}

// The z angle of a rotation about z, in (-180, 180].
float zAngle(const glm::quat& q) {
    // A turn by a about z has z = sin(a/2) and w = cos(a/2), so atan2 gives half the angle.
    return glm::degrees(2.0f * std::atan2(q.z, q.w));
}
float wrap180(float d) {
    // Takes away the nearest whole number of turns: -350 becomes 10, because -350 / 360 rounds to
    // -1.
    return d - 360.0f * std::round(d / 360.0f);
}

TEST_F(TweenTest, RotationBeyond360SpinsTwiceFor720Degrees) {
    // As a plain rotation 720 degrees equals none, and nothing would move; Beyond360 keeps the
    // whole turns.
    tweens.localRotate(target, glm::vec3(0.0f, 0.0f, 720.0f), 1.0f, RotateMode::Beyond360);
    float turned = 0.0f;
    float last = 0.0f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        float now = zAngle(target.localRotation());
        // 720 degrees in 60 frames are 12 a frame, far below 180, so the wrapped difference is the
        // true step and the sum counts full turns that a single angle cannot show.
        float step = wrap180(now - last);
        EXPECT_GT(step, 0.0f) << "always turning forwards, frame " << i;
        turned += step;
        last = now;
        if (i == 14) { // 0.25 s: half a turn
            EXPECT_NEAR(std::abs(wrap180(now)), 180.0f, 0.05f);
        }
    }
    EXPECT_NEAR(turned, 720.0f, 0.05f);
    // w is 1 or -1 when the rotation is back at identity.
    EXPECT_NEAR(std::abs(target.localRotation().w), 1.0f, 1e-5f);
}

TEST_F(TweenTest, RotationModesAndRelativeSpin) {
    struct Case {
        RotateMode mode;
        bool relative;
        float fromZ, toZ;
        float halfwayZ; // z angle at half time
    };
    // Half-way values: Fast covers the 20 degrees from 350 up to 10 and is at 0; Beyond360 goes
    // down from 350 to 10 and is at 180; the relative one runs from 30 to 30 - 360 = -330 and is
    // at -150.
    const Case cases[] = {
        {RotateMode::Fast, false, 350.0f, 10.0f, 0.0f},         // the short way through 0
        {RotateMode::Beyond360, false, 350.0f, 10.0f, 180.0f},  // all the way back round
        {RotateMode::Beyond360, true, 30.0f, -360.0f, -150.0f}, // a spin by -360 from wherever it is
    };
    for (const auto& c : cases) {
        target.setLocalEulerAngles(glm::vec3(0.0f, 0.0f, c.fromZ));
        Tween t =
            tweens.localRotate(target, glm::vec3(0.0f, 0.0f, c.toZ), 1.0f, c.mode).setRelative(c.relative);
        frames(30);
        // The difference is wrapped before it is compared, so angles a whole turn apart count as
        // equal.
        EXPECT_NEAR(wrap180(zAngle(target.localRotation()) - c.halfwayZ), 0.0f, 0.05f)
            << "from " << c.fromZ << " to " << c.toZ;
        // Stopped at half time, or it would go on writing to the target during the next case.
        t.kill();
    }
}

TEST_F(TweenTest, MoveAndScaleReachTheirTargets) {
    target.setLocalPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    tweens.localMove(target, glm::vec3(-1.0f, 0.0f, 5.0f), 0.5f).setEase(Ease::InOutQuad);
    tweens.scale(target, glm::vec3(3.0f, 3.0f, 3.0f), 0.5f).setEase(Ease::OutBack);
    frames(15);
    // In-out-quad is at exactly one half at half time, so x is midway between 1 and -1.
    EXPECT_NEAR(target.localPosition().x, 0.0f, 1e-4f);
    // Out-back has by now overshot, at about 1.09 of the way, where a linear tween from 1 to 3
    // would stand at 2.
    EXPECT_GT(target.localScale().x, 2.0f);
    frames(15);
    EXPECT_EQ(target.localPosition(), glm::vec3(-1.0f, 0.0f, 5.0f));
    EXPECT_EQ(target.localScale(), glm::vec3(3.0f));
}

// ---- lifetime

class Owner : public Component {
public:
    int touched = 0;
};

TEST_F(TweenTest, TweenOfADestroyedTargetIsDroppedWithoutCallbacks) {
    auto& doomed = engine.createObject("Doomed");
    auto& owner = doomed.addComponent<Owner>();
    int callbacks = 0;
    // Every callback reaches into the doomed object; none may run once it is gone.
    Tween move = tweens.localMove(doomed.transform(), glm::vec3(10.0f), 1.0f)
                     .onComplete([&owner, &callbacks] {
                         ++owner.touched;
                         ++callbacks;
                     })
                     .onKill([&owner, &callbacks] {
                         ++owner.touched;
                         ++callbacks;
                     });
    // Tied to the component's lifeline instead of the transform, and both its getter and its
    // setter reach into the component, so one step after the destruction would touch a dead
    // object.
    Tween fade = tweens.tweenFloat(
        owner.lifeline(), [&owner] { return static_cast<float>(owner.touched); },
        [&owner](float v) { owner.touched = static_cast<int>(v); }, 100.0f, 1.0f);
    frames(10);
    // 10 frames in, both tweens are running, so the destruction meets them half done and neither
    // their complete nor their kill callbacks may follow.
    engine.destroy(doomed);
    frames(1);
    frames(60);
    EXPECT_FALSE(move.isActive());
    EXPECT_FALSE(fade.isActive());
    EXPECT_EQ(callbacks, 0);
    move.kill(true); // handles to dropped tweens are inert
    fade.restart();
    frames(1);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, PoolOfTheGameSizeRunsWithoutGrowing) {
    // Room for 120 tweens and 40 sequences, and each round below fills the tween slots exactly.
    tweens.init(120, 40);
    const std::size_t capacity = tweens.capacity();
    std::vector<float> values(120, 0.0f);
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < values.size(); ++i)
            tweens.tweenFloat(
                object.lifeline(), [&values, i] { return values[i]; },
                [&values, i](float v) { values[i] = v; }, 1.0f, 0.1f + 0.001f * static_cast<float>(i));
        // Durations run from 0.1 s to 0.219 s, so the longest ends within 14 frames and 20 leave
        // the pool empty for the next round.
        frames(20);
        EXPECT_EQ(tweens.activeCount(), 0u);
    }
    // Three rounds put 360 tweens through the same 120 slots, so finished ones must give their
    // slots back.
    EXPECT_EQ(tweens.capacity(), capacity);
    EXPECT_EQ(tweens.sequenceCapacity(), 40u);
    tweens.killAll();
}

} // namespace
} // namespace Corvane::Velomir::Platform
