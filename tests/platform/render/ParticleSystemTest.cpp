/*
 * Runs particle systems frame by frame in a test engine and checks emission, lifetime, stopping,
 * birth positions and seeding through particle counts and positions. A system is configured
 * through its fields right after it is added, before the next engine frame acts on it. Several
 * tests use burstSystem(), whose single burst makes the counts exact. The seeding tests construct
 * engines of their own, because the seed is a constructor option.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/render/ParticleSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

class ParticleSystemTest : public EngineTest {
protected:
    ParticleSystem& burstSystem(int count, float lifetime, bool playOnAwake = false) {
        SceneObject& o = engine.createObject("Burst");
        auto& ps = o.addComponent<ParticleSystem>();
        ps.playOnAwake = playOnAwake;
        ps.looping = false;
        ps.duration = 0.5f;
        // With no steady rate and no looping, the burst at time zero is the only emission.
        ps.rateOverTime = 0.0f;
        ps.startLifetime = lifetime;
        ps.bursts = {{0.0f, count, count, 1, 0.01f}};
        return ps;
    }
};

TEST_F(ParticleSystemTest, BurstLivesItsLifetimeOnGameTime) {
    ParticleSystem& ps = burstSystem(12, 1.0f);
    engine.frame();
    EXPECT_EQ(ps.particleCount(), 0u) << "not playing on awake";
    ps.play();
    EXPECT_TRUE(ps.isPlaying());
    engine.frame();
    EXPECT_EQ(ps.particleCount(), 12u);
    engine.time().timeScale = 0.0f;
    // Five seconds is five times the particles' lifetime, so they would be gone if they aged on
    // unscaled time.
    runSeconds(5.0);
    EXPECT_EQ(ps.particleCount(), 12u) << "frozen while the game is paused";
    EXPECT_TRUE(ps.isPlaying());
    engine.time().timeScale = 1.0f;
    // Emission ended at 0.5 s, but at 0.8 s the particles are still short of their one-second
    // life. Another 0.3 s takes them past it, and only then does the system count as finished.
    runSeconds(0.8);
    EXPECT_EQ(ps.particleCount(), 12u);
    runSeconds(0.3);
    EXPECT_EQ(ps.particleCount(), 0u);
    EXPECT_FALSE(ps.isPlaying()) << "a finished one-shot system stops by itself";
    EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleSystemTest, EmissionRateAndLoopingBursts) {
    SceneObject& o = engine.createObject("Fountain");
    auto& ps = o.addComponent<ParticleSystem>();
    ps.duration = 1.0f;
    // Particles outlive the test, so the count equals the total emitted.
    ps.startLifetime = 100.0f;
    ps.rateOverTime = 30.0f;
    // Half a second into each one-second cycle puts the bursts at 0.5 s and 1.5 s, well clear of
    // the end of the two-second run.
    ps.bursts = {{0.5f, 5, 5, 1, 0.01f}};
    runSeconds(2.0);
    EXPECT_TRUE(ps.isPlaying()) << "plays on awake";
    // 30 per second for two seconds, plus one burst per cycle.
    EXPECT_NEAR(static_cast<int>(ps.particleCount()), 60 + 10, 1);
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    std::size_t left = ps.particleCount();
    runSeconds(1.0);
    EXPECT_EQ(ps.particleCount(), left) << "stopping ends emission, the particles live on";
    // Clearing takes effect at once, with no frame needed before the count drops to zero.
    ps.stop(true, ParticleStop::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount(), 0u);
}

TEST_F(ParticleSystemTest, PlayReachesChildSystemsAndMaxParticlesCaps) {
    ParticleSystem& parent = burstSystem(5, 1.0f);
    SceneObject& child = engine.createObject("Child", &parent.transform());
    auto& sub = child.addComponent<ParticleSystem>();
    // The child does not start by itself, so only the parent's play() can have set it going.
    sub.playOnAwake = false;
    sub.looping = false;
    sub.rateOverTime = 0.0f;
    // The burst asks for 10 and the cap lets 3 through.
    sub.maxParticles = 3;
    sub.bursts = {{0.0f, 10, 10, 1, 0.01f}};
    parent.play();
    engine.frame();
    EXPECT_EQ(parent.particleCount(), 5u);
    EXPECT_EQ(sub.particleCount(), 3u);
    parent.stop(false);
    EXPECT_TRUE(sub.isPlaying()) << "only the parent was stopped";
}

TEST_F(ParticleSystemTest, CirclesAreBornInTheirOuterShareOfTheRadius) {
    // A burst ringing a target on its rim leaves the middle clear; the whole disc by default.
    struct Case {
        float thickness, nearest, farthest;
    };
    // Births lie between radius * (1 - thickness) and the radius: 0.3 of 10 gives 7 to 10, 0 gives
    // the rim alone and 1 the full disc.
    for (const Case& c :
         {Case{0.0f, 9.999f, 10.001f}, Case{0.3f, 7.0f, 10.001f}, Case{1.0f, 0.0f, 10.001f}}) {
        SCOPED_TRACE(c.thickness);
        ParticleSystem& ps = burstSystem(200, 1.0f);
        ps.shape = ParticleShape::Circle;
        ps.shapeRadius = 10.0f;
        ps.radiusThickness = c.thickness;
        // Without speed the particles are still where they were born when the frame ends.
        ps.startSpeed = 0.0f;
        ps.play();
        engine.frame();
        ASSERT_EQ(ps.particleCount(), 200u);
        float nearest = 1e9f, farthest = 0.0f;
        for (const auto& p : ps.particles()) {
            float r = glm::length(glm::vec2(p.position));
            nearest = std::min(nearest, r);
            farthest = std::max(farthest, r);
        }
        EXPECT_GE(nearest, c.nearest - 1e-3f);
        EXPECT_LE(farthest, c.farthest);
        // The lower bound of 0 proves nothing for the full disc, so this also asks for a particle
        // near the middle. With births spread evenly over the area, about 18 of 200 would fall
        // within radius 3.
        if (c.thickness == 1.0f) {
            EXPECT_LT(nearest, 3.0f) << "the whole disc";
        }
        // Each case adds a new system, so the old one is removed first; ps must not be used after
        // this.
        engine.destroy(ps.object());
        engine.frame();
    }
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    // Each call has its own engine, and the positions are copied out before that engine is
    // destroyed.
    auto positions = [](std::uint64_t seed) {
        Engine e(EngineOptions{true, 1.0 / 60.0, seed});
        SceneObject& o = e.createObject("Sparks");
        auto& ps = o.addComponent<ParticleSystem>();
        ps.shape = ParticleShape::Sphere;
        ps.startSpeed = FloatRange(1.0f, 5.0f);
        e.runFrames(30);
        std::vector<glm::vec3> out;
        for (const auto& p : ps.particles())
            out.push_back(p.position);
        return out;
    };
    auto a = positions(7), b = positions(7), c = positions(8);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleSystemTest, ParticlesDoNotDrawFromTheGameRandomSequence) {
    // The first number that seed 3 yields in an engine without particles.
    std::uint32_t plain = Engine(EngineOptions{true, 1.0 / 60.0, 3}).random().next();
    Engine e(EngineOptions{true, 1.0 / 60.0, 3});
    e.createObject("Sparks").addComponent<ParticleSystem>();
    e.runFrames(10);
    // Had emission drawn from this generator during the ten frames, the next number would come
    // from further along the sequence.
    EXPECT_EQ(e.random().next(), plain);
}

} // namespace Corvane::Velomir::Testing
