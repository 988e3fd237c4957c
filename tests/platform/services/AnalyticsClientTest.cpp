/*
 * Exercises the analytics client from its settings to the record on disk, which holds one JSON
 * object per line. Events are checked against format rules and the declared currencies and item
 * types; accepted ones appear in acceptedEvents and, where the file is usable, as lines that
 * ReadRecord parses back. A client has to be initialised before it takes events, and initialising
 * also repairs a record whose last line was cut short. The tests that write a record do so in a
 * temporary folder, and several watch the log, where a dropped event leaves a warning.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Resources.h"
#include "platform/services/AnalyticsClient.h"
#include "support/AcknowledgingChild.h"
#include "support/EngineTest.h"
#include "support/SaveWriteCount.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::AcknowledgingChild;
using Testing::TempDir;

// Passed to initialize by the tests that need known rules. An event naming a currency or item type
// missing from these lists is dropped, so a test that uses a new name has to add it here.
const char* kSettings = R"({"eventFile": "analytics.jsonl", "resourceCurrencies": ["Crystal"],
  "resourceItemTypes": ["LevelReward", "BillingAdReward", "LevelUnlock", "MountUnlock", "MountAdReward", "CoinAdReward"]})";

TEST(AnalyticsClientTest, TheShippedSettingsDeclareTheGamesCurrencyAndItemTypes) {
    // initialize gets no settings in this test, so the roots must point at the source assets
    // first; the client then works from the shipped settings, not from kSettings.
    Resources::setRoots({VELOMIR_SOURCE_ASSETS});
    LogCapture log;
    AnalyticsClient client;
    ASSERT_TRUE(client.initialize());
    for (const char* itemType :
         {"LevelReward", "BillingAdReward", "LevelUnlock", "MountUnlock", "MountAdReward", "CoinAdReward"})
        client.addResourceEvent(ResourceFlowType::Source, "Crystal", 5.0f, itemType, "level-0_balance-5");
    EXPECT_EQ(client.acceptedEvents().size(), 6u);
    EXPECT_TRUE(log.lines().empty());
}

// Each event either reaches the record or is dropped with exactly one warning.
TEST(AnalyticsClientTest, ValidatesEveryEventAsTheBackEndWould) {
    struct Case {
        const char* label;
        bool resource;
        // Cast to ResourceFlowType or ProgressionStatus depending on resource; 0 serves as a value
        // that neither accepts.
        int flowOrStatus;
        const char* currency;
        float amount;
        const char* itemType;
        std::string text; // progression, or item id
        bool accepted;
    };
    // The longest text accepted. The item id case appends ten characters to it, 74 in all, and is
    // dropped.
    const std::string longest(64, 'a');
    const Case cases[] = {
        {"start", false, 1, "", 0, "", "Level-0", true},
        {"complete", false, 2, "", 0, "", "Success_Reborn-0_Completion-87_ScoreLevel-A_unlock-4", true},
        {"fail", false, 3, "", 0, "", "Reborn-2", true},
        {"64 characters", false, 1, "", 0, "", longest, true},
        {"65 characters", false, 1, "", 0, "", longest + "a", false},
        {"empty", false, 1, "", 0, "", "", false},
        {"a character outside the set", false, 1, "", 0, "", "Level#1", false},
        {"not ASCII", false, 1, "", 0, "", "水晶", false},
        {"undefined status", false, 0, "", 0, "", "Level-0", false},
        {"source", true, 1, "Crystal", 50, "CoinAdReward", "Coin_balance-50", true},
        {"sink", true, 2, "Crystal", 400, "LevelUnlock", "level-1_balance-120", true},
        {"undefined flow", true, 0, "Crystal", 50, "CoinAdReward", "Coin_balance-50", false},
        {"undeclared currency", true, 1, "Gold", 50, "CoinAdReward", "Coin_balance-50", false},
        {"undeclared item type", true, 1, "Crystal", 50, "Lottery", "Coin_balance-50", false},
        {"zero amount", true, 1, "Crystal", 0, "LevelReward", "level-0_balance-0", false},
        {"negative amount", true, 2, "Crystal", -5, "LevelUnlock", "level-0_balance-0", false},
        {"item id too long", true, 1, "Crystal", 5, "LevelReward", longest + "_balance-5", false},
    };
    TempDir dir;
    AnalyticsClient client(dir.path());
    ASSERT_TRUE(client.initialize(kSettings));
    std::size_t accepted = 0;
    for (const Case& c : cases) {
        LogCapture log;
        if (c.resource)
            client.addResourceEvent(static_cast<ResourceFlowType>(c.flowOrStatus), c.currency, c.amount,
                                    c.itemType, c.text);
        else
            client.addProgressionEvent(static_cast<ProgressionStatus>(c.flowOrStatus), c.text);
        // A running total, so a dropped event has to leave the client's list at its former length.
        // The table accepts 6 of its 17 cases.
        accepted += c.accepted;
        EXPECT_EQ(client.acceptedEvents().size(), accepted) << c.label;
        EXPECT_EQ(log.count(LogLevel::Warning, "Analytics: "), c.accepted ? 0 : 1) << c.label;
    }
    // The client is still open here, so lines must reach the file as events are added, not when
    // the client is destroyed.
    auto record = AnalyticsClient::ReadRecord(client.recordFile());
    ASSERT_EQ(record.size(), accepted);
    EXPECT_EQ(record[0]["type"], "progression");
    EXPECT_EQ(record[0]["status"], "Start");
    EXPECT_EQ(record[0]["progression"], "Level-0");
    // The sink is the last accepted case in the table, since those after it are all dropped.
    // Adding an accepted case below it would change what back() returns.
    const auto& sink = record.back();
    EXPECT_EQ(sink["type"], "resource");
    EXPECT_EQ(sink["flow"], "Sink");
    EXPECT_EQ(sink["currency"], "Crystal");
    EXPECT_EQ(sink["itemType"], "LevelUnlock");
    EXPECT_EQ(sink["itemId"], "level-1_balance-120");
    EXPECT_EQ(sink["amount"], 400.0);
    EXPECT_TRUE(sink["time"].is_string());
}

TEST(AnalyticsClientTest, WithoutUsableSettingsNothingIsRecorded) {
    // Three ways to be unusable: text that is not JSON, a currency list that is a plain string,
    // and an event file whose path leads out of the folder.
    for (const char* settings :
         {"not json", R"({"resourceCurrencies": "Crystal", "resourceItemTypes": []})",
          R"({"resourceCurrencies": ["Crystal"], "resourceItemTypes": [], "eventFile": "../x"})"}) {
        TempDir dir;
        LogCapture log;
        AnalyticsClient client(dir.path());
        EXPECT_FALSE(client.initialize(settings)) << settings;
        EXPECT_TRUE(log.contains(LogLevel::Error, "Analytics: the settings")) << settings;
        client.addProgressionEvent(ProgressionStatus::Start, "Level-0");
        EXPECT_TRUE(client.acceptedEvents().empty());
        EXPECT_TRUE(log.contains(LogLevel::Warning, "not initialised"));
        EXPECT_FALSE(std::filesystem::exists(dir / "analytics.jsonl"));
    }
}

// The record is the local copy only: without it the events are still taken and reported, with one
// error saying the copy is lost. Here the record's name is taken by a folder.
TEST(AnalyticsClientTest, ARecordThatCannotBeOpenedLosesTheCopyNotTheEvents) {
    TempDir dir;
    std::filesystem::create_directories(dir / "analytics.jsonl");
    LogCapture log;
    AnalyticsClient client(dir.path());
    ASSERT_TRUE(client.initialize(kSettings));
    EXPECT_TRUE(log.contains(LogLevel::Error, "kept in memory only"));
    client.addProgressionEvent(ProgressionStatus::Start, "Level-0");
    client.addResourceEvent(ResourceFlowType::Source, "Crystal", 12.0f, "LevelReward", "level-0_balance-12");
    ASSERT_EQ(client.acceptedEvents().size(), 2u);
    EXPECT_EQ(client.acceptedEvents()[0]["progression"], "Level-0");
    EXPECT_EQ(client.acceptedEvents()[1]["itemType"], "LevelReward");
}

// The browser's host copies the data folder out when told a line is in the record: each line that
// reached the file is noted, an event dropped or kept in memory only is not.
TEST(AnalyticsClientTest, ALineIsNotedOnceItIsInTheRecord) {
    struct Case {
        const char* name;
        bool recordUsable;
        int notices;
    };
    for (const Case& c :
         {Case{"a usable record", true, 2}, Case{"a folder where the record goes", false, 0}}) {
        TempDir dir;
        if (!c.recordUsable)
            std::filesystem::create_directories(dir / "analytics.jsonl");
        LogCapture log;
        AnalyticsClient client(dir.path());
        ASSERT_TRUE(client.initialize(kSettings));
        // Created after initialize, so that only the three events below matter. The middle one
        // names an undeclared currency and is dropped, which leaves two notices when the record is
        // usable.
        Testing::SaveWriteCount noted;
        client.addProgressionEvent(ProgressionStatus::Start, "Level-0");
        client.addResourceEvent(ResourceFlowType::Source, "Gold", 12.0f, "LevelReward", "level-0");
        client.addResourceEvent(ResourceFlowType::Source, "Crystal", 12.0f, "LevelReward", "level-0");
        EXPECT_EQ(noted.notices(), c.notices) << c.name;
    }
}

TEST(AnalyticsClientTest, ANewRunAppendsAndCutsALineAnInterruptedRunLeftUnfinished) {
    TempDir dir;
    {
        AnalyticsClient client(dir.path());
        ASSERT_TRUE(client.initialize(kSettings));
        client.addProgressionEvent(ProgressionStatus::Start, "Level-0");
    }
    {
        // Appends an event cut off in mid-value with no newline, as a run stopped during a write
        // could leave it. The first client is already destroyed, so nothing else has the file
        // open.
        std::ofstream torn(dir / "analytics.jsonl", std::ios::app | std::ios::binary);
        torn << R"({"type":"progression","status":"Fa)";
    }
    int skipped = 0;
    // Reading only skips and counts the torn line. It stays in the file until the next initialize
    // cuts it, which is why skipped is 0 later on.
    EXPECT_EQ(AnalyticsClient::ReadRecord(dir / "analytics.jsonl", &skipped).size(), 1u);
    EXPECT_EQ(skipped, 1);

    LogCapture log;
    AnalyticsClient client(dir.path());
    ASSERT_TRUE(client.initialize(kSettings));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "ended in an unfinished line"));
    client.addProgressionEvent(ProgressionStatus::Complete, "step-3");
    auto record = AnalyticsClient::ReadRecord(dir / "analytics.jsonl", &skipped);
    EXPECT_EQ(skipped, 0);
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0]["progression"], "Level-0");
    EXPECT_EQ(record[1]["progression"], "step-3");
}

// A writer process is killed again and again, each time at a random moment after it acknowledged
// its first event; what it left is read back as the next run would find it, every acknowledged event
// in it.
TEST(AnalyticsClientTest, AWriterKilledAtAnyMomentLeavesNoHalfLine) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "fork() under ThreadSanitizer";
#endif
    TempDir dir;
    std::mt19937 random(20240501);
    // Whole lines left by the rounds so far. The folder outlives the rounds, so the record keeps
    // growing and each round is measured from this baseline.
    std::size_t lines = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        AcknowledgingChild writer([&](const AcknowledgingChild::Acknowledge& acknowledge) {
            AnalyticsClient client(dir.path());
            // The one way the child returns by itself; past this point it loops until it is
            // killed.
            if (!client.initialize(kSettings))
                return 2;
            for (int i = 0;; ++i) {
                // The amount cycles from 1 to 97 (i = 96 gives 97, i = 97 gives 1) and so never
                // reaches zero, which would be dropped. The counter in the item id makes each
                // event of a round distinct.
                client.addResourceEvent(ResourceFlowType::Source, "Crystal", static_cast<float>(1 + i % 97),
                                        "LevelReward",
                                        "level-" + std::to_string(i % 10) + "_balance-" + std::to_string(i));
                // Called only after the add has returned, so every acknowledged event is one that
                // must survive the kill.
                acknowledge(i);
            }
        });
        ASSERT_TRUE(writer.started());
        ASSERT_TRUE(writer.waitForAcknowledgements(1)) << "the writer wrote nothing";
        // Where among the writes the kill lands is up to chance: after a random number of them, while
        // the writer is already on the next; nothing below depends on how far it got.
        ASSERT_TRUE(writer.waitForAcknowledgements(std::uniform_int_distribution<int>(1, 400)(random)));
        const int status = writer.kill();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        // Every finished line is a whole event, whatever the kill interrupted, and none it
        // acknowledged is missing.
        auto record = AnalyticsClient::ReadRecord(dir / "analytics.jsonl");
        for (const auto& event : record)
            ASSERT_TRUE(event.contains("itemId") && event.contains("time") && event["amount"].is_number());
        // At least, not exactly: the kill may land after a line is written and before it is
        // acknowledged. With 120 earlier lines and 50 acknowledged, 170 and 171 both pass.
        ASSERT_GE(record.size(), lines + static_cast<std::size_t>(writer.acknowledged()));

        // The next run starts from whole lines only and loses none of them.
        {
            // Opening and closing a client without adding events isolates the repair, so only the
            // repair can change the counts below.
            AnalyticsClient next(dir.path());
            ASSERT_TRUE(next.initialize(kSettings));
        }
        auto text = ReadFile(dir / "analytics.jsonl", FileKind::Text).value_or("");
        ASSERT_TRUE(text.empty() || text.back() == '\n');
        // Starts at -1 so that a 0 afterwards must have been written by ReadRecord.
        int skipped = -1;
        auto repaired = AnalyticsClient::ReadRecord(dir / "analytics.jsonl", &skipped);
        EXPECT_EQ(skipped, 0);
        EXPECT_EQ(repaired.size(), record.size());
        lines = repaired.size();
    }
}

} // namespace
} // namespace Corvane::Velomir::Platform
