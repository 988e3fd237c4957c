// The tween step with the game's pool full: 120 running tweens of every kind, advanced once per
// frame. Goal: well under 10 us per frame and no allocation per frame (counted through a global
// operator new).
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "CountedAllocations.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/subsystems/StandardSubsystems.h"

namespace {

using namespace Corvane::Velomir::Platform;

constexpr int kTweens = 120;
constexpr float kFrame = 1.0f / 60.0f;

// 120 endless tweens: scales (some with out-back), 720-degree spins, yoyo moves, shakes and
// float counters through a setter, a quarter of them on unscaled time.
struct Scene {
    Engine engine;
    TweenSystem& tweens = *addStandardSubsystems(engine, {.tweens = true}).tweens;
    std::vector<float> values = std::vector<float>(kTweens, 0.0f);

    Scene() {
        Log::setMinimumLevel(LogLevel::Error);
        tweens.init(kTweens, 40);
        for (int i = 0; i < kTweens; ++i) {
            SceneObject& o = engine.createObject("T");
            Transform& t = o.transform();
            float d = 0.5f + 0.01f * static_cast<float>(i);
            Tween tween;
            switch (i % 5) {
            case 0:
                tween = tweens.scale(t, 1.3f, d).setEase(Ease::OutBack);
                break;
            case 1:
                tween = tweens.localRotate(t, glm::vec3(0.0f, 0.0f, 720.0f), d, RotateMode::Beyond360);
                break;
            case 2:
                tween = tweens.localMove(t, glm::vec3(0.0f, 40.0f, 0.0f), d).setEase(Ease::InOutQuad);
                break;
            case 3:
                tween = tweens.shakeScale(t, d, glm::vec3(1.2f, 1.2f, 0.0f), 10, 10.0f).setAutoKill(false);
                break;
            default: {
                float* v = &values[static_cast<std::size_t>(i)];
                tween = tweens.tweenFloat(
                    o.lifeline(), [v] { return *v; }, [v](float x) { *v = x; }, 1.0f, d);
                break;
            }
            }
            tween.setLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart).setUpdate(i % 4 == 0);
        }
    }
};

void reportAllocations(benchmark::State& state, long long before) {
    long long allocations = g_allocations.load() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_TweenStep120(benchmark::State& state) {
    Scene scene;
    scene.tweens.advance(kFrame, kFrame); // first step takes the start values
    long long before = g_allocations.load();
    for (auto _ : state) {
        scene.tweens.advance(kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
    state.counters["tweens"] = static_cast<double>(scene.tweens.activeCount());
}
BENCHMARK(BM_TweenStep120);

// The same through the whole headless frame loop (clocks, ticks, tasks, the empty hooks).
void BM_EngineFrame120Tweens(benchmark::State& state) {
    Scene scene;
    scene.engine.frame();
    long long before = g_allocations.load();
    for (auto _ : state)
        scene.engine.frame();
    reportAllocations(state, before);
}
BENCHMARK(BM_EngineFrame120Tweens);

// One flight path of 10 000 smooth keys (a 10-minute path sampled 16 times a second) sampled
// once per frame, as the rig and the pre-flight marker each do.
void BM_FlightPathSample(benchmark::State& state) {
    Engine engine;
    addStandardSubsystems(engine, {.animation = true});
    auto clip = AnimationClip::create("path");
    TransformTrack& track = clip->track().interpolation(PositionInterpolation::CatmullRom);
    for (int i = 0; i < 10000; ++i) {
        float t = static_cast<float>(i) / 16.0f;
        track.position(t, glm::vec3(std::sin(t) * 300.0f, 20.0f + std::cos(t * 0.3f) * 10.0f, t * 50.0f));
        track.euler(t, glm::vec3(0.0f, std::sin(t) * 40.0f, std::cos(t) * 20.0f));
    }
    SceneObject& rig = engine.createObject("Flight");
    Animation& animation = rig.addComponent<Animation>();
    animation.addClip(clip);
    animation.play();
    engine.frame();
    long long before = g_allocations.load();
    for (auto _ : state) {
        if (!animation.isPlaying())
            animation.play();
        engine.frame();
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_FlightPathSample);

} // namespace

BENCHMARK_MAIN();
