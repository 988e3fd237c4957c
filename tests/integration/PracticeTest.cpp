// Practice in the game headless: a practice plays only the notes after its point, on a clock slowed
// with the song, pays nothing and writes nothing; without health loss a flight of misses does not
// fail; and the level book's panel starts it with the player's choices and its result leads back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "VelomirProcess.h"
#include "app/GameSession.h"
#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "flow/LoadingController.h"
#include "flow/PracticeResult.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "scoring/AccuracyPlot.h"
#include "scoring/HealthSystem.h"
#include "scoring/ScoreSystem.h"
#include "shop/H_Book.h"
#include "shop/H_BookPractice.h"
#include "support/EngineTest.h"
#include "support/Taps.h"

namespace Corvane::Velomir {
namespace {

using Platform::PreferenceStore;
using Platform::SceneObject;
using Testing::TempDir;

// One frame at 60 frames a second: a note is judged in the first frame its time has come.
constexpr double kFrame = 1.0 / 60.0;

nlohmann::json Simulate(const TempDir& data, const std::string& arguments) {
    return Testing::simulateVelomir("--level 0 --autoplay " + arguments + " --data-dir " +
                                    data.path().string());
}

// What the save holds of a player's progress: crystals, owned items, the chosen level, bests.
std::vector<std::string> ProgressKeys(const TempDir& data) {
    auto store = PreferenceStore::open(data.path() / "prefs.db");
    std::vector<std::string> found;
    for (std::string key : {"coins", "select_level", "scene1", "flight1", "best0_score", "best0_grade"})
        if (store->hasKey(key))
            found.push_back(key);
    return found;
}

TEST(PracticeFlight, AtHalfSpeedFromFortySecondsOnlyTheLaterNotesAreJudgedAtTwiceTheirTime) {
    TempDir whole, practice;
    // The level's every note, as a practice from the beginning at full pace judges them.
    nlohmann::json all = Simulate(whole, "--practice 100");
    ASSERT_TRUE(all["success"].get<bool>());
    std::vector<float> chart;
    for (const auto& note : all["practice"]["notes"])
        chart.push_back(note["chartTime"].get<float>());
    ASSERT_GT(chart.size(), 100u);
    // A practice from the beginning at full pace flies as the level does.
    nlohmann::json level = Simulate(TempDir(), "");
    EXPECT_EQ(all["hits"], level["hits"]);
    EXPECT_EQ(all["maxHits"], level["maxHits"]);

    nlohmann::json slow = Simulate(practice, "--practice 50 --from 40");
    ASSERT_TRUE(slow["success"].get<bool>()) << slow.dump();
    const nlohmann::json& notes = slow["practice"]["notes"];
    std::vector<float> later;
    for (float t : chart)
        if (t >= 40.0f)
            later.push_back(t);
    ASSERT_EQ(notes.size(), later.size());
    int singles = 0, missed = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const auto& note = notes[i];
        const float chartTime = note["chartTime"].get<float>();
        EXPECT_NEAR(chartTime, later[i], 1e-3) << i;
        EXPECT_NEAR(note["dueTime"].get<double>(), 2.0 * later[i], 1e-3) << i;
        // A single note is judged in the frame its slowed time comes (a long note when its trail ends).
        const std::string outcome = note["outcome"];
        missed += outcome == "miss";
        if (outcome == "hit" || outcome == "miss") {
            ++singles;
            EXPECT_GE(note["judgedAt"].get<double>(), 2.0 * later[i] - 1e-3) << i;
            EXPECT_LE(note["judgedAt"].get<double>(), 2.0 * later[i] + kFrame + 1e-3) << i;
        }
    }
    EXPECT_GT(singles, 50);
    EXPECT_EQ(slow["hits"], static_cast<int>(notes.size()) - missed);

