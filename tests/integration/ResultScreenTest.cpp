// The result screen of the real flight rig, driven in the game headless: its buttons' states, its
// figures' tweens, the owed video, and what a result leaves behind for the next attempt.
#include <gtest/gtest.h>
#include <string>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scoring/ScoreLevel.h"
#include "scoring/ScoreSystem.h"
#include "services/AdManager.h"
#include "shop/PromptWindow.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using ScoreSystem::NextLevelUnlockedResult;
using Testing::TempDir;

// Boots a whole game session without presentation on a temporary save folder and drives its result
// panel through the real game manager and score system. Each test starts a level, then calls
// finish() to stage an ending with chosen figures instead of flying the level out, and steps
// frames until the panel, the state or the scene has changed. Buttons are mostly clicked as a
// player would, and the checks read the panel's own widgets and the last result. Subclasses change
// what the session boots with, so their settings must be in place before SetUp() here runs.
class ResultScreenTest : public ::testing::Test {
protected:
    // Declared before the session, so it is destroyed after it: the folder outlives the game that
    // saves into it.
    TempDir data;
    std::unique_ptr<App::GameSession> game;
    // Both pointers are borrowed from the session and set once it has booted; neither may be used
    // after the session is gone.
    GameManager* gm = nullptr;
    ScoreSystem::ScoreSystem* score = nullptr;
    // The run is ad-free (--no-ads).
    bool noAds = false;

    // The order matters: the options are read from the fixture's members when the session is made,
    // and the game manager and its score system are fetched only after Boot().
    void SetUp() override {
        App::SessionOptions options;
        options.presentation = App::Presentation::None;
        options.dataDir = data.path().string();
        options.noAds = noAds;
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
        gm = GameManager::instance;
        score = gm->m_scoreSystem.get();
    }

    Platform::Engine& engine() { return game->engine(); }
    bool inShop() const { return gm->state == GameManager::GameState::InShop; }
    // The cast is dereferenced unchecked, so a PromptWindow must exist when this is called. The
    // waiting condition that uses it asks inShop() first and relies on the short circuit.
    PromptWindow& prompt() const { return *dynamic_cast<PromptWindow*>(gm->promptWindow()); }
    // No video is ready: the service's videos are dropped, and a new one takes frames to load.
    static void dropVideos() { AdManager::Instance().Clear(AdType::Rewarded, false); }

    // Level `index` started and flown until it is set up.
    void startLevel(int index) {
        // The ASSERT macros leave the function with a plain return, so this helper has to stay
        // void.
        ASSERT_TRUE(game->StartLevel(index));
        ASSERT_TRUE(runUntil([&] { return gm->state == GameManager::GameState::Playing; }, 10.0));
    }

    // The level ends as the game manager ends one: time stops, the panel shows the counters.
    void finish(int hits, int combo, bool success) {
        // With game time at zero, whatever still moves on the panel has to run on real time.
        engine().time().timeScale = 0.0f;
        gm->HideFlyerUI();
        gm->isPaused = true;
        // Only a success changes the state. A failure leaves it as it was, since a revive may
        // carry the same attempt on.
        if (success)
            gm->state = GameManager::GameState::InTransition;
        // A fixed maximum makes the figures independent of the level started: 120 hits read as
        // 100.00% and 60 as half, with no addition from long notes.
        score->MaxHits = 120;
        score->LongNodeMaxAddition = 0;
        score->object().setActive(true);
        score->DisplayResult(hits, combo, 0, success);
    }

    // Steps at most seconds times 60 frames, so 2.0 allows 120; the limit counts frames, not
    // wall-clock time. The condition is tested before each frame, so one already true costs none,
    // and once more on return, so one met by the last frame still counts. It may therefore be
    // asked again after it came true and must not have side effects.
    template <class F> bool runUntil(F condition, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0) && !condition(); ++frame)
            game->Frame();
        return condition();
    }
    // The condition never holds, so the full number of frames is run: 4.5 seconds are 270 frames.
    void run(double seconds) {
        runUntil([] { return false; }, seconds);
    }
};

TEST_F(ResultScreenTest, ASuccessBelowTheMinimumGradeNamesTheGradeItNeeds) {
    startLevel(0);
    // 60 of 120 hits: 50 %, grade C.
    finish(60, 60, true);
    ASSERT_TRUE(score->ResultShown());
    EXPECT_EQ(score->LastResult()->nextLevel, NextLevelUnlockedResult::LevelNotReached);
    EXPECT_FALSE(score->m_nextLevelBtn->interactable());
    // The two reasons for a closed next level have separate labels, and only the one that applies
    // may show.
    ASSERT_TRUE(score->m_nextLevelReasonLevel->object().activeSelf());
    EXPECT_FALSE(score->m_nextLevelReasonAd->object().activeSelf());
    // The grade is asked of the level manager rather than written here, so the test follows a
    // change of the minimum.
    std::string minimum(ScoreSystem::ToString(H_LevelManager::instance->GetMinUnlockNextLevel()));
    EXPECT_NE(score->m_nextLevelReasonLevel->text().find(minimum), std::string::npos)
        << score->m_nextLevelReasonLevel->text();
    EXPECT_EQ(score->m_nextLevelBtnText->color(), score->m_disableTextColor);
}

