// Results, rewards and revives as a tester drives them: `velomir simulate` with the pilot told where
// to miss, what to press on the revive offer and whether to take the reward video.
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "integration/VelomirProcess.h"
#include "platform/core/PreferenceStore.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using Testing::TempDir;

// Each run flies level 0 on autoplay, with the test's own switches placed before the data folder.
// The folder belongs to the caller, so two calls given the same TempDir share saved progress,
// while a new TempDir starts from nothing.
nlohmann::json simulate(const std::string& arguments, const TempDir& data) {
    return Testing::simulateVelomir("--level 0 --autoplay " + arguments + " --data-dir " +
                                    data.path().string());
}

// The events as "status progression" / "flow itemType amount itemId" lines, for readable failures.
std::vector<std::string> eventLines(const nlohmann::json& result) {
    // An event whose type is not "progression" is read as a flow of some item, and its amount is
    // cut to a whole number. A reward of 120 paid into an empty purse reads "Source LevelReward
    // 120 level-0_balance-120".
    std::vector<std::string> lines;
    for (const auto& e : result["events"]) {
        if (e["type"] == "progression")
            lines.push_back(e["status"].get<std::string>() + " " + e["progression"].get<std::string>());
        else
            lines.push_back(e["flow"].get<std::string>() + " " + e["itemType"].get<std::string>() + " " +
                            std::to_string(static_cast<int>(e["amount"].get<double>())) + " " +
                            e["itemId"].get<std::string>());
    }
    return lines;
}

int savedInt(const TempDir& data, const char* key) {
    auto store = Platform::PreferenceStore::open(data.path() / "prefs.db");
    // A key that was never written comes back as -1, which keeps "not saved" apart from a stored
    // 0. The store is opened after the simulated run has returned, so this reads what the run left
    // on disk.
    return store->getInt(key, -1);
}

TEST(ResultFlow, AFirstSuccessPaysSavesUnlocksAndReportsInOrder) {
    TempDir data;
    nlohmann::json r = simulate("", data);
    ASSERT_TRUE(r["success"].get<bool>()) << r.dump();
    int crystals = r["crystals"];
    EXPECT_GT(crystals, 0);
    // The balance equals this one reward because the data folder began empty.
    EXPECT_EQ(r["balance"], crystals);
    EXPECT_EQ(r["nextLevel"], "Success");
    EXPECT_EQ(r["revives"], 0);
    EXPECT_EQ(savedInt(data, "coins"), crystals);
    EXPECT_EQ(savedInt(data, "scene1"), 1) << "level 1 is unlocked in the store";
    // The whole list is compared, so an extra event, a missing one or a changed order fails the
    // test. The reward has to be reported before the Complete line.
    std::vector<std::string> expected = {"Start Level-0",
                                         "Source LevelReward " + std::to_string(crystals) +
                                             " level-0_balance-" + std::to_string(crystals),
                                         "Complete Success_Reborn-0_Completion-100_ScoreLevel-SSS_unlock-2"};
    EXPECT_EQ(eventLines(r), expected);
}

TEST(ResultFlow, TheRewardVideoDoublesOncePerDayThenPaysAHundred) {
    TempDir data;
    nlohmann::json first = simulate("--take-offer", data);
    // Event 0 is the Start line and event 1 the level's own reward. The video's share is a
    // separate event at the end, so this figure is the pay before doubling: with 50 earned, the
    // result shows 100 crystals and the last event adds 50 to reach a balance of 100.
    int earned = first["events"][1]["amount"].get<int>();
    EXPECT_EQ(first["crystals"], 2 * earned) << first.dump();
    EXPECT_EQ(first["balance"], 2 * earned);
    EXPECT_EQ(eventLines(first).back(), "Source BillingAdReward " + std::to_string(earned) +
                                            " level-1_balance-" + std::to_string(2 * earned));

    // The same folder is used on purpose: it carries over the used-up double, the opened level and
    // the balance. If both flights earn 50, this one shows 150 crystals and the balance comes to
    // 100 + 50 + 100 = 250.
    nlohmann::json second = simulate("--take-offer", data);
    int earnedAgain = second["events"][1]["amount"].get<int>();
    EXPECT_EQ(second["crystals"], earnedAgain + 100) << "the day's double is used up: a flat 100";
    EXPECT_EQ(second["nextLevel"], "Unlocked");
    EXPECT_EQ(second["balance"], 2 * earned + earnedAgain + 100);
}

