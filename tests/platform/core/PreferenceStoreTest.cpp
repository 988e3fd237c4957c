/*
 * Tests the preference store in ordinary use and through sudden ends: values kept across opens,
 * batches, a writer process killed at random moments, a corrupted file and a location that cannot
 * be written. Most tests write through one store, let its scope end so that the file is closed,
 * and open the path again to see what really arrived. Where the store's memory could hide the
 * state of the file, PreferenceFile::inspectFile reads the file directly. Opening also makes the
 * backup, so the corruption test needs a second open before it does its damage.
 */
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/wait.h>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/PreferenceFile.h"
#include "platform/core/PreferenceStore.h"
#include "support/AcknowledgingChild.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::AcknowledgingChild;
using Testing::TempDir;

// Takes in only the names directly in this folder. Copies set aside begin with the store's own
// name, so the longer prefix "prefs.db.damaged-" is needed to leave out the store itself and its
// backup.
int filesStartingWith(const std::filesystem::path& dir, const std::string& prefix) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        n += entry.path().filename().string().starts_with(prefix);
    return n;
}

TEST(PreferenceStore, ValuesSurviveReopeningAndWrongTypesFallBackToDefaults) {
    TempDir dir;
    {
        auto store = PreferenceStore::open(dir / "prefs.db");
        EXPECT_TRUE(store->persistent());
        EXPECT_EQ(store->getInt("coins", 5), 5);
        store->setInt("coins", 9999);
        store->setString("language", "zh");
        store->setInt("select_level", 3);
        // Saved twice on purpose: after reopening, the later value must be the one found.
        store->setInt("select_level", 4);
    }
    auto store = PreferenceStore::open(dir / "prefs.db");
    EXPECT_EQ(store->getInt("coins"), 9999);
    EXPECT_EQ(store->getString("language"), "zh");
    EXPECT_EQ(store->getInt("select_level"), 4);
    EXPECT_TRUE(store->problem().empty());

    LogCapture log;
    // A value of the wrong type is answered with the caller's default and a warning. It is neither
    // converted nor removed, as the last check shows.
    EXPECT_EQ(store->getInt("language", -1), -1);
    EXPECT_EQ(store->getString("coins", "none"), "none");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "'language' holds a string, not an integer"));
    EXPECT_EQ(store->getInt("coins"), 9999) << "a wrong-type read loses nothing";
}

// A purchase lowers the balance and marks an item owned: the file sees both or neither.
TEST(PreferenceStore, ABatchReachesTheFileWholeWhenItEnds) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    auto store = PreferenceStore::open(file);
    store->setInt("coins", 500);
    // Looks up an integer in the file while the store is still open, so it sees what is committed
    // and not what the store holds in memory. A key that is absent gives -1; a key holding a
    // string would make std::get throw.
    auto stored = [&](const std::string& key) {
        PreferenceReading reading = PreferenceFile::inspectFile(file);
        EXPECT_EQ(reading.verdict, PreferenceReading::Verdict::Good);
        auto it = reading.values.find(key);
        return it == reading.values.end() ? -1 : std::get<int>(it->second);
    };
    {
        PreferenceStore::Batch purchase(*store);
        store->setInt("coins", 100);
        {
            // The end of this inner batch must write nothing. If it did, the file would show
            // flight2 as owned while the price was not yet taken off.
            PreferenceStore::Batch inner(*store);
            store->setInt("flight2", 1);
        }
        EXPECT_EQ(store->getInt("coins"), 100) << "the values in play change at once";
        EXPECT_EQ(stored("coins"), 500);
        EXPECT_EQ(stored("flight2"), -1) << "an inner batch waits for the outer one";
    }
    EXPECT_EQ(stored("coins"), 100);
    EXPECT_EQ(stored("flight2"), 1);
    EXPECT_EQ(store->pendingWrites(), 0u);
}

