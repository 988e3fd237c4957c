/*
 * Checks what a player keeps between runs: crystals, owned aeroplanes and scenes, the selected
 * level and the daily reward counters. Most tests write preferences first, then boot, because the
 * game manager loads its progress at start, and afterwards compare its members with the stored
 * keys. Several reopen the preference file to see what reached the disk. The wall clock is
 * replaced where the date matters.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>

#include "GameFixture.h"
#include "flow/ProgressStore.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/WallClock.h"
#include "platform/services/Localization.h"
#include "shop/PromptWindow.h"

namespace Corvane::Velomir {
namespace {

using Platform::LogLevel;
using ScoreSystem::ScoreLevel;
using Testing::GameTest;

TEST_F(GameTest, ANewPlayerStartsWithLevelZeroAndAeroplaneZeroOnly) {
    GameManager& gm = boot();
    EXPECT_EQ(gm.totalScore, 0);
    // Ownership is a number per key, 1 for owned and 0 for not, under names made of "flight" or
    // "scene" and an index.
    EXPECT_EQ(gm.Item.at("flight0"), 1) << "aeroplane 0 is owned in memory";
    EXPECT_FALSE(engine.preferences().hasKey("flight0")) << "and written only by the next save";
    EXPECT_EQ(gm.state, GameManager::GameState::Loading);
    auto& levels = H_LevelManager::instance->levels;
    ASSERT_EQ(levels.size(), 10u);
    EXPECT_TRUE(levels[0].isUnlocked);
    for (std::size_t i = 1; i < levels.size(); ++i)
        EXPECT_FALSE(levels[i].isUnlocked) << i;
    EXPECT_EQ(H_LevelManager::currentLevelIndex, 0);
    EXPECT_EQ(gm.m_noviceGuideSceneIndex, 3);
    EXPECT_EQ(gm.m_noviceGuideMusicIndex, 3);
    // The name search does not return the inactive rig, so the manager's TTObj_InScene is used to
    // reach it.
    Platform::SceneObject* rig = engine.find("Flight");
    EXPECT_EQ(rig, nullptr) << "the rig waits inactive until a level is set up";
    ASSERT_TRUE(gm.TTObj_InScene);
    EXPECT_FALSE(gm.TTObj_InScene->activeSelf());
    EXPECT_TRUE(gm.TTObj_InScene->keptAcrossLoads());
}

TEST_F(GameTest, CrystalRewardsAreCappedAt9999AndSaved) {
    GameManager& gm = boot();
    struct Case {
        int balance, reward, expected;
    };
    // The largest int, for sums that do not fit: kTop + kTop overflows, and 2147483600 + 203 would
    // be 156 past it. Both must end at 9999.
    constexpr int kTop = std::numeric_limits<int>::max();
    // A balance above the cap (a tester's gift, a stored value) is cut to it by the next reward,
    // never wrapped round to a negative one.
    for (Case c : {Case{9990, 50, 9999}, Case{9990, 5, 9995}, Case{0, 100, 100}, Case{9999, 1, 9999},
                   Case{2147483600, 203, 9999}, Case{kTop, kTop, 9999}}) {
        // Setting the balance directly skips the cap, which is how a value above 9999 gets in
        // before the reward.
        gm.totalScore = c.balance;
        gm.AddCrystal(c.reward);
        EXPECT_EQ(gm.totalScore, c.expected) << c.balance << " + " << c.reward;
        EXPECT_EQ(engine.preferences().getInt("coins"), c.expected);
    }
}

TEST_F(GameTest, PurchasesSaveTheirItemAndAeroplaneZero) {
    GameManager& gm = boot();
    // Aeroplane 0 was given in memory at boot and differs from what was read, so this purchase's
    // save writes it too.
    gm.BuyFlight(2);
    auto& prefs = engine.preferences();
    EXPECT_EQ(prefs.getInt("flight2"), 1);
    EXPECT_EQ(prefs.getInt("flight0"), 1) << "written by the same save";
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(prefs.hasKey("scene" + std::to_string(i))) << "an item left as it read is not written";

    // From the book: the current level advances by one whatever page was bought.
    gm.BuyLevel(4, false);
    EXPECT_EQ(prefs.getInt("scene4"), 1);
    // Buying page 4 leaves the pages before it locked.
    EXPECT_EQ(prefs.getInt("scene3"), 0);
    EXPECT_TRUE(H_LevelManager::instance->levels[4].isUnlocked);
    EXPECT_EQ(H_LevelManager::currentLevelIndex, 1);
    EXPECT_EQ(H_LevelManager::needShowUnlockIndex, -1);

    // From a result: the unlock effect is left for the book to show.
    gm.BuyLevel(2, true);
    // The index was 1 after the previous purchase, so this is again a step of one. The effect
    // index below is the page bought.
    EXPECT_EQ(H_LevelManager::currentLevelIndex, 2);
    EXPECT_EQ(H_LevelManager::needShowUnlockIndex, 2);

    // Pages 4 and 2 are already owned, 10 is one past the last level and -1 lies before the first.
    for (int already : {4, 2, 10, -1}) {
        gm.BuyLevel(already, true);
        EXPECT_EQ(H_LevelManager::currentLevelIndex, 2) << "buying " << already << " changes nothing";
    }
}

TEST_F(GameTest, StoredValuesOutsideTheirRangeReadAsTheNearestOneInIt) {
    auto& prefs = engine.preferences();
    // With today's date stored, the daily counters are not reset at boot. A reset would turn the
    // -4 into 0 by itself and hide whether the range check works.
    prefs.setString("todayDate", GameManager::TodayString());
    struct Case {
        const char* key;
        int stored, read;
    };
    const Case cases[] = {
        {"coins", -50, 0},
        {"scene3", 7, 1},
        {"flight2", -1, 0},
        {"todayRewardTimes", -4, 0},
    };
    // Must happen before boot, which is when these values are read and corrected.
    for (const Case& c : cases)
        prefs.setInt(c.key, c.stored);
    GameManager& gm = boot();
    EXPECT_EQ(gm.totalScore, 0);
    EXPECT_EQ(gm.Item.at("scene3"), 1);
    EXPECT_EQ(gm.Item.at("flight2"), 0);
    EXPECT_EQ(gm.GetCoinRewardTimes(), 0);
    EXPECT_TRUE(gm.HasCoinRewardTimes());
    // The warning names the key and the original value, so a corrected entry can be traced in the
    // log.
    for (const Case& c : cases)
        EXPECT_TRUE(log.contains(LogLevel::Warning, "The saved " + std::string(c.key) + " (" +
                                                        std::to_string(c.stored) + ") is out of range"))
            << c.key;

    // Counting stops at the top instead of wrapping round.
    prefs.setInt("todayDoubleRewardTimes", std::numeric_limits<int>::max());
    // The counter is taken from the preferences at the time of the call, so a value stored after
    // boot takes effect. Passing false counts one more, which must stay at the maximum here.
    gm.UpdateDoubelRewardTimes(false);
    EXPECT_EQ(gm.GetDoubelRewardTimes(), std::numeric_limits<int>::max());
    EXPECT_FALSE(gm.HasDoubleRewardTimes());
}

TEST_F(GameTest, ASaveWritesOnlyTheKeysThatChangedYetEveryChangeOfItsOwnRun) {
    Testing::TempDir dir;
    auto file = dir / "prefs.db";
    // The temporary store is closed at the end of this statement, before the two runs open the
    // file.
    Platform::PreferenceStore::open(file)->setInt("coins", 500);

    // Two runs read the same progress: one buys two aeroplanes, then the other's result is saved
    // from the copy it read before.
    auto shop = Platform::PreferenceStore::open(file);
    auto level = Platform::PreferenceStore::open(file);
    int shopCoins = 0, levelCoins = 0;
    std::map<std::string, int> shopItems, levelItems;
    // Both loads come before either save, so the level's copy still shows aeroplanes 1 and 2 as
    // not owned once the shop has bought them. The ProgressStore objects are temporaries, so what
    // was read must be remembered outside them for Save to tell which keys changed.
    ProgressStore(*shop).Load(shopCoins, shopItems);
    ProgressStore(*level).Load(levelCoins, levelItems);
    shopItems["flight1"] = shopItems["flight2"] = 1;
    ProgressStore(*shop).Save(shopCoins - 300, shopItems);
    // Only the coins differ from what this run loaded. Writing the whole copy would put flight1
    // and flight2 back to 0.
    ProgressStore(*level).Save(levelCoins + 203, levelItems);
    // Both stores are closed before the file is read again.
    shop.reset();
    level.reset();
    {
        auto stored = Platform::PreferenceStore::open(file);
        EXPECT_EQ(stored->getInt("flight1"), 1) << "the purchases outlive the other run's save";
        EXPECT_EQ(stored->getInt("flight2"), 1);
    }

    // Within one run: a reward saved, then spent in memory (no save) on a purchase: the purchase's
    // save writes the lower balance, though it is the one the run read at its start.
    engine.setPreferences(Platform::PreferenceStore::open(file));
    GameManager& gm = boot();
    const int start = gm.totalScore;
    // The file now holds start + 50, while the next line brings memory back to start. A save
    // comparing only with the balance read at boot would see no change and leave the 50 crystals
    // already spent in the file.
    gm.AddCrystal(50);
    gm.totalScore -= 50;
    gm.BuyFlight(3);
    // The manager's objects go before the preferences they work with are replaced. The in-memory
    // store then takes the place of the file's, so the file can be opened afresh.
    engine.destroyAllObjects();
    engine.setPreferences(std::make_unique<Platform::PreferenceStore>());
    auto stored = Platform::PreferenceStore::open(file);
    EXPECT_EQ(stored->getInt("coins"), start);
    EXPECT_EQ(stored->getInt("flight3"), 1);
}

TEST_F(GameTest, DailyCountersResetOnANewDate) {
    auto& prefs = engine.preferences();
    // Neither stored date is today's, so both passes must reset the counters. The three counts
    // differ from 0 so that each reset shows.
    for (const char* stored : {"", "2000:01:01"}) {
        prefs.setString("todayDate", stored);
        prefs.setInt("todayRewardTimes", 2);
        prefs.setInt("todayMountRewardTimes", 1);
        prefs.setInt("todayDoubleRewardTimes", 4);
        GameManager& gm = boot();
        EXPECT_EQ(prefs.getString("todayDate"), GameManager::TodayString());
        EXPECT_EQ(gm.GetCoinRewardTimes(), 0) << "stored date '" << stored << "'";
        EXPECT_EQ(gm.GetMountAdTimes(), 0);
        EXPECT_EQ(gm.GetDoubelRewardTimes(), 0);
        // Removes the manager, so that the next boot builds a new one and reads the preferences
        // again.
        engine.destroyAllObjects();
    }
    // The loop left today's date stored, so this count survives the boot.
    prefs.setInt("todayDoubleRewardTimes", 1);
    GameManager& gm = boot();
    EXPECT_EQ(gm.GetDoubelRewardTimes(), 1) << "the same day keeps its counts";
    EXPECT_FALSE(gm.HasDoubleRewardTimes());
    gm.UpdateDoubelRewardTimes(false);
    EXPECT_EQ(gm.GetDoubelRewardTimes(), 2) << "counting goes on past the limit";
    EXPECT_TRUE(gm.HasCoinRewardTimes());
    // Passing true leaves the count at 0, where passing false adds one.
    gm.UpdateCoinRewardTimes(true);
    EXPECT_EQ(gm.GetCoinRewardTimes(), 0);
}

TEST_F(GameTest, TheDailyCountersFollowTheWallClocksDate) {
    Platform::ManualWallClock clock;
    // Puts the manual clock in place for this scope. It is declared after the clock and therefore
    // destroyed first, so the clock outlives its use.
    Platform::ScopedWallClock installed(clock);
    // Set before boot, which stores the date it finds.
    clock.setToday({2024, 5, 1});
    auto& prefs = engine.preferences();
    GameManager& gm = boot();
    EXPECT_EQ(prefs.getString("todayDate"), "2024:05:01");
    gm.UpdateCoinRewardTimes(false);
    gm.UpdateMountAdTimes(false);
    gm.UpdateDoubelRewardTimes(false);

    // Late the same evening nothing resets; past midnight (a new month here) everything does.
    clock.advance(3600.0);
    // The date is compared inside this call. Changing the clock alone resets nothing until it is
    // made.
    gm.CheckAdRewardDate();
    EXPECT_EQ(gm.GetCoinRewardTimes(), 1);
    clock.setToday({2024, 6, 1});
    gm.CheckAdRewardDate();
    EXPECT_EQ(prefs.getString("todayDate"), "2024:06:01");
    EXPECT_EQ(gm.GetCoinRewardTimes(), 0);
    EXPECT_EQ(gm.GetMountAdTimes(), 0);
    EXPECT_EQ(gm.GetDoubelRewardTimes(), 0);

    // A clock set back to an earlier day is a new date too: the stored one is only compared.
    gm.UpdateCoinRewardTimes(false);
    // Earlier than the stored 2024:06:01; a test for a later date would keep the old count here.
    clock.setToday({2023, 12, 31});
    gm.CheckAdRewardDate();
    EXPECT_EQ(prefs.getString("todayDate"), "2023:12:31");
    EXPECT_EQ(gm.GetCoinRewardTimes(), 0);
}

TEST_F(GameTest, ADamagedSelectedLevelFallsBackToLevelZero) {
    // The catalogue has levels 0 to 9, so 42 cannot be selected. It is stored before boot because
    // the selection is restored there.
    engine.preferences().setInt("select_level", 42);
    boot();
    EXPECT_EQ(H_LevelManager::currentLevelIndex, 0);
    EXPECT_EQ(H_LevelManager::instance->currentLevel.scene, 0);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "The saved level 42 does not exist"));
}

TEST_F(GameTest, UnlockGradesAndLockedLevels) {
    boot();
    H_LevelManager& catalogue = *H_LevelManager::instance;
    // Indexed by level: the grade needed on level i to unlock the next one.
    const ScoreLevel expected[] = {ScoreLevel::A, ScoreLevel::A, ScoreLevel::A, ScoreLevel::S, ScoreLevel::S,
                                   ScoreLevel::S, ScoreLevel::A, ScoreLevel::S, ScoreLevel::S, ScoreLevel::S};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(catalogue.GetMinUnlockNextLevel(i), expected[i]) << i;
    // An index outside the catalogue is answered with S instead of being looked up.
    EXPECT_EQ(catalogue.GetMinUnlockNextLevel(-1), ScoreLevel::S);

    catalogue.levels[1].isUnlocked = true;
    int refused = 0;
    // Level 4 is still locked, so the start is refused and the callback runs once. The selected
    // level stays as it was, as the next checks show.
    EXPECT_FALSE(catalogue.StartLevel(4, 0, 0, [&] { ++refused; }));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(H_LevelManager::currentLevelIndex, 0);
    EXPECT_EQ(catalogue.currentLevel.scene, 0);
    // This refusal has no callback to run, so a null one must be accepted.
    EXPECT_FALSE(catalogue.StartLevel(10, 0, 0, nullptr)) << "past the catalogue is refused, not read";
}

TEST_F(GameTest, ASceneIndexOutsideTheTableOnlyReportsAndPersists) {
    GameManager& gm = boot();
    gm.ChangeScene(12, 1, 12);
    // Two seconds' worth at 60 frames a second, enough for a scene load to show up if one had been
    // started.
    engine.runFrames(120);
    const auto& events = AnalyticsManager::Instance().progressEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].progression, "Level-12");
    // The index is saved unchecked; a later boot is what falls back to level 0 for a stored level
    // that does not exist.
    EXPECT_EQ(engine.preferences().getInt("select_level"), 12);
    EXPECT_EQ(gm.state, GameManager::GameState::Loading);
    EXPECT_EQ(engine.activeSceneName(), "");
}

TEST_F(GameTest, AProgressRestoredFromTheBackupIsToldOnceAtStart) {
    Testing::TempDir dir;
    auto file = dir / "prefs.db";
    {
        auto store = Platform::PreferenceStore::open(file);
        store->setInt("coins", 640);
        store->setInt("scene2", 1);
    }
    Platform::PreferenceStore::open(file); // the backup
    // SQLite keeps recent commits in this side file; left in place, it could bring back the
    // progress that the next line overwrites.
    std::filesystem::remove(file.string() + "-wal");
    std::ofstream(file, std::ios::trunc) << "garbage where the progress was";
    // Fixes the language, because the prompt is compared word for word in English.
    Platform::Localization::setLanguage("en-US");
    engine.setPreferences(Platform::PreferenceStore::open(file));
    // Empty when nothing was restored. It is read before boot and has to appear in the prompt
    // below.
    const std::string date = engine.preferences().restoredFrom();
    ASSERT_FALSE(date.empty());

    GameManager& gm = boot();
    EXPECT_EQ(gm.totalScore, 640) << "the progress is the backup's";
    EXPECT_EQ(gm.Item.at("scene2"), 1);
    ASSERT_TRUE(gm.mPromptWindowShow);
    ASSERT_TRUE(gm.m_promptWindow);
    // Casting to a reference throws if the window is of another type, which fails the test here.
    auto& window = dynamic_cast<PromptWindow&>(*gm.m_promptWindow);
    EXPECT_EQ(window.prompt(), "Your progress could not be read; it was restored from the backup of " + date);
    EXPECT_FALSE(window.showsCancel());
    runSeconds(0.5); // a press while the window grows open would not close it
    window.Confirm();
    // Gives the window time to close; the flag is not expected to drop at the press itself.
    runSeconds(1.0);
    EXPECT_FALSE(gm.mPromptWindowShow) << "shown once, then gone";
}

} // namespace
} // namespace Corvane::Velomir
