// A level's song from its file to 16-bit samples, as the decoding thread does it: the time one decode
// takes and the memory the samples hold ("sample_MB"), against the 32-bit float buffer the same
// samples would take ("float_MB").
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

#include "platform/audio/AudioClip.h"

using namespace Corvane::Velomir::Platform;

namespace {

void BM_DecodeSong(benchmark::State& state) {
    const std::filesystem::path file = std::filesystem::path(VELOMIR_GENERATED_ASSETS) / "songs" /
                                       ("song" + std::to_string(state.range(0)) + ".ogg");
    double sampleMB = 0.0, floatMB = 0.0, seconds = 0.0;
    for (auto _ : state) {
        auto clip = AudioClip::openFile(file);
        if (!clip || !clip->decodeNow()) {
            state.SkipWithError("the song does not decode");
            return;
        }
        sampleMB = static_cast<double>(clip->sampleBytes()) / (1024.0 * 1024.0);
        floatMB = sampleMB * 2.0;
        seconds = clip->length();
        benchmark::DoNotOptimize(clip->pcm().data());
    }
    state.counters["sample_MB"] = sampleMB;
    state.counters["float_MB"] = floatMB;
    state.counters["song_s"] = seconds;
}
BENCHMARK(BM_DecodeSong)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// Song 0 stretched to a practice speed (percent), whole: the time it takes on the decoding thread.
void BM_StretchSong(benchmark::State& state) {
    const std::filesystem::path file =
        std::filesystem::path(VELOMIR_GENERATED_ASSETS) / "songs" / "song0.ogg";
    const double speed = static_cast<double>(state.range(0)) / 100.0;
    double seconds = 0.0;
    for (auto _ : state) {
        auto clip = AudioClip::openFile(file, speed);
        if (!clip || !clip->decodeNow()) {
            state.SkipWithError("the song does not stretch");
            return;
        }
        seconds = clip->length();
        benchmark::DoNotOptimize(clip->pcm().data());
    }
    state.counters["song_s"] = seconds;
}
BENCHMARK(BM_StretchSong)->Arg(75)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