    // It counts for nothing: no crystals, no unlock, no best, no analytics of the level, nothing saved.
    EXPECT_EQ(slow["crystals"], 0);
    EXPECT_EQ(slow["balance"], 0);
    EXPECT_TRUE(slow["nextLevel"].is_null());
    EXPECT_TRUE(slow["events"].empty()) << slow["events"].dump();
    EXPECT_TRUE(ProgressKeys(practice).empty());
    // A normal flight in the same folder does write them: the check can see them.
    Simulate(practice, "");
    EXPECT_FALSE(ProgressKeys(practice).empty());
}

TEST(PracticeFlight, WithoutHealthLossAFlightOfMissesIsFlownToItsEnd) {
    struct Case {
        const char* options;
        bool success;
    };
    for (Case c : {Case{"", false}, Case{"--no-health-loss", true}}) {
        TempDir data;
        // The pilot steers away from every note.
        nlohmann::json result =
            Simulate(data, "--miss-between 0:1000 --practice 100 --from 40 " + std::string(c.options));
        SCOPED_TRACE(c.options);
        EXPECT_EQ(result["success"].get<bool>(), c.success);
        EXPECT_EQ(result["hits"], 0);
        EXPECT_EQ(result["failedAt"].is_null(), c.success);
        const auto& notes = result["practice"]["notes"];
        if (c.success) {
            EXPECT_EQ(notes.size(), result["practice"]["singleNotes"].get<std::size_t>() +
                                        result["practice"]["longNotes"].get<std::size_t>());
        }
        for (const auto& note : notes)
            EXPECT_EQ(note["outcome"], "miss");
        EXPECT_TRUE(ProgressKeys(data).empty());
    }
}

// ---- the book's panel and the practice result, in the game

class PracticeBook : public ::testing::Test {
protected:
    void TearDown() override {
        game.reset();
        Platform::Localization::setLanguage("en-US");
    }

    void open(const char* language) {
        App::SessionOptions options;
        options.presentation =
            std::getenv("VELOMIR_TEST_PICTURES") ? App::Presentation::Offscreen : App::Presentation::None;
        options.dataDir = data.path().string();
        options.language = language;
        options.autoplay = true;
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
        GameManager& gm = *GameManager::instance;
        gm.loadingController->LoadShopScene([] {});
        ASSERT_TRUE(runUntil([&] { return gm.state == GameManager::GameState::InShop; }, 6.0));
        game->engine().runFor(1.0);
    }

    template <class F> bool runUntil(F condition, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0) && !condition(); ++frame)
            game->Frame();
        return condition();
    }

    H_Book& book() { return *game->engine().findObjectsOfType<H_Book>().front(); }
    H_BookPractice& panel() { return *game->engine().findObjectsOfType<H_BookPractice>(true).front(); }

    void tapUi(const Platform::Component& control) {
        game->engine().subsystem<Platform::UiSystem>()->layout();
        auto corners = control.object().getComponent<Platform::RectTransform>()->worldCorners();
        Testing::TapAt(game->engine(), glm::vec2((corners[0] + corners[2]) * 0.5f));
    }

    void keepPicture(const std::string& name) {
        if (const char* folder = std::getenv("VELOMIR_TEST_PICTURES"))
            game->SaveScreenshot(std::string(folder) + "/" + name + ".png");
    }

    TempDir data;
    std::unique_ptr<App::GameSession> game;
};

