/*
 * Follows analytics events from the post to what each receiver makes of them. AnalyticsManager
 * hands a post to its registered plugins: GAManager turns it into an event of AnalyticsClient,
 * which writes a record file, and ALManager turns it into an activity call that ActivityBridge
 * records. The recorded calls are not part of the fixture, so SetUp clears them after the
 * components have started. The remaining tests check the event strings by themselves and the posts
 * the game makes on its own.
 */
#include <gtest/gtest.h>

#include "flow/GameFixture.h"
#include "platform/services/ActivityBridge.h"
#include "platform/services/AnalyticsClient.h"
#include "services/ALManager.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"
#include "services/GAManager.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using Platform::ActivityBridge::recordedCalls;
using Testing::TempDir;

// Writes each event as one line with the enum's number first, so that comparing strings checks
// type, arguments and order together. It is no component and does not take itself out of the
// manager, so a test that adds one must also remove it.
struct Counting : IAnalyticsPlugin {
    std::vector<std::string> seen;
    void PostProgressEvent(ProgressEventType type, const std::string& param) override {
        seen.push_back(std::to_string(static_cast<int>(type)) + " " + param);
    }
    void PostResourceEvent(ResourceEventType type, const std::string& sourceName, int amount,
                           const std::string& sourceOrUse, const std::string& desc, int balance) override {
        seen.push_back(std::to_string(static_cast<int>(type)) + " " + sourceName + " " +
                       std::to_string(amount) + " " + sourceOrUse + " " + desc + " " +
                       std::to_string(balance));
    }
};

// The manager, the SDK plugin and the app-log plugin on one kept object, the SDK writing its record
// into a temporary data folder.
class AnalyticsTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        Platform::Resources::setRoots({VELOMIR_SOURCE_ASSETS});
        // Added before the components, so that the client exists when the SDK plugin starts in the
        // frame below.
        client = &engine.addSubsystem<Platform::AnalyticsClient>(data.path());
        Platform::SceneObject& root = engine.createObject("Services");
        manager = &root.addComponent<AnalyticsManager>();
        ga = &root.addComponent<GAManager>();
        al = &root.addComponent<ALManager>();
        engine.frame();
        // Cleared last, so that neither an earlier test nor the start-up leaves calls in the
        // counts.
        Platform::ActivityBridge::clearRecordedCalls();
    }
    TempDir data;
    Platform::AnalyticsClient* client = nullptr;
    AnalyticsManager* manager = nullptr;
    GAManager* ga = nullptr;
    ALManager* al = nullptr;
};

TEST_F(AnalyticsTest, EveryPluginGetsEachEventOnceWithTheSameArguments) {
    EXPECT_EQ(&AnalyticsManager::Instance(), manager);
    EXPECT_EQ(manager->PluginCount(), 1u) << "the SDK plugin registers itself, the app-log plugin does not";
    Counting a, b;
    manager->AddPlugin(&a);
    manager->AddPlugin(&b);
    // Added a second time on purpose: a must still see each event once.
    manager->AddPlugin(&a);
    manager->PostProgressEvent(ProgressEventType::Complete, "step-4");
    manager->PostResourceEvent(ResourceEventType::Sink, "Crystal", 400, "LevelUnlock", "level-1", 120);
    // Complete is written as 2 and Sink as 1, the numbers of their enum values.
    const std::vector<std::string> expected = {"2 step-4", "1 Crystal 400 LevelUnlock level-1 120"};
    EXPECT_EQ(a.seen, expected);
    EXPECT_EQ(b.seen, expected);
    EXPECT_EQ(client->acceptedEvents().size(), 2u);
    // The app-log plugin sits on the same object but was not added, so no call may reach the
    // activity.
    EXPECT_TRUE(recordedCalls().empty());
    // Both plugins are locals that die before the manager does, so their addresses have to leave
    // it first.
    manager->RemovePlugin(&a);
    manager->RemovePlugin(&b);
}

TEST_F(AnalyticsTest, TheSdkPluginSendsTheItemIdWithTheBalanceAndNoEmptyReward) {
    manager->PostProgressEvent(ProgressEventType::Start, "Level-2");
    manager->PostProgressEvent(ProgressEventType::Fail, "Reborn-0");
    manager->PostResourceEvent(ResourceEventType::Source, "Crystal", 203, "LevelReward", "level-2", 1520);
    {
        // The capture covers just the two posts that must be dropped, so the count of 2 cannot
        // include warnings from elsewhere.
        Platform::LogCapture log;
        manager->PostResourceEvent(ResourceEventType::Source, "Crystal", 0, "LevelReward", "level-2", 1520);
        // The number 7 matches no resource type; it is dropped with the same warning as the zero
        // amount before it.
        manager->PostResourceEvent(static_cast<ResourceEventType>(7), "Crystal", 5, "LevelReward", "level-2",
                                   1520);
        EXPECT_EQ(log.count(Platform::LogLevel::Warning, "resource event dropped"), 2);
    }
    auto record = Platform::AnalyticsClient::ReadRecord(data / "analytics.jsonl");
    // Five events were posted, two progress and three resource ones; the zero amount and the
    // unknown type never reach the file, which leaves three.
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0]["status"], "Start");
    EXPECT_EQ(record[0]["progression"], "Level-2");
    EXPECT_EQ(record[1]["status"], "Fail");
    EXPECT_EQ(record[2]["flow"], "Source");
    EXPECT_EQ(record[2]["itemType"], "LevelReward");
    // The description and the balance are joined into one id: level-2 and 1520 give
    // level-2_balance-1520.
    EXPECT_EQ(record[2]["itemId"], "level-2_balance-1520");
    EXPECT_EQ(record[2]["amount"], 203.0);
    // The manager records a resource event whether or not a plugin drops it, so this count is one
    // valid event plus the two dropped ones.
    EXPECT_EQ(manager->resourceEvents().size(), 3u) << "the manager's record keeps what was posted";
}