TEST(ResultFlow, AFailureSkippedEarnsNothingAndUnlocksNothing) {
    TempDir data;
    nlohmann::json r = simulate("--miss-between 20:60", data);
    EXPECT_FALSE(r["success"].get<bool>());
    EXPECT_EQ(r["crystals"], 0);
    EXPECT_EQ(r["balance"], 0);
    EXPECT_EQ(r["nextLevel"], "LevelNotReached");
    // Either a missing key (-1) or a stored 0 passes; what matters is that the level is not marked
    // as open.
    EXPECT_NE(savedInt(data, "scene1"), 1);
    std::vector<std::string> lines = eventLines(r);
    // Start, Fail and Complete, with no Source line because nothing was paid. The count is
    // asserted first because the lines are then read by index.
    ASSERT_EQ(lines.size(), 3u) << r.dump();
    EXPECT_EQ(lines[1], "Fail Reborn-0");
    // The completion reached is not fixed here, so just the start of the line is compared: rfind
    // with position 0 matches at the very beginning or not at all.
    EXPECT_EQ(lines[2].rfind("Complete Fail_Reborn-0_Completion-", 0), 0u) << lines[2];
}

TEST(ResultFlow, RevivesCostAPointOfCompletionAndTheirPenaltyEach) {
    TempDir data;
    nlohmann::json r = simulate("--miss-between 20:45 --on-fail revive", data);
    ASSERT_TRUE(r["success"].get<bool>()) << r.dump();
    int revives = r["revives"];
    // Without at least one revive the penalty terms below would be zero and the formulas would
    // prove nothing about them.
    ASSERT_GE(revives, 1);
    // The figures the result reports, recomputed from its own counters in single precision.
    float hitPart = std::min(100.0f, r["hits"].get<float>() * 100.0f / r["maxHits"].get<float>());
    float longPart =
        std::min(100.0f, r["longAddition"].get<float>() * 100.0f / r["longMaxAddition"].get<float>());
    // Each part is capped at 100 before the two are averaged, and the revives come off afterwards.
    // Parts of 90 and 80 with two revives give 85 - 2 = 83.
    EXPECT_FLOAT_EQ(r["completion"].get<float>(), (hitPart + longPart) * 0.5f - static_cast<float>(revives));
    float raw = r["hits"].get<float>() * 178.0f +
                static_cast<float>(std::log(r["comboMax"].get<double>())) * 381.0f +
                r["longAddition"].get<float>() * 36.0f - static_cast<float>(revives) * 7999.0f;
    // The fraction is dropped before the multiplication by 4, so a raw score of 1000.9 gives 4000,
    // not 4003.
    EXPECT_EQ(r["totalScore"], static_cast<int>(raw) * 4);
    EXPECT_GT(r["crystals"].get<int>(), 0) << "the owed video was watched to its reward";
}

TEST(ResultFlow, TheFourthFailureGoesStraightToTheFigures) {
    TempDir data;
    // The pilot misses for long enough to fail again after each of three revives; the fourth
    // failure ends the flight.
    nlohmann::json r = simulate("--miss-between 20:130 --on-fail revive", data);
    EXPECT_FALSE(r["success"].get<bool>());
    EXPECT_EQ(r["revives"], 3);
    std::vector<std::string> lines = eventLines(r);
    // Dropping the first line (Start) and the last (Complete) leaves the failures. The number in
    // each is the count of revives taken before it.
    std::vector<std::string> fails(lines.begin() + 1, lines.end() - 1);
    EXPECT_EQ(fails,
              (std::vector<std::string>{"Fail Reborn-0", "Fail Reborn-1", "Fail Reborn-2", "Fail Reborn-3"}));
    EXPECT_EQ(lines.back().rfind("Complete Fail_Reborn-3_", 0), 0u) << lines.back();
}

