// The frames of a level as the game plays them headless with the autoplay pilot, one benchmark per
// level (the argument), one flight per run:
//   BM_LevelStart/N: drawn offscreen at 1280x720 (every frame), from the level's start to its first
//     judged note: the longest frame in wall time, and the longest in the main thread's CPU time
//     (the game's work and the GL calls, without the time the thread waits for the rasteriser's
//     threads or for a core on a loaded machine) with its frame (0: the start itself).
//   BM_GameWork/N: nothing drawn (no renderer, as `simulate` runs), 60 s of flight from the start:
//     the game's own work per frame, p50, p99 and the longest.
// Pin it as a phone would run it: LP_NUM_THREADS=2 taskset -c 9,10 build/release/bench/bench_game_frames
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "app/GameSession.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

using namespace Corvane::Velomir;

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct FrameClock {
    std::vector<double> wall, cpu;
    template <class F> void time(F&& f) {
        const double w = Platform::WallClock::current().seconds(), c = threadSeconds();
        f();
        wall.push_back(Platform::WallClock::current().seconds() - w);
        cpu.push_back(threadSeconds() - c);
    }
};

std::size_t longest(const std::vector<double>& samples) {
    return static_cast<std::size_t>(std::max_element(samples.begin(), samples.end()) - samples.begin());
}

double percentileMs(std::vector<double> samples, double q) {
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))] * 1000.0;
}

// A session of the game in a fresh data folder, the level started (its start timed as a frame).
struct Flight {
    std::filesystem::path data;
    std::unique_ptr<App::GameSession> game;
    Flight(int level, App::Presentation presentation, FrameClock& clock) {
        Platform::Log::setMinimumLevel(Platform::LogLevel::Error);
        data = std::filesystem::temp_directory_path() / ("bench_game_frames_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        App::SessionOptions options;
        options.presentation = presentation;
        options.dataDir = data.string();
        options.autoplay = true;
        options.drawEveryFrame = presentation == App::Presentation::Offscreen;
        options.journal = false;
        options.assetRoots = {VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS};
        game = std::make_unique<App::GameSession>(options);
        game->Boot();
        bool started = false;
        clock.time([&] { started = game->StartLevel(level); });
        if (!started)
            game.reset();
    }
    ~Flight() {
        game.reset();
        std::filesystem::remove_all(data);
    }
};

void BM_LevelStart(benchmark::State& state) {
    double wallMax = 0.0, cpuMax = 0.0, cpuMaxFrame = 0.0, frames = 0.0;
    for (auto _ : state) {
        FrameClock clock;
        Flight flight(static_cast<int>(state.range(0)), App::Presentation::Offscreen, clock);
        if (!flight.game) {
            state.SkipWithError("the level cannot be started");
            return;
        }
        // Bounded: a level whose first note never comes still ends.
        while (flight.game->JudgedNotes() == 0 && clock.wall.size() < 3600)
            clock.time([&] { flight.game->Frame(); });
        wallMax = percentileMs(clock.wall, 1.0);
        cpuMax = percentileMs(clock.cpu, 1.0);
        cpuMaxFrame = static_cast<double>(longest(clock.cpu));
        frames = static_cast<double>(clock.wall.size());
    }
    state.counters["start_max_ms"] = wallMax;
    state.counters["start_max_cpu_ms"] = cpuMax;
    state.counters["start_max_cpu_frame"] = cpuMaxFrame;
    state.counters["frames"] = frames;
}

void BM_GameWork(benchmark::State& state) {
    double p50 = 0.0, p99 = 0.0, max = 0.0;
    for (auto _ : state) {
        FrameClock clock;
        Flight flight(static_cast<int>(state.range(0)), App::Presentation::None, clock);
        if (!flight.game) {
            state.SkipWithError("the level cannot be started");
            return;
        }
        clock.wall.clear();
        clock.cpu.clear();
        for (int frame = 0; frame < 60 * 60; ++frame)
            clock.time([&] { flight.game->Frame(); });
        p50 = percentileMs(clock.wall, 0.5);
        p99 = percentileMs(clock.wall, 0.99);
        max = percentileMs(clock.wall, 1.0);
    }
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = max;
}

} // namespace

BENCHMARK(BM_LevelStart)->DenseRange(0, 9)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameWork)->DenseRange(0, 9)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