TEST(PreferenceStore, KilledWriterLeavesEveryAcknowledgedValue) {
    // A writer killed at random moments: while opening and backing up, between writes, inside a
    // commit. After every kill the store must open sound and hold every value it acknowledged.
    TempDir dir;
    auto file = dir / "prefs.db";
    // The fixed seed gives the same delays in each run, though the point where a kill lands still
    // depends on the machine's timing.
    std::mt19937 random(20261225);
    // Grows over all rounds, so a value acknowledged early is checked again after every later
    // kill.
    std::map<std::string, int> acknowledged;
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        AcknowledgingChild writer([&](const AcknowledgingChild::Acknowledge& acknowledge) -> int {
            auto store = PreferenceStore::open(file);
            // The loop has no end; only the kill stops the writer.
            for (int i = 0;; ++i) {
                // Round and index make each key unique, such as r3_0, so no later save can cover
                // up a lost one. The "text" key is the opposite case, one row rewritten each time.
                store->setInt("r" + std::to_string(round) + "_" + std::to_string(i), i);
                store->setString("text", std::to_string(round) + ":" + std::to_string(i));
                // Comes after both saves have returned. Acknowledging earlier would promise values
                // that a kill could still take away.
                acknowledge(i);
            }
        });
        ASSERT_TRUE(writer.started());
        // Odd rounds first let the writer get going, so that the kill lands among the writes
        // however slowly the process starts (sanitizer builds); even ones may hit the open.
        if (round % 2 == 1) {
            ASSERT_TRUE(writer.waitForAcknowledgements(1)) << "round " << round << ": nothing written";
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 25000)(random)));
        // The writer must have died by a signal. One that exited by itself would mean that the
        // kill interrupted nothing.
        ASSERT_TRUE(WIFSIGNALED(writer.kill())) << "round " << round;
        // The last index is included, since it was acknowledged too. A save made after it may or
        // may not be in the file, and the test makes no demand on it.
        for (int i = 0; i <= writer.last(); ++i)
            acknowledged["r" + std::to_string(round) + "_" + std::to_string(i)] = i;

        LogCapture log;
        auto store = PreferenceStore::open(file);
        ASSERT_TRUE(store->persistent()) << "round " << round;
        ASSERT_TRUE(store->problem().empty()) << "round " << round << ": " << store->problem();
        // A killed writer is not damage: the store must open without restoring a backup or
        // resetting anything.
        ASSERT_EQ(store->notice(), PreferenceStore::Notice::None) << "round " << round;
        for (const auto& [key, v] : acknowledged)
            ASSERT_EQ(store->getInt(key, -1), v) << key << " after round " << round;
        ASSERT_EQ(PreferenceFile::inspectFile(file).verdict, PreferenceReading::Verdict::Good);
    }
    EXPECT_GT(acknowledged.size(), 0u);
}

TEST(PreferenceStore, CorruptFileRestoresTheBackupOrStartsWithDefaultsAndKeepsTheFile) {
    TempDir dir;
    auto file = dir / "prefs.db";
    {
        auto store = PreferenceStore::open(file);
        store->setInt("coins", 120);
    }
    {
        // Opening makes the backup that a later damage can be mended from.
        auto store = PreferenceStore::open(file);
        ASSERT_TRUE(std::filesystem::exists(file.string() + ".bak"));
    }
    // The companions are removed along with the rewrite, or SQLite could bring back pages from the
    // old log and soften the damage.
    auto damage = [&] {
        std::filesystem::remove(file.string() + "-wal");
        std::filesystem::remove(file.string() + "-shm");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "this is not a database, it is garbage written over the save file";
    };

    damage();
    {
        LogCapture log;
        auto store = PreferenceStore::open(file);
        EXPECT_EQ(store->getInt("coins"), 120) << "restored from the backup";
        EXPECT_TRUE(store->persistent());
        EXPECT_TRUE(log.contains(LogLevel::Error, "restored from the backup"));
    }
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.damaged-"), 1) << "the damaged file is kept aside";

    // Without this the second round would be restored like the first. Removing the backup forces
    // the way to default settings.
    std::filesystem::remove(file.string() + ".bak");
    damage();
    LogCapture log;
    {
        auto store = PreferenceStore::open(file);
        EXPECT_EQ(store->getInt("coins", 0), 0);
        EXPECT_FALSE(store->problem().empty());
        EXPECT_EQ(store->notice(), PreferenceStore::Notice::Reset);
        EXPECT_TRUE(log.contains(LogLevel::Error, "starts with default settings"));
        EXPECT_EQ(filesStartingWith(dir.path(), "prefs.db.damaged-"), 2)
            << "no set-aside file is overwritten";
        // A store that was reset must take saves again at once; the open after this scope checks
        // that the 3 reached the file.
        store->setInt("coins", 3);
        EXPECT_EQ(store->getInt("coins"), 3);
    }
    EXPECT_EQ(PreferenceStore::open(file)->getInt("coins"), 3) << "progress made after the reset is kept";
}

TEST(PreferenceStore, UnreadableLocationStillRunsInMemory) {
    LogCapture log;
    // Linux does not let folders be created under /proc, even by root, so this path fails whoever
    // runs the test.
    auto store = PreferenceStore::open("/proc/velomir-cannot-exist/prefs.db");
    EXPECT_FALSE(store->persistent());
    store->setInt("a", 1);
    EXPECT_EQ(store->getInt("a"), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "could not be used"));
}

} // namespace
} // namespace Corvane::Velomir::Platform
