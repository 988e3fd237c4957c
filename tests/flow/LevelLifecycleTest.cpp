/*
 * Flies levels on simulated frames and checks how they start, pause, fail, revive, get abandoned
 * or are refused at set-up. LevelTest boots the game, starts level 0 through H_LevelManager, waits
 * for GameManager to reach Playing and notes that moment, from which most durations are measured.
 * Those that include a pause or a freeze use unscaled time, while the countdown after a revive
 * uses scaled game time. The other tests cover the combo relay, the per-scene settings and the hit
 * formula.
 */
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "GameFixture.h"
#include "control/ControlManager.h"
#include "notes/H_NoteManager.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioFile.h"
#include "scoring/Combo.h"
#include "scoring/HealthSystem.h"
#include "scoring/ScoreSystem.h"

namespace Corvane::Velomir {
namespace {

using Platform::LogLevel;
using Platform::SceneObject;
using Testing::GameTest;

class LevelTest : public GameTest {
protected:
    // Null until startLevelZero has booted the game; resultShown dereferences it, so it must not
    // be called earlier.
    GameManager* gm = nullptr;
    double setUpAt = 0.0;

    // Starts level 0 from the catalogue and runs until it is set up. Nobody steers: the whole
    // level is made invincible so that its misses do not end it early.
    void startLevelZero(bool invincible = true) {
        // Booting comes first because H_LevelManager::instance and its catalogue are used on the
        // next line.
        gm = &boot();
        ASSERT_TRUE(H_LevelManager::instance->StartLevel(0, 0, 0, nullptr));
        EXPECT_EQ(gm->state, GameManager::GameState::InTransition);
        ASSERT_TRUE(runUntil([&] { return gm->state == GameManager::GameState::Playing; }, 5.0));
        // runUntil looks at the state between frames, so this moment can be up to a frame late;
        // the tolerances below absorb that.
        setUpAt = engine.time().unscaledTime;
        if (invincible)
            gm->SetInvincible(true, 1000.0f);
    }
    // The figures of a billed result, or the revive offer a failure shows first.
    bool resultShown() const {
        // The score system is tested first because the polling may begin before there is one. Both
        // outcomes count, so a failed level ends the wait as well as a finished one.
        return gm->m_scoreSystem &&
               (gm->m_scoreSystem->LastResult().has_value() || gm->m_scoreSystem->RebornOffered());
    }
    // Unscaled time keeps running while timeScale is 0, so a pause counts towards this figure.
    double sinceSetUp() const { return engine.time().unscaledTime - setUpAt; }
};

TEST_F(LevelTest, ALevelRunsFromItsStartToTheSuccessfulResult) {
    // Passing false keeps the level's own opening protection in place, so that the next line can
    // check it before the long one replaces it.
    startLevelZero(false);
    EXPECT_TRUE(gm->m_healthSystem->Invincible()) << "the first 15 s are protected";
    gm->SetInvincible(true, 1000.0f);
    EXPECT_EQ(engine.activeSceneName(), "H_Test4");
    EXPECT_EQ(AnalyticsManager::Instance().progressEvents().at(0).progression, "Level-0");
    SceneObject* noteManager = engine.find("NoteManager(Clone)");
    ASSERT_NE(noteManager, nullptr);
    auto* scheduler = noteManager->getComponent<Notes::H_NoteManager>();
    int longNotes = 0;
    scheduler->CalcLongNodeTotalAddition(longNotes);
    EXPECT_GT(longNotes, 0);
    // A long note does not count as a single hit, so the maximum is all scheduled notes less the
    // long ones, the unhalved case of MaxHitsFor.
    EXPECT_EQ(gm->m_scoreSystem->MaxHits, static_cast<int>(scheduler->notes.size()) - longNotes);
    EXPECT_TRUE(gm->TTObj_InScene->activeSelf());

    // The level's length in game time, then the fly-past calls back 4 s into its flight.
    ASSERT_TRUE(runUntil([&] { return resultShown(); }, 150.0));
    // 134 s of level plus 4 s of fly-past give 138 s, inside the 150 s limit of the wait.
    EXPECT_NEAR(sinceSetUp(), 134.0 + 4.0, 0.1);
    EXPECT_TRUE(gm->m_scoreSystem->LastResult()->success);
    EXPECT_EQ(gm->state, GameManager::GameState::InTransition);
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_TRUE(gm->isPaused);
    EXPECT_FALSE(gm->noteManager);
}

// A level's start reads its own song, records and music, and none of the other nine: on a phone
// each of them would be a stall in the frames of the take-off.
TEST_F(LevelTest, ALevelStartReadsOnlyItsOwnSong) {
    startLevelZero();
    SceneObject* noteManager = engine.find("NoteManager(Clone)");
    ASSERT_NE(noteManager, nullptr);
    auto* scheduler = noteManager->getComponent<Notes::H_NoteManager>();
    // All ten slots exist whether or not their song was read; an unread one holds a null clip and
    // empty records. The sizes are asserted because the loop indexes both lists.
    ASSERT_EQ(scheduler->songsWeHave.size(), 10u);
    ASSERT_EQ(scheduler->noteToKeyBoardMap.size(), 10u);
    for (std::size_t song = 0; song < 10; ++song) {
        SCOPED_TRACE("song " + std::to_string(song));
        const bool flown = song == 0;
        EXPECT_EQ(scheduler->songsWeHave[song] != nullptr, flown);
        EXPECT_EQ(!scheduler->noteToKeyBoardMap[song].noteRecords.empty(), flown);
    }
    EXPECT_EQ(scheduler->audioSong->clip(), scheduler->songsWeHave[0]);
    // Another song asked for later is read then, once.
    const Notes::NoteToKeyBoardMap* records = scheduler->SongRecords(3);
    // Song 3 was empty in the loop above, so this call did the reading. Getting the same pointer
    // again shows that the records are kept, and index 10, one past the last song, gives null.
    ASSERT_NE(records, nullptr);
    EXPECT_FALSE(records->noteRecords.empty());
    EXPECT_EQ(scheduler->SongRecords(3), records);
    EXPECT_EQ(scheduler->SongRecords(10), nullptr);
}

TEST_F(LevelTest, PausingDelaysTheEndByThePause) {
    startLevelZero();
    engine.runFor(10.0);
    // HandleClick is a toggle: this call pauses the level and the second one resumes it.
    gm->HandleClick();
    EXPECT_TRUE(gm->isPaused);
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_TRUE(gm->m_ReturnUI->activeSelf()) << "the pause menu opens at its anchor";
    // These 20 s pass on unscaled time only. The level's countdown stands still, which is why the
    // end moves by exactly this much.
    engine.runFor(20.0);
    gm->HandleClick();
    EXPECT_FALSE(gm->isPaused);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    ASSERT_TRUE(runUntil([&] { return resultShown(); }, 170.0));
    EXPECT_NEAR(sinceSetUp(), 134.0 + 20.0 + 4.0, 0.1);
}

TEST_F(LevelTest, GameOverFreezesTheLevelAndAReviveContinuesTheCountdown) {
    startLevelZero();
    engine.runFor(30.0);
    gm->GameOver();
    EXPECT_TRUE(gm->isPaused);
    ASSERT_TRUE(runUntil([&] { return resultShown(); }, 2.0));
    // 30 s of flight plus the 0.8 s slowdown.
    EXPECT_NEAR(sinceSetUp(), 30.8, 0.05) << "the slowdown runs 0.8 s on unscaled time";
    EXPECT_TRUE(gm->m_scoreSystem->RebornOffered()) << "a failure offers a revive before its figures";
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_EQ(gm->state, GameManager::GameState::Playing) << "a failed level keeps its state";
    EXPECT_TRUE(gm->runingLevel.running()) << "frozen, not stopped";

    // A long wait in the frozen state: the countdown checked below must not have lost any of these
    // 30 s.
    engine.runFor(30.0);
    gm->m_scoreSystem->object().setActive(false);
    gm->RestorePlayer(100);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_EQ(gm->m_healthSystem->CurrentHealth(), 5);
    EXPECT_TRUE(gm->m_healthSystem->Invincible());
    // The revive brings its own protection, but over 100 s of level remain unsteered, so a longer
    // one replaces it.
    gm->SetInvincible(true, 1000.0f);
    // 30 s were flown, and the in-quad slowdown still let 0.8 x 2/3 s of game time pass; the rest of
    // the level's 134 s comes now.
    double revivedAt = engine.time().time;
    ASSERT_TRUE(runUntil([&] { return !gm->runingLevel.running(); }, 120.0));
    // Under an in-quad ease the time scale falls as 1 - t², whose average over the slowdown is
    // 2/3. So 0.8 s of real time pass about 0.53 s of game time, leaving 134 - 30 - 0.53 = 103.47
    // s.
    EXPECT_NEAR(engine.time().time - revivedAt, 134.0 - 30.0 - 0.8 * 2.0 / 3.0, 0.05);

    // Retrying after a failure: the old task is stopped, the new set-up clears the flag.
    gm->ConfirmGameOver();
    EXPECT_TRUE(gm->m_gameOvered);
    gm->RetryCurrentLevel();
    ASSERT_TRUE(runUntil([&] { return gm->state == GameManager::GameState::Playing; }, 5.0));
    EXPECT_FALSE(gm->m_gameOvered);
    EXPECT_TRUE(gm->runingLevel.running());
}

TEST_F(LevelTest, ReturningHomeStopsTheLevel) {
    // An empty scene under this name gives ReturnHome something to load.
    engine.registerScene("Home", [](Platform::Engine&) {});
    startLevelZero();
    engine.runFor(5.0);
    gm->HandleClick();
    gm->ReturnHome();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_FALSE(gm->runingLevel.running());
    EXPECT_FALSE(gm->TTObj_InScene->activeSelf());
    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "Home"; }, 3.0));
    // With the 5 s already flown this goes past the 138 s at which an untouched level shows its
    // result, so a leftover task would have been noticed.
    engine.runFor(140.0);
    EXPECT_FALSE(resultShown()) << "the end transition of that level never runs";
    // The state is not reset by going home; runingLevel tells whether a level is in flight, the
    // state does not.
    EXPECT_EQ(gm->state, GameManager::GameState::Playing);
}

