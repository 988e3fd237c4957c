#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

#include "integration/VelomirProcess.h"
#include "platform/core/PreferenceStore.h"
#include "replay/FlightJournal.h"
#include "replay/JournalFolder.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using RunResult = Testing::VelomirRun;
using Testing::runVelomir;

// Cuts each clock time and the space after it: "[12:34:56.789] ready" becomes "ready".
std::string withoutTimestamps(const std::string& log) {
    return std::regex_replace(log, std::regex(R"(\[\d\d:\d\d:\d\d\.\d+\] )"), "");
}

// Both runs share one data folder, so whatever the first leaves there must not change the log of
// the second. Two seconds make the 120 frames looked for.
TEST(HeadlessRun, ExitsCleanlyAndRepeatsWithTheSameSeed) {
    Testing::TempDir data;
    std::string args = "--headless --seconds 2 --seed 7 --data-dir " + data.path().string();
    RunResult first = runVelomir(args);
    RunResult second = runVelomir(args);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(first.output.find("after 120 frames"), std::string::npos) << first.output;
    EXPECT_EQ(withoutTimestamps(first.output), withoutTimestamps(second.output));
}

TEST(HeadlessRun, RejectsBadOptions) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    for (Case c :
         {Case{"--seconds -3 --headless", "must be a finite number of seconds"},
          Case{"--seconds nan --headless", "not \"nan\""}, Case{"--seconds inf --headless", "not \"inf\""},
          Case{"--seed -1 --headless --seconds 1", "from 0 to 18446744073709551615, not \"-1\""},
          Case{"--seed 18446744073709551616 --headless --seconds 1", "not \"18446744073709551616\""},
          Case{"simulate --level 0 --seed 0x10", "not \"0x10\""}, Case{"--no-such-option", ""},
          // One rule for every option: no empty value, decimal numbers only, the message naming the
          // option and what it accepts.
          Case{"--level 0x1 --headless", "--level: must be a whole number from 0 to 9, not \"0x1\""},
          Case{"simulate --level 1e0", "--level: must be a whole number from 0 to 9, not \"1e0\""},
          Case{"--audio-offset 1.5 --headless --seconds 1",
               "--audio-offset: must be a whole number of milliseconds from -300 to 300, not \"1.5\""},
          Case{"simulate --level 0 --practice 100 --from nan",
               "--from: must be a finite number of seconds, 0 or more, not \"nan\""},
          Case{"simulate --level 0 --practice 0x64", "--practice: must be a whole number of percent"},
          Case{"simulate --level 0 --miss-between 0x1:2", "--miss-between: must be A:B"},
          Case{"--screenshot-every inf /tmp --headless", "--screenshot-every: must be a finite number"},
          Case{"book-pages /tmp --width 0x40", "--width: must be a whole number of pixels from 16 to 2048"},
          Case{"author preview --song 0 --start nan", "--start: must be a number of seconds from 0 to 3600"},
          Case{"--data-dir '' --headless --seconds 1", "--data-dir: must not be empty"},
          Case{"simulate --level 0 --practice ''", "--practice: must be"},
          Case{"--screenshot '' --headless --seconds 1", "--screenshot: must not be empty"},
          Case{"simulate --level 0 --plot ''", "--plot: must not be empty"},
          Case{"chart ''", "FILE: must not be empty"}}) {
        RunResult run = runVelomir(c.arguments);
        EXPECT_NE(run.status, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
    }
    Testing::TempDir data;
    EXPECT_EQ(
        runVelomir("--headless --seconds 0.5 --seed 18446744073709551615 --data-dir " + data.path().string())
            .status,
        0);
}

