// Two runs of the real executable on one save folder: the second is turned away, or waits for the
// first when told to, and a killed game does not lock the folder; a replay needs no folder. A result
// that could not be saved says so in simulate's JSON and its status.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "app/App.h"
#include "integration/VelomirProcess.h"
#include "platform/core/PreferenceFile.h"
#include "replay/JournalFolder.h"
#include "support/EngineTest.h"
#include "support/WaitFor.h"

extern char** environ;

namespace Corvane::Velomir {
namespace {

namespace fs = std::filesystem;
using Testing::runVelomir;
using Testing::simulateVelomir;
using Testing::TempDir;

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a background run wrote to its log (standard error).
std::string Log(const fs::path& output) {
    return Read(output.string() + ".log");
}

// velomir running beside the test, its standard output in a file (the log in another beside it);
// killed if still running at the end.
class Background {
public:
    Background(const std::string& arguments, const fs::path& output) : m_output(output) {
        const std::string command = "exec " + std::string(VELOMIR_BINARY) + " " + arguments + " >" +
                                    output.string() + " 2>" + output.string() + ".log";
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        if (posix_spawn(&m_pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
    }
    ~Background() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    bool started() const { return m_pid > 0; }
    void Kill() { ::kill(m_pid, SIGKILL); }
    // The exit status; -1 when it did not exit by itself.
    int Wait() {
        int raw = 0;
        if (m_pid <= 0 || waitpid(m_pid, &raw, 0) != m_pid)
            return -1;
        m_pid = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string Output() const { return Read(m_output); }

private:
    pid_t m_pid = -1;
    fs::path m_output;
};

// A run holds the folder from before it opens the save file: once the file is there, it is held.
::testing::AssertionResult Holds(const fs::path& folder) {
    if (Testing::waitFor([&] { return fs::exists(folder / "prefs.db"); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no run opened " << folder;
}

// The result's one line among the log's.
nlohmann::json ResultLine(const std::string& output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("{"))
            return nlohmann::json::parse(line, nullptr, false);
    return nlohmann::json();
}

int StoredInt(const fs::path& folder, const std::string& key) {
    auto reading = Platform::PreferenceFile::inspectFile(folder / "prefs.db");
    auto it = reading.values.find(key);
    return it == reading.values.end() ? 0 : std::get<int>(it->second);
}

TEST(SaveFolder, ASecondRunOnAFolderInUseIsTurnedAwayAndAKilledGameLetsGoOfIt) {
    TempDir dir;
    // A journal made beforehand in a folder of its own, to replay beside the game.
    const fs::path other = dir / "other";
    simulateVelomir("--level 0 --autoplay --data-dir " + other.string());
    std::optional<fs::path> journal = Replay::LastFlight(other);
    ASSERT_TRUE(journal);

    const fs::path folder = dir / "save";
    Background game("--headless --seconds 100000 --data-dir " + folder.string(), dir / "game.out");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(Holds(folder));

    const std::string busy = "Velomir is already running with the save folder " + folder.string();
    const std::string chart = (fs::path(VELOMIR_SOURCE_ASSETS) / "charts/song0.sm").string();
    const std::string records = (fs::path(VELOMIR_SOURCE_ASSETS) / "songs/song0.json").string();
    for (const std::string& second :
         {"simulate --level 0 --autoplay --data-dir " + folder.string(),
          "--headless --level 0 --autoplay --data-dir " + folder.string(),
          "simulate --level 0 --autoplay --wait-for-save 0.5 --data-dir " + folder.string(),
          "author combine " + chart + " " + records + " combined --data-dir " + folder.string(),
          "--data-dir " + folder.string() + " author scene Shop --headless --seconds 1"}) {
        SCOPED_TRACE(second);
        Testing::VelomirRun run = runVelomir(second);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(busy), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(folder / "combined.xml")) << "a run turned away writes nothing";
    Testing::VelomirRun replay = runVelomir("replay " + journal->string() + " --headless");
    EXPECT_EQ(replay.status, 0) << "a replay opens no save folder\n" << replay.output;

    // A game that dies holds nothing: the next run goes ahead.
    game.Kill();
    EXPECT_EQ(game.Wait(), -1);
    nlohmann::json next = simulateVelomir("--level 0 --autoplay --data-dir " + folder.string());
    EXPECT_TRUE(next.value("saved", false)) << next.dump();
}

TEST(SaveFolder, RunsToldToWaitForTheFolderGoOnOnceItIsFreeAndAddUpTheirResults) {
    TempDir dir;
    const fs::path folder = dir / "save";
    const std::string waiting =
        "simulate --level 0 --autoplay --wait-for-save 600 --data-dir " + folder.string();
    {
        Background game("--headless --seconds 100000 --data-dir " + folder.string(), dir / "game.out");
        ASSERT_TRUE(Holds(folder));
        Background waiter(waiting, dir / "waiter.json");
        ASSERT_TRUE(Testing::waitFor([&] {
            return Log(dir / "waiter.json").find("waiting up to") != std::string::npos;
        })) << Log(dir / "waiter.json");
        game.Kill();
        ASSERT_EQ(waiter.Wait(), 0) << Log(dir / "waiter.json");
        nlohmann::json result = nlohmann::json::parse(waiter.Output(), nullptr, false);
        ASSERT_TRUE(result.is_object()) << waiter.Output();
        EXPECT_TRUE(result["saved"].get<bool>());
        EXPECT_EQ(result["balance"], result["crystals"]);
    }
    const int first = StoredInt(folder, "coins");
    ASSERT_GT(first, 0);

    // Two at once, as a script would start them: each flies on the other's result.
    Background one(waiting, dir / "one.json");
    Background two(waiting, dir / "two.json");
    ASSERT_EQ(one.Wait(), 0) << Log(dir / "one.json");
    ASSERT_EQ(two.Wait(), 0) << Log(dir / "two.json");
    nlohmann::json a = nlohmann::json::parse(one.Output(), nullptr, false);
    nlohmann::json b = nlohmann::json::parse(two.Output(), nullptr, false);
    ASSERT_TRUE(a.is_object() && b.is_object()) << one.Output() << two.Output();
    const int crystals = a["crystals"].get<int>();
    EXPECT_EQ(std::min(a["balance"].get<int>(), b["balance"].get<int>()), 2 * first);
    EXPECT_EQ(std::max(a["balance"].get<int>(), b["balance"].get<int>()), 3 * first);
    EXPECT_EQ(crystals, first) << "the same flight every time";
    EXPECT_EQ(StoredInt(folder, "coins"), 3 * first);
}

TEST(SaveFolder, AResultThatCouldNotBeSavedSaysSoAndFails) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
    };
    const Case cases[] = {
        {"a folder where the save file should be, and no backup",
         [](const fs::path& folder) { fs::create_directories(folder / "prefs.db"); }},
        {"the save file of a newer game",
         [](const fs::path& folder) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open((folder / "prefs.db").c_str(), &db), SQLITE_OK);
             sqlite3_exec(db,
                          "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                          "int_value INTEGER, text_value TEXT); PRAGMA user_version=99;",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir / "save";
        fs::create_directories(folder);
        c.spoil(folder);
        Testing::VelomirRun run = runVelomir("simulate --level 0 --autoplay --data-dir " + folder.string());
        EXPECT_EQ(run.status, App::kResultNotSaved) << run.output;
        EXPECT_NE(run.output.find("could not be saved to " + (folder / "prefs.db").string()),
                  std::string::npos)
            << run.output;
        nlohmann::json json = ResultLine(run.output);
        ASSERT_TRUE(json.is_object()) << run.output;
        EXPECT_FALSE(json["saved"].get<bool>());
        EXPECT_GT(json["crystals"].get<int>(), 0);
        EXPECT_EQ(json["balance"], json["crystals"]) << "the balance the result came to, though unsaved";
    }
}

} // namespace
} // namespace Corvane::Velomir