TEST(ResultFlow, AReviveVideoClosedEarlyEndsTheAttemptWithNothing) {
    TempDir data;
    // The misses outlast the first revive, so a second failure brings up the owed video, which
    // closes early.
    nlohmann::json r = simulate("--miss-between 20:60 --on-fail revive --ads close-early", data);
    EXPECT_FALSE(r["success"].get<bool>());
    EXPECT_EQ(r["revives"], 1) << "no new revive after a video closed before its reward";
    EXPECT_EQ(r["crystals"], 0);
    EXPECT_EQ(eventLines(r).back().rfind("Complete Fail_Reborn-1_", 0), 0u);
}

// A flight whose revive video was not watched to its reward (closed early, or failing to show)
// earns nothing: no crystals, no unlock and no personal best.
TEST(ResultFlow, ASuccessWhoseReviveVideoWasNotWatchedEarnsNothingAndKeepsNoBest) {
    for (std::string ads : {"close-early", "error"}) {
        SCOPED_TRACE(ads);
        TempDir data;
        // This shorter stretch of misses ends soon enough for one revive to carry the flight to a
        // success.
        nlohmann::json r = simulate("--miss-between 16:24 --on-fail revive --ads " + ads, data);
        ASSERT_TRUE(r["success"].get<bool>()) << r.dump();
        EXPECT_EQ(r["revives"], 1);
        EXPECT_EQ(r["nextLevel"], "AdAborted");
        EXPECT_EQ(r["crystals"], 0);
        EXPECT_EQ(r["balance"], 0);
        EXPECT_NE(savedInt(data, "scene1"), 1);
        EXPECT_EQ(savedInt(data, "best0_score"), -1) << "no best from a flight that earned nothing";
        EXPECT_FALSE(std::filesystem::exists(data.path() / "replays" / "best0.vjr"));
        std::vector<std::string> lines = eventLines(r);
        ASSERT_EQ(lines.size(), 3u) << r.dump();
        EXPECT_EQ(lines[1], "Fail Reborn-0") << "the revived failure reports before its offer";
        EXPECT_EQ(lines[2].rfind("Complete Success_Reborn-1_", 0), 0u) << lines[2];
        // A paid first success ends its Complete line with an unlock, as in the first test; here
        // that part must be absent.
        EXPECT_EQ(lines[2].find("_unlock-"), std::string::npos) << lines[2];
    }
}

// A second failure shows the first revive's owed video first. Closed, the failure then reports its
// own Fail; failing to show, the failure is billed at once without one.
TEST(ResultFlow, ASecondFailureReportsItsFailOnlyWhenItsOwedVideoShowed) {
    const struct {
        const char* ads;
        std::vector<std::string> fails;
    } cases[] = {
        {"close-early", {"Fail Reborn-0", "Fail Reborn-1"}},
        {"error", {"Fail Reborn-0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ads);
        TempDir data;
        nlohmann::json r =
            simulate(std::string("--miss-between 20:60 --on-fail revive --ads ") + c.ads, data);
        EXPECT_FALSE(r["success"].get<bool>()) << r.dump();
        EXPECT_EQ(r["revives"], 1) << "no new revive without the video's reward";
        std::vector<std::string> lines = eventLines(r);
        // The slice below skips one line at each end, so it needs at least two to be a valid
        // range.
        ASSERT_GE(lines.size(), 2u) << r.dump();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), c.fails);
        EXPECT_EQ(lines.back().rfind("Complete Fail_Reborn-1_", 0), 0u) << lines.back();
    }
}

TEST(ResultFlow, AdFreeRevivesOweNoVideo) {
    TempDir data;
    nlohmann::json r = simulate("--miss-between 20:45 --on-fail revive --no-ads --ads none", data);
    EXPECT_TRUE(r["success"].get<bool>()) << "in ad-free mode the revive needs no loaded video";
    EXPECT_GE(r["revives"].get<int>(), 1);
    // An unpaid debt would have brought the crystals to 0, as in the tests above, so a positive
    // figure shows that none was held against the result.
    EXPECT_GT(r["crystals"].get<int>(), 0) << "the debt is dropped: the result pays as if none were owed";
}

} // namespace
} // namespace Corvane::Velomir