TEST_F(PracticeBook, ThePanelStartsThePracticeChosenAndItsResultLeadsAgainAndBackToTheBook) {
    open("en-US");
    GameManager& gm = *GameManager::instance;
    SceneObject* control = game->engine().find("ShopRoom/WorldButtons/Practice");
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->activeSelf());
    Testing::Tap(game->engine(), *control);
    game->engine().runFor(0.5);
    ASSERT_TRUE(panel().object().activeSelf());
    EXPECT_EQ(panel().m_fromText->text(), "The beginning");
    keepPicture("practice-panel-en-US");

    // 50 %, eight steps on (0:40), no health loss.
    tapUi(*panel().m_speedToggles[2]);
    for (int i = 0; i < 8; ++i)
        tapUi(*panel().m_laterBtn);
    EXPECT_EQ(panel().m_fromText->text(), "0:40 into the song");
    tapUi(*panel().m_healthLossToggle);
    keepPicture("practice-panel-chosen-en-US");
    // Level 0 lasts 134 s: the latest point leaves 20 s of it.
    EXPECT_FLOAT_EQ(panel().LatestFrom(), 110.0f);

    tapUi(*panel().m_startBtn);
    ASSERT_TRUE(gm.practice.has_value());
    EXPECT_FLOAT_EQ(gm.practice->speed, 0.5f);
    EXPECT_FLOAT_EQ(gm.practice->fromSeconds, 40.0f);
    EXPECT_FALSE(gm.practice->healthLoss);
    EXPECT_FALSE(panel().object().activeSelf());
    ASSERT_TRUE(runUntil([&] { return gm.state == GameManager::GameState::Playing; }, 10.0));

    // Flown to its end by the pilot: (134 s - 40 s) / 0.5 of practice, and the fly-past.
    game->engine().runFor(100.0);
    keepPicture("practice-flight");
    PracticeResult& result = *gm.m_practiceResult;
    ASSERT_TRUE(runUntil([&] { return result.Shown(); }, 100.0));
    EXPECT_FALSE(gm.m_scoreSystem->object().activeSelf());
    EXPECT_EQ(result.m_settingText->object().getComponent<Platform::Text>()->text(), "50% speed · from 0:40");
    EXPECT_EQ(result.m_hitsText->text(), "118 / 118");
    EXPECT_EQ(result.m_accuracyText->text(), "100.0%");
    // The plot holds the practised notes, on the song's clock (none before the point).
    EXPECT_EQ(result.m_plot->Counts().Total(), 131);
    EXPECT_EQ(result.m_plot->Counts().perfect + result.m_plot->Counts().great + result.m_plot->Counts().good,
              131);
    auto [first, last] = std::minmax_element(result.m_plot->Notes().begin(), result.m_plot->Notes().end(),
                                             [](const auto& a, const auto& b) { return a.time < b.time; });
    EXPECT_GE(first->time, 40.0f);
    EXPECT_LE(last->time, 134.0f);
    keepPicture("practice-result-en-US");
    EXPECT_TRUE(ProgressKeys(data).empty());

    // Again: the same practice once more.
    tapUi(*result.m_againBtn);
    EXPECT_FALSE(result.Shown());
    ASSERT_TRUE(gm.practice.has_value());
    EXPECT_FLOAT_EQ(gm.practice->speed, 0.5f);
    EXPECT_FLOAT_EQ(gm.practice->fromSeconds, 40.0f);
    ASSERT_TRUE(runUntil([&] { return gm.state == GameManager::GameState::Playing; }, 10.0));
    game->engine().runFor(1.0);
    gm.ShowScoreResult(false);
    tapUi(*result.m_backBtn);
    ASSERT_TRUE(runUntil([&] { return gm.state == GameManager::GameState::InShop; }, 10.0));
    EXPECT_EQ(book().choosenPage, 0);

    // A normal start afterwards is no practice.
    H_LevelManager::instance->StartLevel(0, 0, 0, nullptr);
    EXPECT_FALSE(gm.practice.has_value());
}

TEST_F(PracticeBook, TheLockedPagesOfferNoPracticeAndThePanelReadsInChinese) {
    open("zh");
    SceneObject& control = *game->engine().find("ShopRoom/WorldButtons/Practice");
    book().NextPage();
    game->engine().runFor(2.0);
    ASSERT_EQ(book().choosenPage, 1);
    EXPECT_FALSE(control.activeSelf()) << "level 1 is locked";
    book().LastPage();
    game->engine().runFor(2.0);
    ASSERT_TRUE(control.activeSelf());
    Testing::Tap(game->engine(), control);
    game->engine().runFor(0.5);
    EXPECT_EQ(panel().m_fromText->text(), "从头开始");
    panel().StepFrom(+3);
    EXPECT_EQ(panel().m_fromText->text(), "从 0:15 开始");
    keepPicture("practice-panel-zh");
    GameManager& gm = *GameManager::instance;
    panel().Close();
    EXPECT_FALSE(panel().object().activeSelf());

    // A short practice that runs out of health: its result says so, with the counts.
    ASSERT_TRUE(gm.StartPractice(0, 0, PracticeSettings{0.75f, 105.0f, true}, nullptr));
    ASSERT_TRUE(runUntil([&] { return gm.state == GameManager::GameState::Playing; }, 10.0));
    game->engine().runFor(6.0);
    gm.m_healthSystem->SetInvincible(false, 0.0f);
    gm.m_healthSystem->LoseHealth(5);
    PracticeResult& result = *gm.m_practiceResult;
    ASSERT_TRUE(runUntil([&] { return result.Shown(); }, 60.0));
    EXPECT_FALSE(gm.practiceRecord.success);
    EXPECT_EQ(result.m_settingText->object().getComponent<Platform::Text>()->text(),
              "75% 速度 · 从 1:45 开始");
    EXPECT_EQ(result.m_failedText->object().getComponent<Platform::Text>()->text(), "生命耗尽");
    EXPECT_FALSE(gm.m_scoreSystem->m_rebornPanel->activeInHierarchy()) << "a practice offers no revive";
    keepPicture("practice-result-zh");
}

} // namespace
} // namespace Corvane::Velomir