TEST_F(ResultScreenTest, TheFiguresCountUpOnRealTimeAndTheLastLevelHidesNext) {
    // The level really loaded is the first one; the index is changed only afterwards, so the
    // result alone sees a last level.
    startLevel(0);
    // Flown as the last level of the catalogue.
    H_LevelManager::currentLevelIndex = 9;
    finish(120, 120, true);
    EXPECT_EQ(score->LastResult()->nextLevel, NextLevelUnlockedResult::DontExist);
    // Read before any frame has run, while the count still stands at its start.
    EXPECT_EQ(score->m_hitsText->text(), "0") << "the count starts from nothing";
    run(4.5);
    EXPECT_EQ(score->m_hitsText->text(), "120");
    EXPECT_EQ(score->m_completionText->text(), "100.00%");
    EXPECT_EQ(score->m_crystalText->text(), "x" + std::to_string(score->LastResult()->crystalNum));
    EXPECT_TRUE(score->m_levelImg->object().activeSelf()) << "the stamp lands last";
    EXPECT_FALSE(score->m_nextLevelBtn->object().activeSelf());
    EXPECT_FLOAT_EQ(score->m_shopBtn->object().transform().localScale().x, 1.0f);
}

TEST_F(ResultScreenTest, LeavingWhileTheFiguresCountStopsThemAll) {
    startLevel(0);
    finish(120, 120, true);
    // One second is 60 frames, short of the end of the combo's count, so the retry interrupts
    // counting that is really under way.
    run(1.0);
    ASSERT_NE(score->m_comboText->text(), "120") << "still counting";
    score->m_retryBtn->click();
    ASSERT_TRUE(runUntil([&] { return !score->object().activeSelf(); }, 2.0)) << "the panel closes";
    // These 180 frames give a count that survived the closing time to write over the zeros checked
    // next.
    run(3.0);
    EXPECT_EQ(score->m_totalScoreText->text(), "0") << "no count of the old result runs on";
    EXPECT_EQ(score->m_comboText->text(), "0");
}

TEST_F(ResultScreenTest, AReviveLeftThroughThePauseMenuOwesItsVideoToTheNextAttempt) {
    startLevel(0);
    // The revive button takes its state from whether a video is ready at the moment of the offer,
    // so the wait must come before finish().
    ASSERT_TRUE(runUntil([] { return AdManager::Instance().RewardedLoaded(); }, 30.0));
    finish(10, 10, false);
    ASSERT_TRUE(score->RebornOffered());
    ASSERT_TRUE(score->m_rebornBtn->interactable()) << "a video is ready, so the revive is offered";
    score->m_rebornBtn->click();
    // Clicking only records the debt: the attempt resumes at once and the video is put off until a
    // later result.
    EXPECT_TRUE(score->NeedPlayAds());
    EXPECT_EQ(score->RebornCount(), 1);
    run(1.0);
    EXPECT_EQ(engine().time().timeScale, 1.0f) << "the level flies on";
    // Home through the pause menu, then a new attempt to its end.
    gm->HandleClick();
    gm->ReturnHome();
    run(3.0);
    // The revive count starts over with the new attempt while the debt carries on, which the
    // delayed result below shows.
    startLevel(0);
    EXPECT_EQ(score->RebornCount(), 0) << "revives count per attempt";
    EXPECT_FALSE(gm->isPaused) << "a new attempt starts unpaused";
    finish(120, 120, true);
    EXPECT_FALSE(score->ResultShown()) << "the owed video comes before the figures";
    ASSERT_TRUE(runUntil([&] { return score->ResultShown(); }, 60.0));
    EXPECT_FALSE(score->NeedPlayAds());
    EXPECT_GT(score->LastResult()->crystalNum, 0) << "the video was watched to its reward";
}

