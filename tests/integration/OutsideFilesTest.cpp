// What the executable does with files that are not what they seem: inputs that never end or never
// open (a FIFO, /dev/zero), outputs that cannot be written (a device, a full disk), and the local
// analytics record when it cannot be opened.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "integration/VelomirProcess.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

// `velomir <arguments>` through the shell with `setup` before it (limits, traps), ended by `timeout`
// after a generous deadline: a run that hangs fails its test with status 124 instead of stopping
// the suite.
Testing::VelomirRun RunWithin(const std::string& arguments, const std::string& setup = "") {
    const std::string command =
        "sh -c '" + setup + " exec timeout -k 10 60 " + VELOMIR_BINARY + " " + arguments + "' 2>&1";
    return Testing::runShell(command);
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every input of the chart tools is refused when it is not a regular file: before the bounded
// reader a FIFO blocked the open forever and /dev/zero filled the memory.
TEST(OutsideFiles, ToolInputsThatAreNotRegularFilesAreRefusedAtOnce) {
    TempDir dir;
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string chart = (fs::path(VELOMIR_SOURCE_ASSETS) / "charts/song0.sm").string();
    const std::string records = (fs::path(VELOMIR_SOURCE_ASSETS) / "songs/song0.json").string();
    struct Case {
        std::string arguments;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"chart " + fifo.string(), "is a FIFO, not a regular file"},
        {"chart " + chart + " --records " + fifo.string(), "is a FIFO, not a regular file"},
        {"author combine " + fifo.string() + " " + records + " out --data-dir " + dir.path().string(),
         "is a FIFO, not a regular file"},
        {"author combine /dev/zero " + records + " out --data-dir " + dir.path().string(),
         "is a device, not a regular file"},
        {"author combine " + chart + " " + dir.path().string() + " out --data-dir " + dir.path().string(),
         "is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Testing::VelomirRun run = RunWithin(c.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.why), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(dir / "out.xml"));
}

// A path that exists and is not a regular file is refused before the run: writing a temporary file
// and renaming it would replace the device, and writing to it lost the picture without a word.
TEST(OutsideFiles, OutputsToADeviceOrAFolderAreRefusedBeforeTheRun) {
    TempDir dir;
    const bool listBefore = fs::exists("/dev/full.json");
    struct Case {
        std::string arguments;
        const char* why;
    };
    const std::string run = "--headless --seconds 0.5 --data-dir " + dir.path().string();
    const std::vector<Case> cases = {
        {run + " --screenshot /dev/full", "--screenshot: \"/dev/full\" is a device, not a regular file"},
        {run + " --record-audio /dev/full", "--record-audio: \"/dev/full\" is a device, not a regular file"},
        {"simulate --level 0 --plot /dev/full --data-dir " + dir.path().string(),
         "--plot: \"/dev/full\" is a device, not a regular file"},
        {run + " --screenshot " + dir.path().string(), "is a folder, not a regular file"},
        {run + " --screenshot-every 0.1 /dev/full",
         "--screenshot-every: \"/dev/full\" exists and is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Testing::VelomirRun result = RunWithin(c.arguments);
        EXPECT_NE(result.status, 0) << result.output;
        EXPECT_NE(result.output.find(c.why), std::string::npos) << result.output;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(fs::exists("/dev/full.json"), listBefore) << "the clip list went beside a device";
}

// On a full disk (a file-size limit of 32 KB fills it for the run, the save file included) every
// output fails the run with a message, and leaves neither a truncated file nor a part of one.
TEST(OutsideFiles, OutputsOnAFullDiskFailTheRunAndLeaveNoTruncatedFile) {
    struct Case {
        std::string arguments; // the output goes into OUT
        const char* message;
        std::vector<std::string> left; // what the output folder holds afterwards
    };
    const std::vector<Case> cases = {
        {"--screenshot OUT/shot.png", "the screenshot OUT/shot.png could not be written", {}},
        {"--screenshot-every 0.2 OUT/frames", "could not be written", {"frames"}},
        {"--record-audio OUT/mix.wav", "the recording OUT/mix.wav could not be written", {}},
    };
    for (const Case& c : cases) {
        TempDir data, out;
        std::string arguments =
            "--headless --seconds 2 --data-dir " + data.path().string() + " " + c.arguments;
        arguments.replace(arguments.find("OUT"), 3, out.path().string());
        SCOPED_TRACE(arguments);
        Testing::VelomirRun run = RunWithin(arguments, "trap \"\" XFSZ; ulimit -f 64;");
        EXPECT_EQ(run.status, 1) << run.output;
        std::string message = c.message;
        if (auto at = message.find("OUT"); at != std::string::npos)
            message.replace(at, 3, out.path().string());
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
        EXPECT_EQ(Names(out.path()), c.left);
        if (fs::is_directory(out / "frames")) {
            for (const auto& frame : fs::directory_iterator(out / "frames"))
                EXPECT_EQ(frame.path().filename().string().rfind("frame_", 0), 0u) << frame.path();
        }
    }
}

// The analytics record is only the local copy of what was posted: with its name taken by a folder
// the run still reports its events, the crystals it credited among them.
TEST(OutsideFiles, SimulateReportsItsEventsWhenTheRecordCannotBeOpened) {
    TempDir data;
    fs::create_directories(data / "analytics.jsonl");
    nlohmann::json result =
        Testing::simulateVelomir("--level 0 --autoplay --data-dir " + data.path().string());
    ASSERT_TRUE(result.is_object());
    ASSERT_GT(result["crystals"].get<int>(), 0);
    bool credited = false;
    for (const auto& event : result["events"])
        credited = credited || event.value("itemType", "") == "LevelReward";
    EXPECT_TRUE(credited) << result["events"].dump();
}

} // namespace
} // namespace Corvane::Velomir
