/*
 * Runs the executable with its ads options, good and bad, and reads back the analytics record that
 * a simulated level leaves in the data folder.
 */
#include <gtest/gtest.h>
#include <string>

#include "integration/VelomirProcess.h"
#include "platform/services/AnalyticsClient.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using Testing::runVelomir;

TEST(AdOptions, PlayAndSimulateTakeTheServiceBehavioursAndKeepTheirRecord) {
    Testing::TempDir data;
    auto run = runVelomir("simulate --level 0 --ads none --no-ads --data-dir " + data.path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    auto record = Platform::AnalyticsClient::ReadRecord(data / "analytics.jsonl");
    // Stops the test on an empty record, because the next line reads its first entry.
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record[0]["progression"], "Level-0");

    // The first names a mode outside the five below; the second gives no mode at all.
    for (const char* bad : {"--headless --seconds 1 --ads sometimes", "simulate --level 0 --ads"})
        EXPECT_NE(runVelomir(bad).status, 0) << bad;
    for (const char* mode : {"fill", "none", "close-early", "error", "slow"})
        EXPECT_EQ(runVelomir(std::string("--headless --seconds 0.1 --ads ") + mode + " --data-dir " +
                             data.path().string())
                      .status,
                  0)
            << mode;
}

} // namespace
} // namespace Corvane::Velomir
