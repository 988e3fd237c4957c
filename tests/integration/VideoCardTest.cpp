// The rewarded video's card speaks the player's language and shows what the game pays, not the
// slot's own reward that the SDK reports.
#include <gtest/gtest.h>

#include "platform/core/Resources.h"
#include "platform/services/Localization.h"
#include "platform/services/VideoOverlay.h"

namespace Corvane::Velomir::Platform {
namespace {

TEST(VideoCard, TheCardSpeaksThePlayersLanguageAndShowsWhatTheGamePays) {
    Resources::setRoots({VELOMIR_SOURCE_ASSETS});
    using CardTexts = VideoOverlay::CardTexts;
    struct Case {
        const char* language;
        std::optional<int> crystals;
        bool closeable;
        CardTexts expected;
    };
    const Case cases[] = {
        {"en-US", 50, false, {"Reward video", "50 crystals", "Watch to the end for your reward"}},
        {"en-US", 100, true, {"Reward video", "100 crystals", "Reward received"}},
        {"en-US", std::nullopt, false, {"Reward video", "Your reward", "Watch to the end for your reward"}},
        {"zh", 50, false, {"奖励视频", "水晶 × 50", "看完视频即可获得奖励"}},
        {"zh", std::nullopt, true, {"奖励视频", "奖励", "奖励已到账"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.crystals.value_or(-1));
        ASSERT_TRUE(Localization::setLanguage(c.language));
        VideoView video;
        video.rewardName = "水晶"; // the slot's reward, as the SDK is told it
        video.rewardAmount = 1;
        video.paidCrystals = c.crystals;
        video.closeable = c.closeable;
        const CardTexts texts = VideoOverlay::Texts(video);
        EXPECT_EQ(texts.title, c.expected.title);
        EXPECT_EQ(texts.reward, c.expected.reward);
        EXPECT_EQ(texts.note, c.expected.note);
    }
    Localization::setLanguage("en-US");
}

} // namespace
} // namespace Corvane::Velomir::Platform
