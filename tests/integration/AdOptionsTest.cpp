#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

#include "platform/services/AnalyticsClient.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

int runVelomir(const std::string& arguments, std::string* output = nullptr) {
    std::string command = std::string(VELOMIR_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        if (output)
            *output += buffer.data();
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AdOptions, PlayAndSimulateTakeTheServiceBehavioursAndKeepTheirRecord) {
    Testing::TempDir data;
    std::string output;
    ASSERT_EQ(
        runVelomir("simulate --level 0 --ads none --no-ads --data-dir " + data.path().string(), &output), 0)
        << output;
    auto record = Platform::AnalyticsClient::ReadRecord(data / "analytics.jsonl");
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record[0]["progression"], "Level-0");

    for (const char* bad : {"--headless --seconds 1 --ads sometimes", "simulate --level 0 --ads"})
        EXPECT_NE(runVelomir(bad), 0) << bad;
    for (const char* mode : {"fill", "none", "close-early", "error", "slow"})
        EXPECT_EQ(runVelomir(std::string("--headless --seconds 0.1 --ads ") + mode + " --data-dir " +
                             data.path().string()),
                  0)
            << mode;
}

} // namespace
} // namespace Corvane::Velomir
