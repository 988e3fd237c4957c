// One engine frame with 2,000 active objects carrying 3 components each whose ticks do nothing,
// and the heap allocations made per frame once running (expected: none).
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

#include "platform/core/Engine.h"

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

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
