// One engine frame with 2,000 active objects carrying 3 components each whose ticks do nothing,
// and the heap allocations made per frame once running (expected: none).
#include <benchmark/benchmark.h>

#include "CountedAllocations.h"
#include "platform/core/Engine.h"

namespace {
using namespace Corvane::Velomir::Platform;

struct Idle : Component {
    void update() override {}
    void lateUpdate() override {}
};

void BM_EngineFrame(benchmark::State& state) {
    Engine engine;
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
        SceneObject& o = engine.createObject("Object");
        o.addComponent<Idle>();
        o.addComponent<Idle>();
        o.addComponent<Idle>();
    }
    engine.runFrames(10);
    long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        engine.frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(std::max(1LL, frames));
}
BENCHMARK(BM_EngineFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
