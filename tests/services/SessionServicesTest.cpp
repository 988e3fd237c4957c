/*
 * Boots a complete GameSession for each set of options and reads back from the running services
 * what became of them. Each round has its own session and data folder, so nothing carries over
 * from the first to the second.
 */
#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/RewardVideoService.h"
#include "services/AdManager.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

// The run's options reach the services: --ads picks the video service's behaviour, --no-ads sets
// the facade's ad-free mode, and the analytics record lives in the data folder.
TEST(SessionServicesTest, TheCommandLineChoosesHowTheServicesBehave) {
    struct Case {
        const char* ads;
        bool noAds;
        Platform::AdFill fill;
    };
    // The two rounds differ in both options, so a value that was ignored and left at a default
    // fails in one of them.
    for (const Case& c : {Case{"close-early", true, Platform::AdFill::CloseEarly},
                          Case{"fill", false, Platform::AdFill::Fill}}) {
        Testing::TempDir data;
        App::SessionOptions options;
        options.presentation = App::Presentation::None;
        options.dataDir = data.path().string();
        options.ads = c.ads;
        options.noAds = c.noAds;
        App::GameSession game(options);
        game.Boot();
        Platform::Engine& engine = game.engine();
        EXPECT_EQ(AdManager::Instance().noAdMode, c.noAds);
        // The plugin has to be registered by the time Boot() returns, with no further frame.
        EXPECT_NE(AdManager::Instance().m_adPlugin, nullptr);
        auto* service = engine.subsystem<Platform::RewardVideoService>();
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->options().fill, c.fill);
        EXPECT_TRUE(service->options().stepped) << "headless runs repeat exactly";
        ASSERT_TRUE(game.StartLevel(1));
        game.Frame();
        auto record = Platform::AnalyticsClient::ReadRecord(data / "analytics.jsonl");
        // The folder was new, so the single event is this round's level start.
        ASSERT_EQ(record.size(), 1u);
        EXPECT_EQ(record[0]["progression"], "Level-1");
    }
}

} // namespace
} // namespace Corvane::Velomir