TEST_F(ResultScreenTest, TheFirstPauseOfARetryPauses) {
    startLevel(0);
    finish(60, 60, true);
    run(4.0);
    score->m_retryBtn->click();
    ASSERT_TRUE(runUntil([&] { return !score->object().activeSelf(); }, 2.0));
    // The success moved the state to InTransition, so Playing here can only come from the retried
    // level.
    ASSERT_TRUE(runUntil([&] { return gm->state == GameManager::GameState::Playing; }, 10.0));
    // finish() left the pause flag set, so the retry has to clear it before the first click can
    // pause.
    EXPECT_FALSE(gm->isPaused);
    gm->HandleClick();
    EXPECT_TRUE(gm->isPaused);
    EXPECT_EQ(engine().time().timeScale, 0.0f);
}

TEST_F(ResultScreenTest, TheAccuracyViewComesWithTheFiguresAndEveryAttemptRecordsAfresh) {
    startLevel(0);
    // One judgement with its last field true and one with it false; the result must count them in
    // the first and last places, as {1, 0, 0, 1}.
    score->RecordJudgement({0, 2.0f, 3.0f, true});
    score->RecordJudgement({1, 2.5f, 25.0f, false});
    finish(1, 1, false);
    ASSERT_TRUE(score->RebornOffered());
    EXPECT_FALSE(score->m_accuracyBtn->object().activeSelf()) << "not over the revive offer";
    // Declining the revive is what brings up the figures after a failure, and the accuracy button
    // with them.
    score->m_skipBtn->click();
    ASSERT_TRUE(runUntil([&] { return score->ResultShown(); }, 5.0));
    EXPECT_EQ(score->LastResult()->accuracy, (ScoreSystem::AccuracyCounts{1, 0, 0, 1}));
    ASSERT_TRUE(score->m_accuracyBtn->object().activeSelf());
    score->m_accuracyBtn->click();
    ASSERT_TRUE(score->AccuracyShown());
    EXPECT_FALSE(score->m_accuracyBtn->object().activeSelf()) << "the view is open";
    score->m_accuracyBackBtn->click();
    EXPECT_FALSE(score->AccuracyShown());
    EXPECT_TRUE(score->m_accuracyBtn->object().activeSelf());

    // The panel closing with the view open closes the view; the retry's record starts empty.
    score->m_accuracyBtn->click();
    score->m_retryBtn->click();
    ASSERT_TRUE(runUntil([&] { return !score->object().activeSelf(); }, 2.0));
    EXPECT_FALSE(score->AccuracyShown());
    ASSERT_TRUE(runUntil([&] { return gm->state == GameManager::GameState::Playing; }, 10.0));
    EXPECT_TRUE(score->Accuracy().Empty()) << "a new attempt records from nothing";
}

TEST_F(ResultScreenTest, TheShopButtonFliesBackToTheHangar) {
    startLevel(0);
    finish(120, 120, true);
    run(4.0);
    score->m_shopBtn->click();
    ASSERT_TRUE(runUntil(
        [&] {
            const std::string& scene = engine().activeSceneName();
            // The shop has two scenes, and arriving in either one counts.
            return scene == "Shop" || scene == "Shop_rian";
        },
        10.0))
        << engine().activeSceneName();
    EXPECT_FALSE(score->object().activeSelf());
}

TEST_F(ResultScreenTest, TheOfferButtonWaitsForAVideoToBeReady) {
    startLevel(0);
    // Dropped after the level has loaded and right before the result, so no new video has had
    // frames to load when the button is first checked.
    dropVideos();
    finish(120, 120, true);
    ASSERT_TRUE(score->ResultShown());
    ASSERT_TRUE(score->m_adBtn->object().activeSelf());
    EXPECT_FALSE(score->m_adBtn->interactable()) << "no video is ready yet";
    // Unlike the revive, this offer keeps following the video's readiness while the panel stays
    // open.
    ASSERT_TRUE(runUntil([&] { return score->m_adBtn->interactable(); }, 30.0))
        << "the offer opens once a video is ready";
    EXPECT_TRUE(AdManager::Instance().RewardedLoaded());
}

TEST_F(ResultScreenTest, WithNoVideoReadyTheReviveIsOfferedDisabled) {
    startLevel(0);
    dropVideos();
    finish(10, 10, false);
    ASSERT_TRUE(score->RebornOffered());
    EXPECT_FALSE(score->m_rebornBtn->interactable());
    for (const auto& text : score->m_rebornBtnTexts) {
        // Entries may be null or have no button of their own; those that have one must be disabled
        // along with the revive button.
        if (auto* button = text ? text->object().getComponent<Platform::Button>() : nullptr) {
            EXPECT_FALSE(button->interactable()) << text->object().name();
        }
    }
    score->m_rebornBtn->click();
    EXPECT_FALSE(score->NeedPlayAds()) << "a disabled revive owes nothing";
    // Readiness is looked at once, when the offer is made.
    ASSERT_TRUE(runUntil([] { return AdManager::Instance().RewardedLoaded(); }, 30.0));
    EXPECT_FALSE(score->m_rebornBtn->interactable());
    score->m_skipBtn->click();
    ASSERT_TRUE(runUntil([&] { return score->ResultShown(); }, 5.0));
    EXPECT_FALSE(score->m_adBtn->object().activeSelf()) << "a failure earns nothing to double";
}

