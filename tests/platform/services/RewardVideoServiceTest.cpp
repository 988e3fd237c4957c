/*
 * Takes reward videos through loading, caching, showing and closing, and checks what the listeners
 * hear. A test asks an AdNative loader for a video, time moves on through advanceTo or engine
 * frames, and dispatchReports then runs the waiting callbacks on the calling thread. Load and
 * Interaction write the callbacks into a Recorder's journal, so many checks compare a whole
 * sequence of entries. The last two tests bring in the wall clock and several threads, the final
 * one using ReportQueue alone.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

#include "platform/input/InputSystem.h"
#include "platform/services/ReportQueue.h"
#include "platform/services/RewardVideoService.h"
#include "support/EngineTest.h"
#include "support/WaitFor.h"

namespace Corvane::Velomir::Platform {
namespace {

using Journal = std::vector<std::string>;

// Writes every report into a journal, and notes any that arrives off the main thread.
struct Recorder {
    // Taken when the recorder is built, so a Recorder must be created on the thread that will
    // dispatch the reports.
    std::thread::id mainThread = std::this_thread::get_id();
    Journal journal;
    int offMainThread = 0;
    std::shared_ptr<RewardVideoAd> ad;
    void note(std::string text) {
        if (std::this_thread::get_id() != mainThread)
            ++offMainThread;
        journal.push_back(std::move(text));
    }
};

// Turns each callback of a show into one journal entry. It holds the recorder by reference, so the
// recorder has to outlive every report still to be dispatched.
class Interaction final : public RewardAdInteractionListener {
public:
    explicit Interaction(Recorder& r) : m_r(r) {}
    void OnAdShow() override { m_r.note("shown"); }
    void OnAdVideoBarClick() override { m_r.note("bar"); }
    void OnAdClose() override { m_r.note("closed"); }
    void OnVideoComplete() override { m_r.note("completed"); }
    void OnVideoError() override { m_r.note("video error"); }
    void OnRewardVerify(bool verified, int amount, const std::string& name) override {
        m_r.note("reward " + std::string(verified ? "verified " : "unverified ") + std::to_string(amount) +
                 " " + name);
    }

private:
    Recorder& m_r;
};

// Journals the loading stage and passes the loaded ad to the recorder, which must outlive it just
// as for Interaction.
class Load final : public RewardVideoLoadListener {
public:
    explicit Load(Recorder& r) : m_r(r) {}
    void OnError(int code, const std::string& message) override {
        m_r.note("load error " + std::to_string(code) + " " + message);
    }
    void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) override {
        m_r.note("loaded");
        // The listener is attached before the ad is moved into the recorder: after the move ad is
        // empty, and a test may show the video as soon as the recorder has it.
        ad->SetRewardAdInteractionListener(std::make_shared<Interaction>(m_r));
        m_r.ad = std::move(ad);
    }
    void OnRewardVideoCached() override { m_r.note("cached"); }

private:
    Recorder& m_r;
};

// Name and amount come back in the reward report, which is why the journals expect "reward
// verified 1 水晶".
AdSlot rewardSlot() {
    AdSlot slot;
    slot.codeId = "945000001";
    slot.rewardName = "水晶";
    slot.rewardAmount = 1;
    slot.orientation = AdOrientation::Horizontal;
    return slot;
}

// Runs the service inside an engine with input. A test calls addService before its first frame,
// because input and loader are null until then. The shared recorder fills only if the test passes
// it to a Load.
class RewardVideoServiceTest : public Testing::EngineTest {
protected:
    RewardVideoService& addService(RewardVideoOptions options) {
        auto subsystems = addStandardSubsystems(engine, {.rewardVideo = options, .input = true});
        auto& service = *subsystems.rewardVideo;
        input = subsystems.input;
        loader = service.createAdNative();
        return service;
    }
    // One frame, then the reports, as the ad plugin's per-frame tick runs them.
    void frame() {
        // Dispatching after the engine's frame lets reports that fell due in that frame run at
        // once, not a frame late.
        engine.frame();
        loader->dispatchReports();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
    bool framesUntil(const std::function<bool()>& condition, int maxFrames) {
        // The condition is tested before each frame and once more at the end, so no frame runs if
        // it already holds. The limit turns a report that never comes into a failed check instead
        // of a hang.
        for (int i = 0; i < maxFrames && !condition(); ++i)
            frame();
        return condition();
    }

    InputSystem* input = nullptr;
    std::shared_ptr<AdNative> loader;
    Recorder recorder;
};

TEST_F(RewardVideoServiceTest, EachBehaviourReportsOnTheMainThreadInTheOrderRaised) {
    struct Case {
        AdFill fill;
        Journal expected;
    };
    // Only a video watched to its end gives a reward. Closing early goes straight from shown to
    // closed, an error ends the journal without a close, and with no fill there is never an ad to
    // show.
    const Case cases[] = {
        {AdFill::Fill, {"loaded", "cached", "shown", "completed", "reward verified 1 水晶", "closed"}},
        {AdFill::Slow, {"loaded", "cached", "shown", "completed", "reward verified 1 水晶", "closed"}},
        {AdFill::CloseEarly, {"loaded", "cached", "shown", "closed"}},
        {AdFill::Error, {"loaded", "cached", "shown", "video error"}},
        {AdFill::None, {"load error 20001 no ad to show"}},
    };
    for (const Case& c : cases) {
        RewardVideoOptions options;
        options.fill = c.fill;
        // Built directly instead of being added to the engine as a subsystem, so the advanceTo
        // calls in step are what move its time.
        auto service = std::make_unique<RewardVideoService>(engine, options);
        auto localLoader = service->createAdNative();
        Recorder r;
        localLoader->LoadRewardVideoAd(rewardSlot(), std::make_shared<Load>(r));
        double now = 0.0;
        auto step = [&] {
            now += 1.0 / 60.0;
            service->advanceTo(now);
            localLoader->dispatchReports();
        };
        // Loading is over at cached or at a load error. Without the second test the AdFill::None
        // case would run through all 600 steps.
        auto settled = [&] {
            return std::count(r.journal.begin(), r.journal.end(), "cached") ||
                   (!r.journal.empty() && r.journal[0].starts_with("load error"));
        };
        for (int i = 0; i < 60 * 10 && !settled(); ++i)
            step();
        if (r.ad) {
            r.ad->ShowRewardVideoAd();
            for (int i = 0; i < 60 * 6; ++i)
                step();
        }
        EXPECT_EQ(r.journal, c.expected) << AdFillName(c.fill);
        EXPECT_EQ(r.offMainThread, 0);
    }
}

TEST_F(RewardVideoServiceTest, LoadsTakeTheirTimeAndSlowOnesSeveralSeconds) {
    for (AdFill fill : {AdFill::Fill, AdFill::Slow}) {
        RewardVideoOptions options;
        options.fill = fill;
        RewardVideoService service(engine, options);
        auto localLoader = service.createAdNative();
        Recorder r;
        localLoader->LoadRewardVideoAd(rewardSlot(), std::make_shared<Load>(r));
        service.advanceTo(0.0);
        localLoader->dispatchReports();
        EXPECT_TRUE(r.journal.empty()) << "nothing comes back at once";
        // Times are absolute, not increments. At 2 seconds an ordinary load has reported loaded
        // and cached while a slow one has reported nothing; by 8 seconds both are done.
        service.advanceTo(2.0);
        localLoader->dispatchReports();
        EXPECT_EQ(r.journal.size(), fill == AdFill::Fill ? 2u : 0u) << AdFillName(fill);
        service.advanceTo(8.0);
        localLoader->dispatchReports();
        EXPECT_EQ(r.journal, (Journal{"loaded", "cached"})) << AdFillName(fill);
    }
}

TEST_F(RewardVideoServiceTest, WhileAVideoShowsGameTimeHoldsAndTapsDoNotReachTheGame) {
    RewardVideoOptions options;
    RewardVideoService& service = addService(options);
    loader->LoadRewardVideoAd(rewardSlot(), std::make_shared<Load>(recorder));
    ASSERT_TRUE(framesUntil([&] { return recorder.journal.size() == 2; }, 120));

    input->injectTouchDown(1, {300.0f, 200.0f});
    frame();
    ASSERT_EQ(input->touchCount(), 1);
    recorder.ad->ShowRewardVideoAd();
    frame();
    EXPECT_TRUE(service.showing());
    double gameTime = engine.time().time;
    double unscaled = engine.time().unscaledTime;
    double real = engine.time().realtimeSinceStartup;
    EXPECT_EQ(input->touchCount() == 0 || input->touch(0).phase == TouchPhase::Canceled, true)
        << "the touch held when the video came up is cancelled";
    // Input arriving during the video: the old finger lifts, a new one lands and Escape goes down.
    // The game must see none of it, and one tap is set aside in suspendedTaps.
    input->injectTouchUp(1, {300.0f, 200.0f});
    input->injectTouchDown(2, {500.0f, 300.0f});
    input->injectKey(Key::Escape, true);
    frame();
    EXPECT_EQ(input->touchCount(), 0);
    EXPECT_FALSE(input->backPressed());
    ASSERT_EQ(input->suspendedTaps().size(), 1u);
    frames(60);
    // Compared exactly, since both game clocks must stop, not slow down, while real time gains
    // about a second over the 60 frames.
    EXPECT_EQ(engine.time().time, gameTime);
    EXPECT_EQ(engine.time().unscaledTime, unscaled);
    EXPECT_GT(engine.time().realtimeSinceStartup, real + 0.9);

    ASSERT_TRUE(framesUntil([&] { return !service.showing(); }, 60 * 6));
    EXPECT_EQ(recorder.journal.back(), "closed");
    frames(2);
    EXPECT_GT(engine.time().time, gameTime);
    input->injectTouchDown(3, {10.0f, 10.0f});
    frame();
    // Touch 2 was never lifted, so a count of 1 also shows that it did not come back as a held
    // finger.
    EXPECT_EQ(input->touchCount(), 1) << "taps reach the game again";
}

TEST_F(RewardVideoServiceTest, WithAnOverlayTheVideoWaitsForItsCloseButton) {
    RewardVideoOptions options;
    options.overlay = true;
    RewardVideoService& service = addService(options);
    loader->LoadRewardVideoAd(rewardSlot(), std::make_shared<Load>(recorder));
    ASSERT_TRUE(framesUntil([&] { return recorder.journal.size() == 2; }, 120));
    recorder.ad->ShowRewardVideoAd();
    frame();
    ASSERT_TRUE(service.currentVideo());
    EXPECT_FALSE(service.currentVideo()->closeable);
    // Asked too early, this has no effect and is not remembered either: the video is still open
    // 300 frames after it becomes closeable.
    service.requestClose();
    frames(10);
    EXPECT_TRUE(service.showing()) << "no close before the countdown ends";
    ASSERT_TRUE(
        framesUntil([&] { return service.currentVideo() && service.currentVideo()->closeable; }, 60 * 4));
    EXPECT_EQ(service.currentVideo()->rewardName, "水晶");
    frames(60 * 5);
    EXPECT_TRUE(service.showing()) << "it waits for the player";
    service.requestClose();
    frames(2);
    EXPECT_FALSE(service.showing());
    EXPECT_EQ(recorder.journal,
              (Journal{"loaded", "cached", "shown", "completed", "reward verified 1 水晶", "closed"}));
}

TEST_F(RewardVideoServiceTest, OneVideoAtATimeAndNoneBeforeItIsCached) {
    RewardVideoOptions options;
    RewardVideoService& service = addService(options);
    Recorder second;
    loader->LoadRewardVideoAd(rewardSlot(), std::make_shared<Load>(recorder));
    loader->LoadRewardVideoAd(rewardSlot(), std::make_shared<Load>(second));
    ASSERT_TRUE(framesUntil([&] { return recorder.ad && second.ad; }, 120));
    // Caching may finish in the same frame as loading, so the early show is tried only while the
    // second journal holds nothing but loaded.
    if (second.journal.size() == 1) {
        second.ad->ShowRewardVideoAd();
        frames(2);
        EXPECT_EQ(second.journal.back(), "video error") << "shown before it was cached";
    }
    ASSERT_TRUE(framesUntil([&] { return recorder.journal.size() == 2 && second.journal.size() >= 2; }, 120));
    recorder.ad->ShowRewardVideoAd();
    frame();
    second.ad->ShowRewardVideoAd();
    ASSERT_TRUE(framesUntil([&] { return !service.showing(); }, 60 * 6));
    EXPECT_EQ(std::count(second.journal.begin(), second.journal.end(), "shown"), 0);
}

// The service keeping wall-clock time, as in a window: reports come whenever they fall due (the
// thread raises them, or the frame where there is none), and still run on the main thread, each
// video's in its order. This is the case the ThreadSanitizer build runs for.
TEST(RewardVideoServiceRealTimeTest, ManyLoadsAndAShowAcrossThreads) {
    RewardVideoOptions options;
    options.stepped = false;
    options.loadSeconds = 0.002;
    options.cacheSeconds = 0.002;
    options.videoSeconds = 0.02;
    options.closeSeconds = 0.005;
    Engine engine;
    auto& service = engine.addSubsystem<RewardVideoService>(engine, options);
    auto loader = service.createAdNative();
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < 24; ++i) {
        // Held by pointer because the listeners keep references to the recorders, which must not
        // move when the vector grows.
        recorders.push_back(std::make_unique<Recorder>());
        loader->LoadRewardVideoAd(rewardSlot(), std::make_shared<Load>(*recorders.back()));
    }
    auto allCached = [&] {
        for (auto& r : recorders)
            if (r->journal.size() < 2)
                return false;
        return true;
    };
    // The wait runs its lambda repeatedly; this flag keeps the video from being shown more than
    // once.
    bool shown = false;
    EXPECT_TRUE(Testing::waitFor([&] {
        engine.frame();
        loader->dispatchReports();
        (void)service.currentVideo();
        if (allCached() && !shown) {
            recorders[3]->ad->ShowRewardVideoAd();
            shown = true;
        }
        return shown && recorders[3]->journal.size() == 6;
    }));
    for (auto& r : recorders) {
        ASSERT_GE(r->journal.size(), 2u);
        EXPECT_EQ(r->journal[0], "loaded");
        EXPECT_EQ(r->journal[1], "cached");
        EXPECT_EQ(r->offMainThread, 0);
    }
    EXPECT_EQ(recorders[3]->journal,
              (Journal{"loaded", "cached", "shown", "completed", "reward verified 1 水晶", "closed"}));
}

TEST(ReportQueueTest, ManyThreadsPostAndTheMainThreadRunsEachThreadsReportsInOrder) {
    ReportQueue queue;
    constexpr int kThreads = 4, kReports = 2000;
    // Index of the next report expected from each producer; order is required within a producer,
    // not between them. This and the counters have no lock because the reports run on the
    // dispatching thread, which offMain confirms.
    std::vector<int> next(kThreads, 0);
    int outOfOrder = 0, total = 0;
    std::thread::id main = std::this_thread::get_id();
    int offMain = 0;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            // The report captures t and i by value, because the loop will have moved on by the
            // time it runs.
            for (int i = 0; i < kReports; ++i)
                queue.post([&, t, i] {
                    if (std::this_thread::get_id() != main)
                        ++offMain;
                    if (next[t] != i)
                        ++outOfOrder;
                    next[t] = i + 1;
                    ++total;
                    // A report may post again; it runs in the next dispatch.
                    if (i == kReports - 1)
                        queue.post([&] { ++total; });
                });
        });
    // Dispatched while the producers post, until every report and each one a report posted has run.
    EXPECT_TRUE(Testing::waitFor([&] {
        queue.dispatch();
        // Each producer accounts for 2000 reports plus one posted from inside its last, so the
        // total is 4 * 2001 = 8004.
        return total == kThreads * (kReports + 1);
    }));
    // The producers are joined even when the wait failed, so that check must not be an ASSERT:
    // returning with a joinable std::thread would terminate the process.
    for (auto& p : producers)
        p.join();
    // One more dispatch with an unchanged total shows that nothing was left over and no report ran
    // twice.
    queue.dispatch();
    EXPECT_EQ(total, kThreads * (kReports + 1));
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(offMain, 0);
    EXPECT_EQ(queue.pending(), 0u);
}

} // namespace
} // namespace Corvane::Velomir::Platform
