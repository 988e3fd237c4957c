#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/PreferenceStore.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Platform {
namespace {

using Testing::TempDir;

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
        store->setInt("select_level", 4);
    }
    auto store = PreferenceStore::open(dir / "prefs.db");
    EXPECT_EQ(store->getInt("coins"), 9999);
    EXPECT_EQ(store->getString("language"), "zh");
    EXPECT_EQ(store->getInt("select_level"), 4);
    EXPECT_TRUE(store->problem().empty());

    LogCapture log;
    EXPECT_EQ(store->getInt("language", -1), -1);
    EXPECT_EQ(store->getString("coins", "none"), "none");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "'language' holds a string, not an integer"));
    EXPECT_EQ(store->getInt("coins"), 9999) << "a wrong-type read loses nothing";
}

TEST(PreferenceStore, KilledWriterLeavesEveryAcknowledgedValue) {
    TempDir dir;
    auto file = dir / "prefs.db";
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        auto store = PreferenceStore::open(file);
        for (int i = 0;; ++i) {
            store->setInt("key" + std::to_string(i), i);
            store->setString("text", std::to_string(i));
            // Report only after the write has returned.
            if (write(pipeFds[1], &i, sizeof i) != sizeof i)
                _exit(1);
        }
    }
    close(pipeFds[1]);
    int acknowledged = -1, value = 0;
    while (acknowledged < 200 && read(pipeFds[0], &value, sizeof value) == sizeof value)
        acknowledged = value;
    kill(child, SIGKILL);
    // Drain what the writer reported before it died.
    while (read(pipeFds[0], &value, sizeof value) == sizeof value)
        acknowledged = value;
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    LogCapture log;
    auto store = PreferenceStore::open(file);
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(store->problem().empty()) << store->problem();
    for (int i = 0; i <= acknowledged; ++i)
        ASSERT_EQ(store->getInt("key" + std::to_string(i), -1), i) << "key" << i;
    EXPECT_GE(std::stoi(store->getString("text", "-1")), acknowledged);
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

    std::filesystem::remove(file.string() + ".bak");
    damage();
    LogCapture log;
    auto store = PreferenceStore::open(file);
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(store->getInt("coins", 0), 0);
    EXPECT_FALSE(store->problem().empty());
    EXPECT_TRUE(log.contains(LogLevel::Error, "starts with default settings"));
    store->setInt("coins", 3);
    EXPECT_EQ(store->getInt("coins"), 3) << "the game goes on in memory";
}

TEST(PreferenceStore, UnreadableLocationStillRunsInMemory) {
    LogCapture log;
    auto store = PreferenceStore::open("/proc/velomir-cannot-exist/prefs.db");
    EXPECT_FALSE(store->persistent());
    store->setInt("a", 1);
    EXPECT_EQ(store->getInt("a"), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "could not be used"));
}

} // namespace
} // namespace Corvane::Velomir::Platform
