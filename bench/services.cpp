// What the SDK stand-ins cost the game: the stepped video clock's per-frame hand-shake with the
// service's thread, a frame's report dispatch, and one analytics event written to the record.
#include <benchmark/benchmark.h>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/RewardVideoService.h"

using namespace Corvane::Velomir::Platform;

namespace {

// An idle service: nothing is due, the thread only confirms it.
void BM_SteppedClockIdleFrame(benchmark::State& state) {
    Engine engine;
    RewardVideoService service(engine, RewardVideoOptions{});
    auto loader = service.createAdNative();
    double now = 0.0;
    for (auto _ : state) {
        now += 1.0 / 60.0;
        service.advanceTo(now);
        loader->dispatchReports();
    }
}
BENCHMARK(BM_SteppedClockIdleFrame);

// A frame in which a report is due: the thread wakes, raises it, and the main thread runs it.
struct Silent final : RewardVideoLoadListener {
    void OnError(int, const std::string&) override {}
    void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd>) override {}
    void OnRewardVideoCached() override {}
};
void BM_SteppedClockFrameWithAReport(benchmark::State& state) {
    Engine engine;
    RewardVideoOptions options;
    options.fill = AdFill::None;
    options.errorSeconds = 0.0;
    RewardVideoService service(engine, options);
    auto loader = service.createAdNative();
    auto listener = std::make_shared<Silent>();
    double now = 0.0;
    for (auto _ : state) {
        loader->LoadRewardVideoAd(AdSlot{}, listener);
        now += 1.0 / 60.0;
        service.advanceTo(now);
        loader->dispatchReports();
    }
}
BENCHMARK(BM_SteppedClockFrameWithAReport);

void BM_AnalyticsEventToTheRecord(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    auto folder = std::filesystem::temp_directory_path() / "velomir-bench-analytics";
    std::filesystem::remove_all(folder);
    AnalyticsClient client(folder);
    client.initialize(R"({"resourceCurrencies": ["Crystal"], "resourceItemTypes": ["LevelReward"]})");
    for (auto _ : state)
        client.addResourceEvent(ResourceFlowType::Source, "Crystal", 203.0f, "LevelReward",
                                "level-2_balance-1520");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AnalyticsEventToTheRecord)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
