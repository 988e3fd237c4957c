// The placement pattern: the spiralling point's bounds, the angle's remainder, the long-note head
// that reverses the turning, and the one-call radius overrides.
#include <cmath>
#include <gtest/gtest.h>

#include "NoteEngineFixture.h"
#include "notes/NotePatternController.h"
#include "platform/core/Engine.h"

namespace Corvane::Velomir::Notes {
namespace {

using Testing::NoteEngineTest;

// Steps a NotePatternController by hand and checks where each point lands. The controller keeps
// one shared radius and angle with signed speeds; GiveRandomPosForSingle advances them, while
// GiveRandomPosForLong also works on a trail's own radius, angle and speed, passed by reference.
// The tests write the shared fields directly, so the random start does not affect the expected
// numbers. The last test goes through H_NoteManager instead, whose guide trails use the same
// controller.
class PatternTest : public ::testing::Test {
protected:
    // Must stay declared before pattern: members are initialised in declaration order, and Make()
    // creates its object in this engine.
    Platform::Engine engine;
    NotePatternController& pattern = Make();

    NotePatternController& Make() {
        auto& p = engine.createObject("Pattern").addComponent<NotePatternController>();
        p.MaxRadius(26.0f);
        p.InitPattern();
        return p;
    }
};

TEST_F(PatternTest, StartsInsideTheRingAtRandom) {
    // The inner bound is 0.4 of the maximum radius: 0.4 * 26 = 10.4.
    EXPECT_FLOAT_EQ(pattern.m_minNormalRadius, 10.4f);
    EXPECT_FLOAT_EQ(pattern.m_startCircleMinRadius, 10.4f);
    // The start is random, so a single draw would prove little about its bounds. The angle's upper
    // bound is exclusive, whereas both radius bounds may be hit.
    for (int i = 0; i < 50; ++i) {
        pattern.InitPattern();
        EXPECT_GE(pattern.startCircleAngleInRad, 0.0f);
        EXPECT_LT(pattern.startCircleAngleInRad, pattern.m_circleAngle);
        EXPECT_GE(pattern.startCircleRadius, 10.4f);
        EXPECT_LE(pattern.startCircleRadius, 26.0f);
    }
}

TEST_F(PatternTest, RadiusTurnsAtTheBounds) {
    struct Case {
        float radius, speed, dt, radiusAfter, speedAfter;
    };
    // 25.5 + 0.8 = 26.3 passes the outer bound, so the radius is clamped to 26 and the speed
    // changes sign; 10.8 - 0.8 = 10.0 does the same at 10.4. The third case stays within the ring
    // and keeps its speed.
    for (Case c : {Case{25.5f, 0.8f, 1.0f, 26.0f, -0.8f}, Case{10.8f, -0.8f, 1.0f, 10.4f, 0.8f},
                   Case{20.0f, 0.8f, 1.0f, 20.8f, 0.8f}}) {
        pattern.startCircleRadius = c.radius;
        pattern.m_shrinkRadiusFactor = c.speed;
        glm::vec2 p = pattern.GiveRandomPosForSingle(c.dt, false, false);
        EXPECT_NEAR(pattern.startCircleRadius, c.radiusAfter, 1e-5f) << c.radius;
        EXPECT_FLOAT_EQ(pattern.m_shrinkRadiusFactor, c.speedAfter) << c.radius;
        EXPECT_NEAR(glm::length(p), c.radiusAfter, 1e-4f);
    }
    // After turning at the edge it moves back in.
    pattern.startCircleRadius = 25.5f;
    pattern.m_shrinkRadiusFactor = 0.8f;
    pattern.GiveRandomPosForSingle(1.0f, false, false);
    pattern.GiveRandomPosForSingle(1.0f, false, false);
    // The first step stops at 26 and flips the speed; the second gives 26 - 0.8 = 25.2.
    EXPECT_NEAR(pattern.startCircleRadius, 25.2f, 1e-5f);
}

TEST_F(PatternTest, AngleRemainderKeepsTheSignOfTheDividend) {
    pattern.startCircleAngleInRad = 6.0f;
    pattern.m_shrinkAngleFactor = 2.0f;
    glm::vec2 p = pattern.GiveRandomPosForSingle(0.5f, false, false);
    // 6 + 2 * 0.5 = 7, less one full turn of 2 pi, leaves 0.7168.
    EXPECT_NEAR(pattern.startCircleAngleInRad, 0.7168147f, 1e-5f);
    EXPECT_NEAR(std::atan2(p.y, p.x), 0.7168147f, 1e-4f);

    pattern.startCircleAngleInRad = -6.0f;
    pattern.m_shrinkAngleFactor = -2.0f;
    pattern.GiveRandomPosForSingle(0.5f, false, false);
    // -7 keeps its sign and becomes -0.7168, not the equivalent positive angle 5.566.
    EXPECT_NEAR(pattern.startCircleAngleInRad, -0.7168147f, 1e-5f);
}

TEST_F(PatternTest, LongNoteHeadTurnsOnThroughTheHoldThenReverses) {
    pattern.startCircleAngleInRad = 1.0f;
    pattern.startCircleRadius = 20.0f;
    pattern.m_shrinkRadiusFactor = 0.8f;
    pattern.m_shrinkAngleFactor = 2.0f;
    // Passed as zeros to show that a head overwrites all three from the shared state.
    float radius = 0.0f, angle = 0.0f, speed = 0.0f;
    // e = 2 s after a previous hold of o = 0.5 s: +1 rad, then -3 rad.
    glm::vec3 p = pattern.GiveRandomPosForLong(radius, angle, speed, 2.0f, 0.5f, true, false, false);
    // The old speed covers the 0.5 s hold, 1 + 2 * 0.5 = 2, and the reversed speed the other 1.5
    // s, 2 - 2 * 1.5 = -1.
    EXPECT_NEAR(angle, 1.0f - 2.0f, 1e-5f);
    EXPECT_NEAR(pattern.startCircleAngleInRad, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(speed, -2.0f);
    EXPECT_FLOAT_EQ(pattern.ShrinkAngleFactor(), -2.0f);
    // The radius does not split at the hold: it grows over the full 2 s, 20 + 0.8 * 2 = 21.6.
    EXPECT_NEAR(radius, 21.6f, 1e-5f);
    EXPECT_NEAR(p.x, std::cos(-1.0f) * 21.6f, 1e-4f);
    EXPECT_NEAR(p.y, std::sin(-1.0f) * 21.6f, 1e-4f);
    EXPECT_EQ(p.z, 0.0f);

    // Trail points wind on at the trail's own speed and radius; the shared point stays.
    pattern.GiveRandomPosForLong(radius, angle, speed, 0.3f, 0.0f, false, false, false);
    EXPECT_NEAR(angle, -1.6f, 1e-5f);
    EXPECT_NEAR(radius, 21.6f, 1e-5f);
    EXPECT_NEAR(pattern.startCircleAngleInRad, -1.0f, 1e-5f);

    // The next head turns the other way again.
    pattern.GiveRandomPosForLong(radius, angle, speed, 1.0f, 0.0f, true, false, false);
    EXPECT_FLOAT_EQ(speed, 2.0f);
    // The head starts from the shared angle, -1, not from the trail's -1.6, which would have given
    // 0.4.
    EXPECT_NEAR(angle, -1.0f + 2.0f, 1e-5f);
}

TEST_F(PatternTest, HeadClampsOnlyTheTrailsRadius) {
    pattern.startCircleRadius = 25.5f;
    pattern.m_shrinkRadiusFactor = 0.8f;
    float radius = 0.0f, angle = 0.0f, speed = 0.0f;
    pattern.GiveRandomPosForLong(radius, angle, speed, 2.0f, 0.0f, true, false, false);
    EXPECT_FLOAT_EQ(radius, 26.0f);
    // 25.5 + 0.8 * 2 = 27.1 stays in the shared radius, while the trail gets the clamped 26. The
    // speed has already turned inward.
    EXPECT_NEAR(pattern.startCircleRadius, 27.1f, 1e-5f);
    EXPECT_FLOAT_EQ(pattern.m_shrinkRadiusFactor, -0.8f);
    // The next single-note step brings the shared radius back inside.
    pattern.GiveRandomPosForSingle(0.0f, false, false);
    // With a time step of zero, only the clamp can have moved the radius from 27.1.
    EXPECT_FLOAT_EQ(pattern.startCircleRadius, 26.0f);
}

TEST_F(PatternTest, RadiusOverridesHoldForOneCall) {
    pattern.startCircleRadius = 15.0f;
    pattern.m_shrinkRadiusFactor = 0.8f;
    // Each step lasts 0.5 s, so the radius moves 0.4 at a time; the point's length is that radius.
    auto step = [&](bool toMax, bool toMin) {
        return glm::length(pattern.GiveRandomPosForSingle(0.5f, toMax, toMin));
    };
    EXPECT_NEAR(step(true, false), 26.0f, 1e-4f);
    EXPECT_FLOAT_EQ(pattern.startCircleRadius, 26.0f); // stored in the shared radius
    EXPECT_NEAR(step(false, false), 26.0f, 1e-4f);     // drifts on from there, turning at the edge
    EXPECT_NEAR(step(false, false), 25.6f, 1e-4f);
    EXPECT_NEAR(step(false, true), 10.4f, 1e-4f);
    // 10.4 - 0.4 = 10.0 falls below the inner bound, so this step is spent turning and only the
    // next one reaches 10.8.
    EXPECT_NEAR(step(false, false), 10.4f, 1e-4f);
    EXPECT_NEAR(step(false, false), 10.8f, 1e-4f);

    float radius = 15.0f, angle = 0.5f, speed = 2.0f;
    glm::vec3 p = pattern.GiveRandomPosForLong(radius, angle, speed, 0.3f, 0.0f, false, true, false);
    EXPECT_NEAR(glm::length(p), 26.0f, 1e-4f);
    EXPECT_FLOAT_EQ(radius, 26.0f);
    pattern.GiveRandomPosForLong(radius, angle, speed, 0.3f, 0.0f, false, false, true);
    EXPECT_FLOAT_EQ(radius, 10.4f);
    EXPECT_NEAR(pattern.startCircleRadius, 10.8f, 1e-4f); // untouched by trail points
}

TEST_F(NoteEngineTest, GuideTrailsRunOnTheRimAFifteenthOfASecondPerCall) {
    H_NoteManager& m = Build({Single(100.0f)});
    m.SetLevelDifficult(1.0f, 30.0f, 12.0f);
    Start();
    float radius = 12.0f, angle = 0.0f;
    m.notePatternController->ShrinkAngleFactor(3.0f);
    glm::vec2 p = m.GenarateGuideLongNodeRandomPos(false, radius, angle);
    EXPECT_FLOAT_EQ(radius, 30.0f);
    // 3 rad/s for 1/15 s is 0.2 rad. The radius passed in, 12, is replaced by the level's maximum
    // of 30.
    EXPECT_NEAR(angle, 3.0f / 15.0f, 1e-6f);
    EXPECT_NEAR(glm::length(p), 30.0f, 1e-4f);
    // Unlike a long-note head, a guide point leaves the turning direction as it was.
    EXPECT_FLOAT_EQ(m.notePatternController->ShrinkAngleFactor(), 3.0f);
}

} // namespace
} // namespace Corvane::Velomir::Notes
