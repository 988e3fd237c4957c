// Personal bests in the game headless: a finished level keeps its best in the same save as the
// result's crystals, a worse flight leaves it, a failure and the tutorial keep none, a writer killed
// in the middle of that save loses neither half, and the level book's page shows the best.
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "flow/LoadingController.h"
#include "flow/ProgressStore.h"
#include "platform/core/Log.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/ui/Text.h"
#include "scoring/ScoreSystem.h"
#include "shop/H_Book.h"
#include "support/AcknowledgingChild.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using Platform::PreferenceStore;
using Testing::AcknowledgingChild;
using Testing::TempDir;

// Drawn off screen when pictures are asked for (VELOMIR_TEST_PICTURES), else not drawn at all.
std::unique_ptr<App::GameSession> OpenGame(const TempDir& data, const char* language = "en-US") {
    App::SessionOptions options;
    options.presentation =
        std::getenv("VELOMIR_TEST_PICTURES") ? App::Presentation::Offscreen : App::Presentation::None;
    options.dataDir = data.path().string();
    options.language = language;
    auto game = std::make_unique<App::GameSession>(options);
    game->Boot();
    return game;
}

template <class F> bool RunUntil(App::GameSession& game, F condition, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0) && !condition(); ++frame)
        game.Frame();
    return condition();
}

// Level `index` started and flown until it is set up.
void StartLevel(App::GameSession& game, int index) {
    ASSERT_TRUE(game.StartLevel(index));
    ASSERT_TRUE(RunUntil(
        game, [] { return GameManager::instance->state == GameManager::GameState::Playing; }, 10.0));
}

// The level ends as the game manager ends one, with these counters (120 notes to hit).
void Finish(App::GameSession& game, int hits, int combo, bool success) {
    GameManager& gm = *GameManager::instance;
    ScoreSystem::ScoreSystem& score = *gm.m_scoreSystem;
    game.engine().time().timeScale = 0.0f;
    gm.HideFlyerUI();
    gm.isPaused = true;
    if (success)
        gm.state = GameManager::GameState::InTransition;
    score.MaxHits = 120;
    score.LongNodeMaxAddition = 0;
    score.object().setActive(true);
    score.DisplayResult(hits, combo, 0, success);
}

class PersonalBestTest : public ::testing::Test {
protected:
    void TearDown() override {
        game.reset();
        Platform::Localization::setLanguage("en-US");
    }
    void keepPicture(const std::string& name) {
        if (const char* folder = std::getenv("VELOMIR_TEST_PICTURES"))
            game->SaveScreenshot(std::string(folder) + "/" + name + ".png");
    }
    PreferenceStore& prefs() { return game->engine().preferences(); }
    ScoreSystem::ScoreSystem& score() { return *GameManager::instance->m_scoreSystem; }
    bool newBestShown() { return score().m_newBestBadge->activeInHierarchy(); }

    TempDir data;
    std::unique_ptr<App::GameSession> game;
};

TEST_F(PersonalBestTest, ABetterFlightReplacesTheBestAndAWorseOneKeepsIt) {
    game = OpenGame(data);
    StartLevel(*game, 0);
    struct Flight {
        int hits, combo;
        bool newBest;
    };
    // 100 of 120, then a worse 70, then a perfect flight.
    const Flight flights[] = {{100, 80, true}, {70, 40, false}, {120, 120, true}};
    std::optional<ScoreSystem::ScoreResult> best;
    for (const Flight& flight : flights) {
        SCOPED_TRACE(flight.hits);
        Finish(*game, flight.hits, flight.combo, true);
        ASSERT_TRUE(score().ResultShown());
        const ScoreSystem::ScoreResult& result = *score().LastResult();
        EXPECT_EQ(result.newBest, flight.newBest);
        EXPECT_FALSE(newBestShown()) << "the badge lands with the grade stamp";
        game->engine().runFor(4.5);
        EXPECT_EQ(newBestShown(), flight.newBest);
        keepPicture("result-" + std::to_string(flight.hits));
        if (flight.hits == 100) {
            Platform::Localization::setLanguage("zh");
            game->engine().runFor(0.1);
            keepPicture("result-new-best-zh");
            Platform::Localization::setLanguage("en-US");
        }
        if (flight.newBest)
            best = result;
        // The file holds what the screen shows: the balance and the best, read back from disk.
        auto stored = PreferenceStore::open(data.path() / "prefs.db");
        EXPECT_EQ(stored->getInt("coins", -1), GameManager::instance->totalScore);
        EXPECT_EQ(stored->getInt("best0_score", -1), best->totalScore);
        EXPECT_EQ(stored->getString("best0_grade"), ScoreSystem::ToString(best->scoreLevel));
        EXPECT_EQ(stored->getInt("best0_hits", -1), best->hits);
        EXPECT_EQ(stored->getInt("best0_combo", -1), best->combo);
        EXPECT_EQ(stored->getInt("best0_completion", -1), static_cast<int>(best->completion * 100.0f + 0.5f));
        EXPECT_EQ(stored->getString("best0_date"), ProgressStore::BestDateToday());
    }
    EXPECT_EQ(prefs().getInt("best0_hits"), 120);
    EXPECT_FALSE(prefs().hasKey("best1_score")) << "only the level flown";
}