TEST_F(LevelTest, RelaysToTheComboCounter) {
    startLevelZero();
    ScoreSystem::Combo& combo = *gm->m_combo;
    gm->LongNoteAddition(25, true);
    // A tenth of 25 is 2.5, of which 2 is kept: 25 + 2 = 27. The unfinished note below adds its
    // plain 25, making 52.
    EXPECT_EQ(combo.LongNodeHitAddition(), 27) << "a completed long note adds a tenth more";
    gm->LongNoteAddition(25, false);
    EXPECT_EQ(combo.LongNodeHitAddition(), 52);
    EXPECT_EQ(combo.ComboCount(), 2) << "each long note is one combo step";
    gm->ScorePlus(7);
    EXPECT_EQ(combo.ComboCount(), 3) << "a hit is one step whatever its score";
    gm->MissNote(-1);
    EXPECT_EQ(combo.ComboCount(), 0);
}

TEST_F(LevelTest, DifficultyAndFarClipFollowTheSceneAndASongWithoutNotesIsRefused) {
    // Boots directly because startLevelZero insists on reaching Playing, which this level must not
    // do.
    GameManager& manager = boot();
    H_LevelManager::instance->levels[9].isUnlocked = true;
    // Level 9's scene with a song the game does not have: there are no notes to fly.
    H_LevelManager::instance->levels[9].music = 10;
    // The start is accepted although the song does not exist: only lock and range are refused
    // here, the missing notes are found after the scene has loaded.
    ASSERT_TRUE(H_LevelManager::instance->StartLevel(9, 0, 0, nullptr));
    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "ShaMo"; }, 5.0));
    // One more frame after the scene change lets the set-up run, so the settings and the refusal
    // can be read.
    engine.frame();
    EXPECT_FLOAT_EQ(manager.m_controlManager->Radius(), 35.0f);
    ASSERT_TRUE(manager.noteManager);
    auto* scheduler = manager.noteManager->getComponent<Notes::H_NoteManager>();
    EXPECT_FLOAT_EQ(scheduler->m_nodeScale, 0.55f);
    EXPECT_NEAR(scheduler->m_hitArea, 15.3f, 1e-5f);
    EXPECT_FLOAT_EQ(scheduler->m_longNodeHitArea, 18.0f);
    EXPECT_TRUE(log.contains(LogLevel::Error, "has no notes; the level is not started"));
    EXPECT_NE(manager.state, GameManager::GameState::Playing);
    EXPECT_FALSE(manager.runingLevel.running());

    struct Case {
        const char* scene;
        float farClip;
    };
    for (Case c : {Case{"H_Test6", 80000.0f}, Case{"ShaMo", 8000.0f}, Case{"SenLin", 8000.0f},
                   Case{"SenLin_Night", 8000.0f}, Case{"shengdang", 5000.0f}, Case{"", 5000.0f}})
        EXPECT_EQ(GameManager::FarClipForScene(c.scene), c.farClip) << c.scene;
}

