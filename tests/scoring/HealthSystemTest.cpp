/*
 * Plays misses, restores and the passing of time against a HealthSystem and checks the health, the
 * empty callback, the invincibility indicator, its bar and the edge glow. Each test begins inside
 * the 15 s of invincibility from SetUp, so one that wants a miss to cost health must first run
 * past that period or switch it off.
 */
#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Slider.h"
#include "scoring/HealthSystem.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::ScoreSystem {
namespace {

using Platform::SceneObject;
using Testing::EngineTest;

// The rig's "Vehicles" with the health system and its invincibility indicator, set up the way a
// level starts: full health, then 15 s of invincibility.
class HealthSystemTest : public EngineTest {
protected:
    HealthSystem* health = nullptr;
    SceneObject* indicator = nullptr;
    Platform::MeshRenderer* glow = nullptr;
    Platform::Slider* bar = nullptr;
    // Counts calls of OnHealthEmpty, so a test can tell one call from repeated ones.
    int emptied = 0;

    // The references and the callback are set before the first frame; MaxScore then fills the
    // health to 5 before the invincibility is switched on.
    void SetUp() override {
        SceneObject& vehicles = engine.createObject("Vehicles");
        indicator = &engine.createObject("RapidUI", &vehicles.transform());
        health = &vehicles.addComponent<HealthSystem>();
        health->rapidUI = indicator;
        bar = &engine.createObject("Progress", &indicator->transform()).addComponent<Platform::Slider>();
        health->invincibleProgress = bar;
        SceneObject& edge = engine.createObject("EdgeEffect", &vehicles.transform());
        glow = &edge.addComponent<Platform::MeshRenderer>();
        glow->setMaterial(Platform::Material::create("Velomir/Vignette"));
        health->edgeEffect = glow;
        health->OnHealthEmpty = [this] { ++emptied; };
        engine.frame();
        health->MaxScore(90);
        health->SetInvincible(true, 15.0f);
    }

    void Miss(int times = 1) {
        for (int i = 0; i < times; ++i)
            health->LoseHealth(1);
    }
};

TEST_F(HealthSystemTest, MissesInTheFirstFifteenSecondsCostNothing) {
    Miss(5);
    runSeconds(14.9);
    // 14.9 s is just inside the period; these five misses alone would empty the bar if they
    // counted.
    Miss(5);
    EXPECT_EQ(health->CurrentHealth(), 5);
    EXPECT_EQ(emptied, 0);
    EXPECT_TRUE(indicator->activeSelf());
}

TEST_F(HealthSystemTest, FiveMissesAfterTheInvincibilityFailTheLevelOnce) {
    runSeconds(15.1);
    EXPECT_FALSE(health->Invincible());
    EXPECT_FALSE(indicator->activeSelf()) << "the indicator goes when the period is over";
    Miss(4);
    EXPECT_EQ(health->CurrentHealth(), 1);
    EXPECT_EQ(emptied, 0);
    Miss();
    EXPECT_EQ(health->CurrentHealth(), 0);
    EXPECT_EQ(emptied, 1);

    // Empty: nothing counts until a revive.
    Miss(3);
    health->RestoreHealth(2);
    EXPECT_EQ(health->CurrentHealth(), 0);
    EXPECT_EQ(emptied, 1);

    health->RestoreHealthRate(100);
    EXPECT_EQ(health->CurrentHealth(), 5) << "a revive at 0 refills the bar";
    Miss();
    EXPECT_EQ(health->CurrentHealth(), 4) << "misses count again after a revive";
}

TEST_F(HealthSystemTest, RestoringNeverGoesAboveAFullBar) {
    runSeconds(15.1);
    Miss(4);
    // Half of the full 5 is 2.5, cut to 2, and added to the 1 left.
    health->RestoreHealthRate(50); // 1 + 250 / 100
    EXPECT_EQ(health->CurrentHealth(), 3);
    // 3 + 10 would be 13; the health stops at its maximum of 5.
    health->RestoreHealth(10);
    EXPECT_EQ(health->CurrentHealth(), 5);
}

TEST_F(HealthSystemTest, ALevelBeingLeftIgnoresLateMisses) {
    runSeconds(15.1);
    health->GameEnding = true;
    Miss(5);
    EXPECT_EQ(health->CurrentHealth(), 5);
    EXPECT_EQ(emptied, 0);
    health->MaxScore(90);
    Miss();
    EXPECT_EQ(health->CurrentHealth(), 4) << "the next level's set-up clears the ending flag";
}

TEST_F(HealthSystemTest, APauseExtendsTheInvincibilityByItsLength) {
    // After 5 of 15 s two thirds of the bar are left, and the glow is twice that, about 1.33.
    const float left = 1.0f - 5.0f / 15.0f;
    runSeconds(5.0);
    EXPECT_NEAR(bar->value(), left, 1e-3f);
    EXPECT_NEAR(health->MaskIntensity(), 2.0f * left, 1e-3f) << "the glow fades with the bar";
    // At time scale 0 the 30 s add nothing to game time, so the 9.5 s that follow bring it to 14.5
    // s and the last second to 15.5 s, past the end.
    engine.time().timeScale = 0.0f;
    runSeconds(30.0);
    EXPECT_NEAR(bar->value(), left, 1e-3f) << "frozen while paused";
    EXPECT_NEAR(health->MaskIntensity(), 2.0f * left, 1e-3f);
    engine.time().timeScale = 1.0f;
    runSeconds(9.5);
    EXPECT_TRUE(health->Invincible()) << "14.5 s of game time have passed";
    Miss();
    EXPECT_EQ(health->CurrentHealth(), 5);
    runSeconds(1.0);
    EXPECT_FALSE(health->Invincible());
    Miss();
    EXPECT_EQ(health->CurrentHealth(), 4);
}

TEST_F(HealthSystemTest, SwitchingInvincibilityOffHidesTheIndicatorAtOnce) {
    runSeconds(3.0);
    // After 3 of 15 s the glow is 2 * 0.8 = 1.6; the test stops here if it is not lit, as the drop
    // to 0 would then prove nothing.
    ASSERT_GT(health->MaskIntensity(), 1.0f);
    health->SetInvincible(false, 0.0f);
    EXPECT_FALSE(indicator->activeSelf());
    EXPECT_EQ(health->MaskIntensity(), 0.0f);
    EXPECT_EQ(bar->value(), 1.0f);
    // Further frames must not light the glow again.
    runSeconds(0.1);
    EXPECT_EQ(health->MaskIntensity(), 0.0f);
    Miss();
    EXPECT_EQ(health->CurrentHealth(), 4);
}

TEST_F(HealthSystemTest, TheIndicatorFollowsTheFlightInterface) {
    health->HideUI();
    EXPECT_FALSE(indicator->activeSelf());
    health->ShowUI();
    EXPECT_TRUE(indicator->activeSelf()) << "shown again while invincible";
    runSeconds(15.1);
    health->ShowUI();
    EXPECT_FALSE(indicator->activeSelf()) << "not shown once the period is over";
}

} // namespace
} // namespace Corvane::Velomir::ScoreSystem