TEST_F(AnalyticsTest, TheAppLogPluginOnceRegisteredCallsTheActivityWithTwoStrings) {
    manager->AddPlugin(al);
    manager->PostProgressEvent(ProgressEventType::Start, "Level-0");
    manager->PostProgressEvent(ProgressEventType::Fail, "Reborn-1");
    manager->PostProgressEvent(ProgressEventType::Complete, "Success_Reborn-1_Completion-91_ScoreLevel-S");
    manager->PostResourceEvent(ResourceEventType::Sink, "Crystal", 400, "LevelUnlock", "level-1", 120);
    manager->PostResourceEvent(ResourceEventType::Source, "Crystal", 50, "CoinAdReward", "Coin", 170);
    auto calls = recordedCalls();
    ASSERT_EQ(calls.size(), 5u);
    using Pair = std::vector<std::string>;
    EXPECT_EQ(calls[0].arguments, (Pair{"LevelStart", "Level-0"}));
    EXPECT_EQ(calls[1].arguments, (Pair{"LevelFailed", "Reborn-1"}));
    EXPECT_EQ(calls[2].arguments, (Pair{"LevelComplete", "Success_Reborn-1_Completion-91_ScoreLevel-S"}));
    // A sink is named Spend_ plus the resource and labels its third part Usage; a source is named
    // Collect_ and labels it Source. All numbers travel inside the second string.
    EXPECT_EQ(calls[3].arguments,
              (Pair{"Spend_Crystal", "Amount-400_Usage-LevelUnlock_desc-level-1_balance-120"}));
    EXPECT_EQ(calls[4].arguments,
              (Pair{"Collect_Crystal", "Amount-50_Source-CoinAdReward_desc-Coin_balance-170"}));
    for (const auto& call : calls)
        EXPECT_EQ(call.method, "sendAppLogEvent");
}

TEST_F(AnalyticsTest, DestroyedPluginsLeaveTheSet) {
    // Registered by hand, unlike the SDK plugin, to show that destruction removes a plugin however
    // it was added.
    manager->AddPlugin(al);
    engine.destroy(*ga);
    engine.destroy(*al);
    engine.frame();
    EXPECT_EQ(manager->PluginCount(), 0u);
    manager->PostProgressEvent(ProgressEventType::Start, "Level-1");
    // The client is still running, so an empty list means that no plugin was left to pass the
    // event on.
    EXPECT_TRUE(client->acceptedEvents().empty());
}

// Completion is cut to a whole number and not rounded, so 99.99 gives 99 and only a full 100 reads
// as 100. An unlock of -1 leaves the last part out, while 4 appends _unlock-4.
TEST(AnalyticsEventsTest, TheOutcomeStringOfABilledResult) {
    struct Case {
        bool success;
        int revives;
        float completion;
        const char* grade;
        int unlock;
        const char* expected;
    };
    const Case cases[] = {
        {true, 0, 87.6f, "A", 4, "Success_Reborn-0_Completion-87_ScoreLevel-A_unlock-4"},
        {true, 1, 99.99f, "SSS", -1, "Success_Reborn-1_Completion-99_ScoreLevel-SSS"},
        {false, 0, 42.9f, "C", -1, "Fail_Reborn-0_Completion-42_ScoreLevel-C"},
        {false, 3, 0.0f, "C", -1, "Fail_Reborn-3_Completion-0_ScoreLevel-C"},
        {true, 2, 100.0f, "SS", 10, "Success_Reborn-2_Completion-100_ScoreLevel-SS_unlock-10"},
    };
    for (const Case& c : cases) {
        std::string outcome = AnalyticsEvents::Outcome(c.success, c.revives, c.completion, c.grade, c.unlock);
        EXPECT_EQ(outcome, c.expected);
        // The composed string must also pass the client's own check for event strings, so a new
        // separator or part has to satisfy both.
        EXPECT_TRUE(Platform::AnalyticsClient::ValidEventString(outcome)) << outcome;
    }
    // Capitals matter: a level start reads Level-12, whereas the description in a resource event
    // reads level-3.
    EXPECT_EQ(AnalyticsEvents::LevelStart(12), "Level-12");
    EXPECT_EQ(AnalyticsEvents::Reborn(2), "Reborn-2");
    EXPECT_EQ(AnalyticsEvents::Step(5), "step-5");
    EXPECT_EQ(AnalyticsEvents::LevelDesc(3), "level-3");
    EXPECT_EQ(AnalyticsEvents::MountDesc(1), "mount-1");
}

// The game's own posters: a level start and the tutorial's start reach the local record.
class GameAnalyticsTest : public Testing::GameTest {};

TEST_F(GameAnalyticsTest, LevelAndTutorialStartsReachTheRecord) {
    TempDir folder;
    // Added before boot(), so the client is in place before anything in the game can post.
    engine.addSubsystem<Platform::AnalyticsClient>(folder.path());
    GameManager& gm = boot();
    gm.ChangeScene(2, 0, 2);
    engine.runFrames(5);
    gm.EnterNoviceGuide();
    engine.runFrames(5);
    auto record = Platform::AnalyticsClient::ReadRecord(folder / "analytics.jsonl");
    // Exactly two records, so neither change of scene posts anything beyond its own start.
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0]["status"], "Start");
    EXPECT_EQ(record[0]["progression"], "Level-2");
    EXPECT_EQ(record[1]["progression"], "Guide");
}

} // namespace
} // namespace Corvane::Velomir