class AdFreeResultScreenTest : public ResultScreenTest {
protected:
    // A constructor runs before SetUp(), which copies the flag into the session's options.
    AdFreeResultScreenTest() { noAds = true; }
};

TEST_F(AdFreeResultScreenTest, RevivesWithoutAVideoAndOffersNone) {
    startLevel(0);
    // With no video to fall back on, an enabled revive can only come from the ad-free setting.
    dropVideos();
    finish(10, 10, false);
    ASSERT_TRUE(score->RebornOffered());
    EXPECT_TRUE(score->m_rebornBtn->interactable()) << "an ad-free revive needs no video";
    // The first text stays with the button, so the check starts at the second.
    for (std::size_t i = 1; i < score->m_rebornBtnTexts.size(); ++i)
        EXPECT_FALSE(score->m_rebornBtnTexts[i]->object().activeSelf()) << "the video hints are hidden";
    score->m_rebornBtn->click();
    ASSERT_TRUE(runUntil([&] { return !score->object().activeSelf(); }, 2.0));
    finish(120, 120, true);
    // No frame runs between finish() and this check, so the figures must appear at once, where an
    // owed video would hold them back.
    ASSERT_TRUE(score->ResultShown()) << "the debt is dropped without a video";
    EXPECT_FALSE(score->NeedPlayAds());
    EXPECT_GT(score->LastResult()->crystalNum, 0);
    EXPECT_FALSE(score->m_adBtn->object().activeSelf()) << "ad-free: no offer";
}

// A run straight into a level never sees the shop; the save's unlocks must still hold.
class SavedUnlockTest : public ResultScreenTest {
protected:
    void SetUp() override {
        // The unlock has to be in the save before the session boots on the same folder. The 1 in
        // the key is the index of the level after the one flown.
        Platform::PreferenceStore::open(data.path() / "prefs.db")->setInt("scene1", 1);
        ResultScreenTest::SetUp();
    }
};

TEST_F(SavedUnlockTest, TheNextLevelOfferedStartsFromTheResult) {
    startLevel(0);
    finish(120, 120, true);
    ASSERT_EQ(score->LastResult()->nextLevel, NextLevelUnlockedResult::Unlocked);
    run(4.0);
    ASSERT_TRUE(score->m_nextLevelBtn->interactable());
    score->m_nextLevelBtn->click();
    EXPECT_TRUE(runUntil(
        [&] {
            // Both are needed: the state says that a level is being played, the scene that it is
            // the next one and not a retry.
            return gm->state == GameManager::GameState::Playing &&
                   engine().activeSceneName() == "SenLin_Night";
        },
        15.0))
        << engine().activeSceneName();
    EXPECT_EQ(H_LevelManager::currentLevelIndex, 1);
}

TEST_F(ResultScreenTest, ARefusedStartFromTheResultLeadsBackToTheShopSayingWhy) {
    struct Case {
        const char* leave;
        // Picks both the level to lock and the way out: 1 goes through NextLevel(), 0 through
        // Retry().
        int lockedLevel;
    };
    for (const Case c : {Case{"next level", 1}, Case{"retry", 0}}) {
        SCOPED_TRACE(c.leave);
        startLevel(0);
        // Half the hits are below the minimum grade and leave the next button disabled, so the
        // methods are called directly and the refusal has to come from the start itself.
        finish(60, 60, true);
        run(4.0);
        // Whatever asks for it (a scene binding sends the messages by name), the catalogue refuses.
        H_LevelManager::instance->levels[static_cast<std::size_t>(c.lockedLevel)].isUnlocked = false;
        if (c.lockedLevel == 1)
            score->NextLevel();
        else
            score->Retry();
        ASSERT_TRUE(runUntil([&] { return inShop() && prompt().isOpen(); }, 15.0))
            << "left in " << engine().activeSceneName();
        EXPECT_EQ(prompt().prompt(), Platform::Localization::translate("levelLockedPrompt"));
        EXPECT_FALSE(score->object().activeSelf());
        // Answered so that the second pass, which runs in the same session, waits for a prompt of
        // its own.
        prompt().Confirm();
        run(1.0);
        // The retry case locks the level that each pass starts with, so it is opened again.
        H_LevelManager::instance->levels[0].isUnlocked = true;
    }
}

} // namespace
} // namespace Corvane::Velomir
