/*
 * Plays rewarded videos through a facade and its plugin in an engine stepped frame by frame, and
 * compares the order in which a caller's callbacks arrive. A request goes from AdManager to
 * OpenadManager, which shows the video of one of its two entries; the answers come back in later
 * frames and are written as names into a journal. Each test calls build() first, because the other
 * helpers dereference the service, facade and plugin it creates. The options given to build()
 * decide whether loads succeed, how long they take and how a shown video ends.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

#include "platform/services/RewardVideoService.h"
#include "services/AdManager.h"
#include "services/OpenadManager.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir {
namespace {

using Journal = std::vector<std::string>;
using Platform::AdFill;
using Platform::RewardVideoOptions;
using Platform::RewardVideoService;

// The facade and its plugin on one kept object, over the real service with its stepped clock.
class AdTest : public Testing::EngineTest {
protected:
    // The options reach the service only here, so a test sets its fill or cache time before
    // calling. The service is added ahead of the components, so that it is there when the plugin
    // starts in the closing frame.
    void build(RewardVideoOptions options = {}) {
        service = &engine.addSubsystem<RewardVideoService>(engine, options);
        Platform::SceneObject& root = engine.createObject("Services");
        engine.keepAcrossLoads(root);
        ads = &root.addComponent<AdManager>();
        plugin = &root.addComponent<OpenadManager>();
        engine.frame(); // the plugin starts and registers
    }
    bool framesUntil(const std::function<bool()>& condition, double seconds) {
        // The condition is tested before each frame, so one that already holds costs no frame; 3.0
        // seconds allow at most 180 frames. Conditions that call RewardedLoaded() are not passive,
        // since that call also starts loads for idle entries.
        for (int i = 0; i < static_cast<int>(seconds * 60.0) && !condition(); ++i)
            engine.frame();
        // Tested once more, so that a condition met by the very last frame still counts.
        return condition();
    }
    bool cached(int i) const { return plugin->m_rewardAds[static_cast<std::size_t>(i)].videoCached; }
    // The request's four callbacks, each writing its name.
    void show() {
        ads->ShowRewardedAd([this] { journal.push_back("opening"); }, [this] { journal.push_back("closed"); },
                            [this] { journal.push_back("failed"); }, [this] { journal.push_back("reward"); });
    }
    // Which entry holds the video on screen.
    int shownEntry() const {
        auto video = service->currentVideo();
        // An empty video stops the loop before its id is read. The result is -1 both when nothing
        // is on screen and when the video on screen belongs to neither entry.
        for (int i = 0; video && i < 2; ++i)
            if (auto& ad = plugin->m_rewardAds[static_cast<std::size_t>(i)].rewardAd;
                ad && ad->id() == video->adId)
                return i;
        return -1;
    }

    RewardVideoService* service = nullptr;
    AdManager* ads = nullptr;
    OpenadManager* plugin = nullptr;
    Journal journal;
};

TEST_F(AdTest, TwoVideosPreloadAndRewardedLoadedWaitsForTheFirstToCache) {
    build();
    EXPECT_EQ(AdManager::instance, ads);
    EXPECT_EQ(ads->m_adPlugin, plugin);
    ASSERT_EQ(plugin->m_rewardAds.size(), 2u);
    EXPECT_EQ(plugin->m_adSlot.rewardName, "水晶");
    EXPECT_EQ(plugin->m_adSlot.rewardAmount, 1);
    EXPECT_EQ(plugin->m_adSlot.orientation, Platform::AdOrientation::Horizontal);
    EXPECT_EQ(plugin->m_adSlot.codeId.size(), 9u);
    for (const auto& entry : plugin->m_rewardAds)
        EXPECT_TRUE(entry.isLoading);
    EXPECT_FALSE(ads->RewardedLoaded());
    engine.runFrames(30);
    EXPECT_FALSE(ads->RewardedLoaded()) << "loaded is not yet cached";
    ASSERT_TRUE(framesUntil([&] { return ads->RewardedLoaded(); }, 3.0));
    // One cached entry is enough for RewardedLoaded(), so the other gets up to 60 further frames.
    ASSERT_TRUE(framesUntil([&] { return cached(0) && cached(1); }, 1.0));
    EXPECT_FALSE(ads->ShowInterstitialAd([] {}, [] {}));
    ads->ShowBannerAd();
}

struct BehaviourCase {
    AdFill fill;
    // Compared as a whole, so order, repeats and missing callbacks all count.
    Journal expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BehaviourCase; without it a failing case would be printed as raw bytes.
void PrintTo(const BehaviourCase& c, std::ostream* out) {
    *out << Platform::AdFillName(c.fill);
}

// WithParamInterface adds GetParam() to a fixture that already descends from a test class, which
// keeps build() and the journal usable here.
class AdBehaviourTest : public AdTest, public ::testing::WithParamInterface<BehaviourCase> {};

// As the callers see each behaviour of the service: exactly one of closed or failed ends the
// request, the reward comes before the close, and every callback runs in a later frame than the
// request, on the main thread.
TEST_P(AdBehaviourTest, AShownVideoEndsInExactlyOneOfClosedOrFailed) {
    RewardVideoOptions options;
    options.fill = GetParam().fill;
    build(options);
    // The limit of 540 frames is shared by all four fills, and Slow needs the room.
    ASSERT_TRUE(framesUntil([&] { return ads->RewardedLoaded(); }, 9.0));
    std::int64_t askedIn = engine.time().frameCount;
    // Stays -1 if the opening callback never runs, and then the comparison with askedIn below
    // fails as well.
    std::int64_t firstAnswer = -1;
    auto main = std::this_thread::get_id();
    bool offMain = false;
    ads->ShowRewardedAd(
        [&] {
            journal.push_back("opening");
            firstAnswer = engine.time().frameCount;
            // Or-ing keeps a wrong thread on record even if a later call came from the right one.
            // Only the opening callback looks at its thread.
            offMain |= std::this_thread::get_id() != main;
        },
        [&] { journal.push_back("closed"); }, [&] { journal.push_back("failed"); },
        [&] { journal.push_back("reward"); });
    EXPECT_TRUE(journal.empty());
    // A fixed 360 frames instead of a wait for the last callback, so that a surplus one, such as
    // failed after closed, would still land in the journal.
    engine.runFrames(60 * 6);
    EXPECT_EQ(journal, GetParam().expected);
    EXPECT_GT(firstAnswer, askedIn);
    EXPECT_FALSE(offMain);
    EXPECT_FALSE(service->showing());
}

// CloseEarly ends in closed with no reward before it, and Error still opens before it fails, so a
// caller cannot take opening as a sign that the video will play through.
INSTANTIATE_TEST_SUITE_P(Behaviours, AdBehaviourTest,
                         ::testing::Values(BehaviourCase{AdFill::Fill, {"opening", "reward", "closed"}},
                                           BehaviourCase{AdFill::Slow, {"opening", "reward", "closed"}},
                                           BehaviourCase{AdFill::CloseEarly, {"opening", "closed"}},
                                           BehaviourCase{AdFill::Error, {"opening", "failed"}}));

// Follows both entries through four videos' worth of states: an entry gives up its played video
// only while the other has one cached, so there is something to offer throughout.
TEST_F(AdTest, ThePlayedVideoMakesRoomOnlyOnceTheOtherIsCached) {
    RewardVideoOptions options;
    options.cacheSeconds = 8.0; // a long download, so that a reload is still going after a video
    build(options);
    ASSERT_TRUE(framesUntil([&] { return cached(0) && cached(1); }, 10.0));

    // Both cached: entry 0 plays, and reloads at its close since entry 1 is ready.
    show();
    engine.frame();
    EXPECT_EQ(shownEntry(), 0);
    ASSERT_TRUE(framesUntil([&] { return !service->showing(); }, 5.0));
    // One more frame for the close to be handled before the entries are read.
    engine.frame();
    EXPECT_FALSE(cached(0));
    EXPECT_TRUE(plugin->m_rewardAds[0].isLoading);
    EXPECT_TRUE(ads->RewardedLoaded());

    // Entry 1 plays; entry 0 still loads, so entry 1 stays the video on offer, and plays again.
    for (int round = 0; round < 2; ++round) {
        show();
        engine.frame();
        EXPECT_EQ(shownEntry(), 1) << round;
        ASSERT_TRUE(framesUntil([&] { return !service->showing(); }, 5.0));
        engine.frame();
        EXPECT_TRUE(plugin->m_rewardAds[1].alreadyPlayed);
        // Played and still cached at the same time: dropping this video now would leave nothing to
        // offer, as entry 0 is still downloading.
        EXPECT_TRUE(cached(1));
        EXPECT_FALSE(cached(0));
        EXPECT_TRUE(ads->RewardedLoaded());
    }
    // One close from entry 0 and two from entry 1.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed"), 3);

    // Entry 0 caches: the played entry 1 is reset and loads anew.
    ASSERT_TRUE(framesUntil([&] { return cached(0); }, 10.0));
    // The wait above ends on the first frame that sees entry 0 cached, so entry 1 has to be reset
    // by that same frame.
    EXPECT_FALSE(cached(1));
    EXPECT_FALSE(plugin->m_rewardAds[1].alreadyPlayed);
    EXPECT_TRUE(plugin->m_rewardAds[1].isLoading);
}

TEST_F(AdTest, VideoAfterVideoTheServiceKeepsOnlyWhatTheEntriesHold) {
    build();
    for (int video = 0; video < 8; ++video) {
        ASSERT_TRUE(framesUntil([&] { return ads->RewardedLoaded(); }, 3.0)) << video;
        show();
        // A completed video adds three names, opening, reward and closed, so the third one (video
        // = 2) is over when the journal holds 9.
        ASSERT_TRUE(
            framesUntil([&] { return journal.size() == static_cast<std::size_t>(3 * (video + 1)); }, 6.0))
            << video;
    }
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "reward"), 8);
    // The bound stays the same however many videos have played, which shows that replaced ads are
    // released.
    EXPECT_LE(service->adCount(), 3u) << "the two entries, and at most one load being replaced";
}

TEST_F(AdTest, ARequestWithNothingReadyFailsInTheNextFrameForEveryCaller) {
    RewardVideoOptions options;
    options.fill = AdFill::None;
    build(options);
    Journal second;
    show();
    // This caller leaves out closed and reward, and it asks before the first request was answered:
    // the two requests must be kept side by side, not one replacing the other.
    ads->ShowRewardedAd([&] { second.push_back("opening"); }, nullptr, [&] { second.push_back("failed"); },
                        nullptr);
    ads->ShowRewardedAd(nullptr, nullptr, nullptr, nullptr); // nobody listening: nothing to answer
    EXPECT_TRUE(journal.empty()) << "not within the frame of the request";
    engine.frame();
    EXPECT_EQ(journal, Journal{"failed"});
    EXPECT_EQ(second, Journal{"failed"});
    // Two more seconds show that a failed request is answered once and then forgotten.
    engine.runFrames(120);
    EXPECT_EQ(journal, Journal{"failed"});

    // Without a plugin the facade answers the same way.
    ads->InitAddPlugin(nullptr);
    EXPECT_FALSE(ads->RewardedLoaded());
    EXPECT_FALSE(ads->ShowInterstitialAd(nullptr, nullptr));
    // The journal still holds the earlier failure, which would make the comparison below see two.
    journal.clear();
    show();
    engine.frame();
    EXPECT_EQ(journal, Journal{"failed"});
}

// Unlike the facade, the plugin gives no answer at all when nothing is cached, not even failed.
// The failure that callers rely on therefore comes from AdManager, and code that calls the plugin
// directly would wait for ever.
TEST_F(AdTest, ThePluginItselfDropsARequestWithNothingCached) {
    RewardVideoOptions options;
    options.fill = AdFill::None;
    build(options);
    plugin->ShowRewardedAd([&] { journal.push_back("opening"); }, [&] { journal.push_back("closed"); },
                           [&] { journal.push_back("failed"); }, [&] { journal.push_back("reward"); });
    engine.runFrames(120);
    EXPECT_TRUE(journal.empty());
}

TEST_F(AdTest, FailedLoadsAreRetriedWhenACallerAsks) {
    RewardVideoOptions options;
    options.fill = AdFill::None;
    build(options);
    engine.runFrames(120);
    for (const auto& entry : plugin->m_rewardAds)
        EXPECT_FALSE(entry.isLoading) << "a load error resets the entry and does not retry by itself";
    // The answer is false, but asking is what starts both loads again.
    EXPECT_FALSE(ads->RewardedLoaded());
    for (const auto& entry : plugin->m_rewardAds)
        EXPECT_TRUE(entry.isLoading);
}

TEST_F(AdTest, TheRewardDoesNotDependOnTheVerifiedFlag) {
    build();
    int rewards = 0;
    // Nothing is cached this soon after build(), so no video plays, yet the callbacks are kept,
    // and the reports below reach them.
    plugin->ShowRewardedAd(nullptr, nullptr, nullptr, [&] { ++rewards; });
    plugin->OnRewardVerify(false, 0, "");
    plugin->OnRewardVerify(true, 1, "水晶");
    EXPECT_EQ(rewards, 2);
    // A later request replaces the callbacks, empty ones included.
    plugin->ShowRewardedAd(nullptr, nullptr, nullptr, nullptr);
    plugin->OnRewardVerify(true, 1, "水晶");
    EXPECT_EQ(rewards, 2);
}

TEST_F(AdTest, ClearingDropsBothVideosAndIgnoresReportsOfTheLoadsItAbandoned) {
    build();
    // Clearing another ad type must leave the rewarded loads running.
    ads->Clear(AdType::Banner, true);
    EXPECT_TRUE(plugin->m_rewardAds[0].isLoading);
    ads->Clear(AdType::Rewarded, false);
    for (const auto& entry : plugin->m_rewardAds)
        EXPECT_FALSE(entry.isLoading || entry.videoCached || entry.rewardAd);
    // The abandoned loads still finish in the service; their reports find entries that no longer
    // wait for them.
    engine.runFrames(180);
    for (const auto& entry : plugin->m_rewardAds)
        EXPECT_FALSE(entry.videoCached || entry.rewardAd);
    EXPECT_FALSE(ads->RewardedLoaded()); // and this starts new loads
    ASSERT_TRUE(framesUntil([&] { return cached(0) && cached(1); }, 3.0));
    show();
    ASSERT_TRUE(framesUntil([&] { return journal.size() == 3; }, 6.0));
    EXPECT_EQ(journal, (Journal{"opening", "reward", "closed"}));
}

TEST_F(AdTest, ASecondFacadeRemovesItselfAndADestroyedPluginLeavesTheFacade) {
    build();
    Platform::SceneObject& duplicate = engine.createObject("MoreServices");
    Platform::Ref<Platform::SceneObject> kept(&duplicate);
    duplicate.addComponent<AdManager>();
    // The second facade is gone after one frame together with its object, so the reference
    // duplicate must not be used from here on; the Ref tells without touching it.
    engine.frame();
    EXPECT_FALSE(kept);
    EXPECT_EQ(AdManager::instance, ads);

    Platform::Ref<OpenadManager> pluginRef(plugin);
    // Destroys the component alone, so the facade on the same object lives on. The fixture's raw
    // plugin pointer dangles after the next frame, hence the Ref.
    engine.destroy(*plugin);
    engine.frame();
    EXPECT_FALSE(pluginRef);
    EXPECT_EQ(ads->m_adPlugin, nullptr);
    EXPECT_FALSE(ads->RewardedLoaded());
}

} // namespace
} // namespace Corvane::Velomir