// Level 0 with its music replaced by what a player's device may hold instead: a file that does
// not decode, or one cut short. Either is refused at set-up, loudly, instead of a silent flight.
TEST_F(LevelTest, ALevelWhoseMusicCannotBePlayedIsRefused) {
    // One broken file: write creates it at the given path, and why is the part of the error
    // message that must appear in the log.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        const char* why;
    };
    const Case cases[] = {
        {"undecodable",
         [](const std::filesystem::path& file) {
             // The file exists and begins like a WAV, so it is found but fails in decoding.
             std::ofstream(file, std::ios::binary) << "RIFF, but no sound";
         },
         "Song 0: its music (songs/song0) is missing or cannot be decoded; the level is not started"},
        {"cut short",
         [](const std::filesystem::path& file) {
             // 44100 mono samples at 44100 Hz last exactly the 1.00 s quoted in the expected
             // message.
             std::vector<float> second(44100, 0.0f);
             ASSERT_TRUE(Platform::writeAudioFile(file, second, 1, 44100));
         },
         "Song 0: its music (songs/song0) lasts 1.00 s but its chart runs to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::TempDir root;
        std::filesystem::create_directories(root / "songs");
        c.write(root / "songs/song0.wav");
        // The temporary root is listed first, so its song0 is found before the game's own, while
        // everything else still comes from the usual roots.
        Platform::Resources::setRoots({root.path(), VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS});
        // Drops clips already loaded, so that an earlier song0 cannot stand in for the file just
        // written.
        Platform::AudioClips::clear();
        // Without this, a message from the previous case could satisfy the check below.
        log.clear();
        // The second case reuses the manager booted by the first, so a new start has to clear the
        // earlier refusal; otherwise the wait would end before the new error is logged.
        GameManager& manager = GameManager::instance ? *GameManager::instance : boot();
        ASSERT_TRUE(H_LevelManager::instance->StartLevel(0, 0, 0, nullptr));
        // Waiting for either outcome lets a level that wrongly starts fail at the checks below
        // instead of running into the time limit.
        ASSERT_TRUE(runUntil(
            [&] { return manager.levelRefused || manager.state == GameManager::GameState::Playing; }, 5.0));
        EXPECT_TRUE(manager.levelRefused);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.why));
        EXPECT_NE(manager.state, GameManager::GameState::Playing);
        EXPECT_FALSE(manager.runingLevel.running()) << "no flight, so no result that reports success";
    }
    // Roots and clips are shared by the whole process. GameTest::SetUp sets the roots again but
    // does not clear the clips.
    Platform::Resources::setRoots({VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS});
    Platform::AudioClips::clear();
}

TEST(GameManagerRules, MaximumHits) {
    // 100 - 10 = 90, halved to 45 when the flag is set. With 101 notes, 91 / 2 is rounded down to
    // 45.
    EXPECT_EQ(GameManager::MaxHitsFor(100, 10, false), 90);
    EXPECT_EQ(GameManager::MaxHitsFor(100, 10, true), 45);
    EXPECT_EQ(GameManager::MaxHitsFor(101, 10, true), 45);
}

} // namespace
} // namespace Corvane::Velomir
