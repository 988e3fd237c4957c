/*
 * Plays the pause menu in real frames, with taps sent through the input queue. Each test boots the
 * game, waits until a level is playing, pauses it with HandleClick and taps one control of the
 * menu. The outcome is read from the manager's flags, the clock, the active scene and the menu
 * objects.
 */
#include <gtest/gtest.h>

#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "shop/ShopFixture.h"

namespace Corvane::Velomir {
namespace {

using namespace Platform;

class PauseMenu : public Testing::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // The menus come with their own scenes; an empty home is enough to go back to.
        if (!engine.hasScene("Home"))
            engine.registerScene("Home", [](Engine& e) { e.createObject("HomeRoom"); });
    }

    void flyLevelZero(GameManager& gm) {
        ASSERT_TRUE(H_LevelManager::instance->StartLevel(0, 0, 0, nullptr));
        ASSERT_TRUE(runUntil([&] { return gm.state == GameManager::GameState::Playing; }, 5.0));
        runSeconds(1.0);
    }
};

TEST_F(PauseMenu, TheHomeControlLeavesTheLevelAndIsChoosableAgainNextTime) {
    GameManager& gm = boot();
    // The second visit reuses the same manager, so it passes only if the first one left the home
    // control choosable.
    for (int visit = 0; visit < 2; ++visit) {
        flyLevelZero(gm);
        gm.HandleClick();
        ASSERT_TRUE(gm.isPaused);
        ASSERT_TRUE(gm.m_ReturnHomeBtn);
        // This reference is read again after the scene change, so the control must outlive the
        // switch to Home.
        H_UIClick& home = *gm.m_ReturnHomeBtn->getComponent<H_UIClick>();
        EXPECT_EQ(home.m_buttonType, ButtonType::ReturnHome);
        EXPECT_TRUE(home.canChoose) << "visit " << visit;
        tap(home);
        EXPECT_FALSE(home.canChoose) << "a second tap must not go home twice";
        EXPECT_TRUE(gm.m_gameOvered);
        EXPECT_FALSE(gm.isPaused);
        EXPECT_EQ(engine.time().timeScale, 1.0f);
        ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "Home"; }, 5.0));
        engine.frame();
        EXPECT_TRUE(home.canChoose) << "the way home is offered again";
        EXPECT_FALSE(gm.m_ReturnUI->activeSelf());
        EXPECT_FALSE(gm.TTObj_InScene->activeSelf());
    }
}

TEST_F(PauseMenu, TheContinueControlResumesWithoutBouncing) {
    GameManager& gm = boot();
    flyLevelZero(gm);
    double before = engine.time().time;
    gm.HandleClick();
    // runSeconds counts unscaled time, so frames go on for half a second while the scaled clock
    // must not advance at all.
    runSeconds(0.5);
    EXPECT_DOUBLE_EQ(engine.time().time, before) << "paused";
    auto& resume = *gm.m_ReturnUI->find("Continue")->getComponent<H_UIClick>();
    EXPECT_EQ(resume.m_buttonType, ButtonType::ProceedGame);
    tap(resume);
    EXPECT_FALSE(gm.isPaused);
    EXPECT_FALSE(resume.BeingSmall);
    EXPECT_TRUE(gm.m_pauseBtn->activeSelf());
}

} // namespace
} // namespace Corvane::Velomir