// A level that cannot be flown (its chart rejected, its music not decodable) is refused with a
// message and a failing status; the run ends at once instead of waiting headless for a flight
// that never comes. The faults come from a content folder laid over the game's own.
TEST(HeadlessRun, ALevelThatCannotStartEndsTheRunWithAnError) {
    struct Fault {
        const char* file;
        std::string text;
        const char* why;
    };
    const std::vector<Fault> faults = {
        // A hold whose tail lies a measure of 7.6e39 years later.
        {"charts/song0.sm", "#OFFSET:0;\r\n#BPMS:0=1e-45;\r\n#NOTES:\r\n2000\r\n,\r\n3000\r\n;\r\n",
         "Song 0 has no notes; the level is not started"},
        {"songs/song0.wav", "RIFF and then nothing a decoder could use",
         "Song 0: its music (songs/song0) is missing or cannot be decoded; the level is not started"},
    };
    for (const Fault& fault : faults) {
        Testing::TempDir content, data;
        std::filesystem::create_directories((content.path() / fault.file).parent_path());
        std::ofstream(content.path() / fault.file, std::ios::binary) << fault.text;
        for (std::string mode : {"--headless --level 0", "simulate --level 0"}) {
            SCOPED_TRACE(mode + " with " + fault.file);
            RunResult run = runVelomir(mode + " --content " + content.path().string() + " --data-dir " +
                                       data.path().string());
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find(fault.why), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("velomir: level 0 cannot be started"), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("Velomir stopped after"), std::string::npos)
                << "it flew on without the level:\n"
                << run.output;
        }
    }
}

// The level's end is what stops this run; no number of seconds is given.
TEST(HeadlessRun, AHeadlessLevelWithoutATimeLimitEndsWithItsResult) {
    Testing::TempDir data;
    RunResult run = runVelomir("--headless --level 0 --autoplay --data-dir " + data.path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Result of level 0: completed"), std::string::npos) << run.output;
}

// Headless and untimed, nobody is there to quit: neither the demo scene nor the whole game without a
// player waits for ever.
TEST(HeadlessRun, AHeadlessRunWithoutATimeLimitOrAPlayerEnds) {
    const struct {
        const char* options;
        const char* ending;
    } cases[] = {
        {"--headless --demo", "Velomir stopped after 300 frames"},
        {"--headless", "Velomir stopped after 3600 frames"},
    };
    for (const auto& c : cases) {
        Testing::TempDir data;
        RunResult run = runVelomir(std::string(c.options) + " --data-dir " + data.path().string());
        EXPECT_EQ(run.status, 0) << c.options << "\n" << run.output;
        EXPECT_NE(run.output.find(c.ending), std::string::npos) << c.options << "\n" << run.output;
    }
}

// --control steers the run it is given to, as --language and --audio-offset do, and leaves the mode
// saved on the settings panel as it was. The flight's journal tells how it was steered.
TEST(HeadlessRun, TheControlOptionSteersOneRunAndLeavesTheSavedModeAlone) {
    struct Case {
        std::optional<int> saved; // the mode on the panel before the run; nothing: never chosen
        const char* control;
        int flown; // the mode the flight was steered in
    };
    for (Case c : {Case{std::nullopt, "stick", 1}, Case{1, "gyro", 0}}) {
        SCOPED_TRACE(c.control);
        Testing::TempDir data;
        if (c.saved)
            Platform::PreferenceStore::open(data / "prefs.db")->setInt("control_mode", *c.saved);
        Testing::simulateVelomir("--level 0 --autoplay --control " + std::string(c.control) + " --data-dir " +
                                 data.path().string());
        std::optional<std::filesystem::path> flight = Replay::LastFlight(data.path());
        ASSERT_TRUE(flight);
        std::string error;
        std::optional<Replay::FlightJournal> journal = Replay::ReadJournal(*flight, error);
        ASSERT_TRUE(journal) << error;
        EXPECT_EQ(journal->settings.controlMode, c.flown);
        auto store = Platform::PreferenceStore::open(data / "prefs.db");
        EXPECT_EQ(store->hasKey("control_mode"), c.saved.has_value());
        EXPECT_EQ(store->getInt("control_mode", 0), c.saved.value_or(0));
    }
}

} // namespace
} // namespace Corvane::Velomir