TEST_F(PersonalBestTest, AFailureAndTheTutorialKeepNoBest) {
    game = OpenGame(data);
    StartLevel(*game, 0);
    // A failure billed once the revive is declined.
    Finish(*game, 100, 80, false);
    score().Skip();
    ASSERT_TRUE(RunUntil(
        *game, [&] { return score().ResultShown(); }, 2.0));
    EXPECT_FALSE(score().LastResult()->newBest);
    game->engine().runFor(4.5);
    EXPECT_FALSE(newBestShown());
    EXPECT_FALSE(prefs().hasKey("best0_score"));

    // The tutorial flies a level's scene, but its results are no level's.
    GameManager::instance->isGuideLevel = true;
    Finish(*game, 120, 120, true);
    ASSERT_TRUE(score().ResultShown());
    EXPECT_FALSE(score().LastResult()->newBest);
    for (int level = 0; level < 10; ++level)
        EXPECT_FALSE(prefs().hasKey("best" + std::to_string(level) + "_score")) << level;
}

TEST_F(PersonalBestTest, AnUnreadableBestIsReportedAndReplaced) {
    game = OpenGame(data);
    ProgressStore progress(prefs());
    prefs().setInt("best0_score", 500000);
    prefs().setString("best0_grade", "Z");
    {
        Platform::LogCapture log;
        EXPECT_FALSE(progress.Best(0));
        EXPECT_TRUE(log.contains(Platform::LogLevel::Error, "The best of level 0 cannot be read"));
    }
    StartLevel(*game, 0);
    Finish(*game, 60, 60, true);
    EXPECT_TRUE(score().LastResult()->newBest) << "a lower score than the damaged one still counts";
    ASSERT_TRUE(progress.Best(0));
    EXPECT_EQ(progress.Best(0)->hits, 60);
}

TEST_F(PersonalBestTest, TheBookPageShowsItsLevelsBestInThePlayersLanguage) {
    {
        // A best left by an earlier run.
        auto earlier = PreferenceStore::open(data.path() / "prefs.db");
        ProgressStore progress(*earlier);
        LevelBest best;
        best.totalScore = 123456;
        best.grade = ScoreSystem::ScoreLevel::S;
        best.completion = 91.25f;
        best.hits = 110;
        best.combo = 96;
        best.date = "2026-12-20";
        ASSERT_TRUE(progress.KeepBest(0, best));
    }
    game = OpenGame(data, "en-US");
    GameManager& gm = *GameManager::instance;
    gm.loadingController->LoadShopScene([] {});
    ASSERT_TRUE(RunUntil(
        *game, [&] { return gm.state == GameManager::GameState::InShop; }, 6.0));
    game->engine().runFor(1.0);
    auto books = game->engine().findObjectsOfType<H_Book>();
    ASSERT_EQ(books.size(), 1u);
    H_Book& book = *books.front();
    ASSERT_EQ(book.choosenPage, 0);
    EXPECT_EQ(book.m_bestText->text(), "Best 123456 · S · 91.25%");
    keepPicture("book-best-en-US");

    Platform::Localization::setLanguage("zh");
    EXPECT_EQ(book.m_bestText->text(), "最高分 123456 · S · 91.25%");
    game->engine().runFor(0.2);
    keepPicture("book-best-zh");

    // A level never finished shows nothing.
    book.choosenPage = 1;
    book.changeImages();
    EXPECT_EQ(book.m_bestText->text(), "");
}

TEST(PersonalBestKill, AWriterKilledDuringTheResultsSaveKeepsCrystalsAndBestTogether) {
    // A child flies better and better results of level 0 until it is killed at a random moment.
    // Flight k hits 1000 + k notes (a new best every time) and starts from a balance of 0 or 5000 by
    // the parity of k, so the stored balance tells which flight's save it came from. After every
    // kill the store must hold the best and the balance of one same flight, and every flight the
    // child saw billed.
    TempDir data;
    std::mt19937 random(20261225);
    int lastHits = 0;
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        AcknowledgingChild child([&](const AcknowledgingChild::Acknowledge& acknowledge) {
            auto game = OpenGame(data);
            if (!game->StartLevel(0))
                return 2;
            GameManager& gm = *GameManager::instance;
            RunUntil(
                *game, [&] { return gm.state == GameManager::GameState::Playing; }, 10.0);
            int first = game->engine().preferences().getInt("best0_hits", 1000) + 1;
            for (int hits = first;; ++hits) {
                gm.totalScore = (hits % 2) * 5000;
                Finish(*game, hits, 1, true);
                if (!gm.m_scoreSystem->LastResult()->newBest)
                    return 3;
                // Once the save has returned.
                acknowledge(hits);
            }
        });
        ASSERT_TRUE(child.started());
        // Let the child boot and bill a first result, then kill it among the saves.
        ASSERT_TRUE(child.waitForAcknowledgements(1)) << "round " << round << ": the child billed nothing";
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        const int status = child.kill();
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended by itself, "
                                         << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        const int acked = child.last();

        auto store = PreferenceStore::open(data.path() / "prefs.db");
        ASSERT_TRUE(store->problem().empty()) << store->problem();
        int coins = store->getInt("coins", -1);
        int bestHits = store->getInt("best0_hits", -1);
        SCOPED_TRACE("round " + std::to_string(round) + ": stored " + std::to_string(coins) +
                     " crystals and a best of " + std::to_string(bestHits) + " hits; acknowledged " +
                     std::to_string(acked));
        EXPECT_TRUE(bestHits == acked || bestHits == acked + 1) << "an acknowledged best was lost";
        EXPECT_EQ(coins >= 5000, bestHits % 2 == 1) << "the balance and the best come from different saves";
        EXPECT_GT(coins % 5000, 0) << "the flight's crystals";
        EXPECT_GT(bestHits, lastHits);
        lastHits = bestHits;
    }
}

} // namespace
} // namespace Corvane::Velomir
