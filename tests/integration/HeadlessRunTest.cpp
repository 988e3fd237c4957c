#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/wait.h>

#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

struct RunResult {
    int status = -1;
    std::string output;
};

// Runs the real executable and collects what it printed (both streams).
RunResult runVelomir(const std::string& arguments) {
    std::string command = std::string(VELOMIR_BINARY) + " " + arguments + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        result.output += buffer.data();
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string withoutTimestamps(const std::string& log) {
    return std::regex_replace(log, std::regex(R"(\[\d\d:\d\d:\d\d\.\d+\] )"), "");
}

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
    EXPECT_NE(runVelomir("--seconds -3 --headless").status, 0);
    EXPECT_NE(runVelomir("--no-such-option").status, 0);
}

} // namespace
} // namespace Corvane::Velomir
