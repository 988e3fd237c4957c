// Frame cost of the renderer, headless on whatever GL the machine has (Mesa llvmpipe in CI).
//   BM_Submit500Draws300Glyphs: 500 boxes with a material each (500 draw calls) and 300 glyphs of
//     UI text, into a tiny frame so that the time is the CPU's: culling, sorting, uploads, GL calls.
//   BM_Submit500Instanced300Glyphs: the same boxes sharing one material (one instanced draw).
//   BM_DemoFrame1280x720: the demo scene at 1280x720, waiting for the GPU each frame.
#include <benchmark/benchmark.h>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/subsystems/StandardSubsystems.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DemoScene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace Corvane::Velomir::Platform;

namespace {

// Owns the engine of one benchmark and points to its renderer. The window options carry the frame
// size although the run is headless. The log is cut to errors before the subsystems are added, so
// messages below that level take no part in setup or timing.
struct Rig {
    Engine engine;
    RenderSystem* render = nullptr;
    explicit Rig(int width, int height) {
        Log::setMinimumLevel(LogLevel::Error);
        RenderOptions options;
        options.headless = true;
        options.window.width = width;
        options.window.height = height;
        render = addStandardSubsystems(engine, {.render = options}).render;
        addStandardSubsystems(engine, {.ui = true});
    }
};

// With `shared` the 500 boxes use one material, otherwise each gets its own; that is the sole
// difference between the two submit benchmarks.
void buildBoxesAndText(Engine& engine, bool shared) {
    Engine::ConstructionScope scope(engine);
    SceneObject& cam = engine.createObject("Camera");
    cam.transform().setPosition({0, 0, -30});
    cam.addComponent<Camera>();
    auto mesh = Meshes::box(glm::vec3(0.8f));
    auto one = Material::create("Velomir/Lit");
    for (int i = 0; i < 500; ++i) {
        SceneObject& o = engine.createObject("Box");
        // A grid of 25 columns and 20 rows: box 0 sits at (-12, -10), box 499 at x = 499 % 25 - 12
        // = 12 and y = 499 / 25 - 10 = 9.
        o.transform().setPosition({(i % 25) - 12.0f, (i / 25) - 10.0f, 0.0f});
        auto m = shared ? one : Material::create("Velomir/Lit");
        // A shared material is recoloured on each pass and ends with the colour of box 499, (2/7,
        // 4/11, 0.5).
        m->setColor({(i % 7) / 7.0f, (i % 11) / 11.0f, 0.5f, 1.0f});
        o.addComponent<MeshRenderer>(mesh, m);
    }
    SceneObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    // 6 lines of 50 characters make the 300 glyphs; they step down 20 units each, from -10 to
    // -110.
    for (int line = 0; line < 6; ++line) {
        SceneObject& o = engine.createObject("Line", &canvas.transform());
        o.addComponent<RectTransform>().place({0, 1}, {10, -10.0f - 20.0f * line}, {2000, 20});
        // 50 glyphs a line (no spaces: every character draws).
        std::string s;
        for (int k = 0; k < 50; ++k)
            s += static_cast<char>('A' + (k + line) % 26);
        o.addComponent<Text>(s).setFontSize(14);
    }
}

void submit(benchmark::State& state, bool shared) {
    Rig rig(64, 64);
    if (!rig.render->hasGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    buildBoxesAndText(rig.engine, shared);
    // Warm-up frames outside the timed loop, so that first-use work is not measured; finish()
    // keeps their GPU work out of the first timed frame.
    rig.engine.runFrames(3);
    rig.render->finish();
    for (auto _ : state) {
        rig.engine.frame();
        rig.render->finish();
    }
    // The counters describe the last frame alone, not an average, so render_cpu_ms is a single
    // sample.
    const FrameStats& s = rig.render->lastFrameStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["ui_vertices"] = s.uiVertices;
    state.counters["render_cpu_ms"] = s.cpuMilliseconds;
}

void BM_Submit500Draws300Glyphs(benchmark::State& state) {
    submit(state, false);
}
void BM_Submit500Instanced300Glyphs(benchmark::State& state) {
    submit(state, true);
}

void BM_DemoFrame1280x720(benchmark::State& state) {
    Rig rig(1280, 720);
    // The early return matters as much as the error: without it the timed loop would start with no
    // GPU.
    if (!rig.render->hasGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    BuildDemoScene(rig.engine);
    rig.engine.runFrames(3);
    rig.render->finish();
    for (auto _ : state) {
        rig.engine.frame();
        rig.render->finish();
    }
    state.counters["draw_calls"] = rig.render->lastFrameStats().drawCalls;
    state.counters["triangles"] = rig.render->lastFrameStats().triangles;
}

} // namespace

// Wall time is what counts here: waiting in finish() and work on driver threads would not show in
// the main thread's CPU time.
BENCHMARK(BM_Submit500Draws300Glyphs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Submit500Instanced300Glyphs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemoFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
