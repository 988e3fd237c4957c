// Hit sounds placed at exact mixer frames: one game frame (1/60 s at 48 kHz, mixed in 512-frame
// device blocks) with 64 voices sounding, each a short one-shot that starts either at once or at
// a frame a little ahead, the way a judged note's sound is. Reports the mixing cost as a share of
// one core in real time and the heap allocations per started hit (counted through a global
// operator new; expected: none).
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "CountedAllocations.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Time.h"

using namespace Corvane::Velomir::Platform;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;
constexpr int kFrameFrames = kRate / 60;

std::shared_ptr<const AudioClip> pluck(int rate, double seconds, double hz) {
    auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames);
    for (std::size_t f = 0; f < frames; ++f)
        samples[f] = 0.2f * static_cast<float>(std::exp(-4.0 * f / rate) *
                                               std::sin(2.0 * std::numbers::pi * hz * f / rate));
    return AudioClip::fromSamples("pluck", 1, rate, std::move(samples));
}

// state.range(0): 1 to start every hit at a frame ahead, 0 to start it at once.
void BM_HitVoices(benchmark::State& state) {
    const bool scheduled = state.range(0) != 0;
    constexpr int kVoices = 64;
    // Each hit lasts 64 game frames, so one new hit a frame keeps 64 sounding.
    auto clip = pluck(44100, 64.0 / 60.0, 523.25);
    AudioMixer mixer(kRate, kVoices + 8);
    std::vector<float> out(static_cast<std::size_t>(kBlock) * AudioMixer::kChannels);
    std::int64_t mixed = 0;
    std::int64_t blockDone = 0;
    auto frame = [&](int& hits) {
        mixer.update();
        mixer.clearStartedClips();
        VoiceStart how;
        how.gain = 0.5f;
        how.cue = hits;
        // 2/60 s after the moment a note was due, a little ahead of the mix.
        how.atMixerFrame = scheduled ? mixed + 1600 - (hits * 37) % 800 : VoiceStart::kNow;
        mixer.start(clip, how, 1, 1.0f, true);
        ++hits;
        // The device's blocks up to this game frame's end.
        const std::int64_t target = mixed + kFrameFrames;
        while (blockDone < target) {
            mixer.mix(out.data(), kBlock);
            blockDone += kBlock;
        }
        mixed = target;
    };
    int hits = 0;
    for (int i = 0; i < 2 * kVoices; ++i) // fill the pool to its steady state
        frame(hits);
    const long long allocationsBefore = g_allocations.load();
    const int hitsBefore = hits;
    const double begin = realClockSeconds();
    for (auto _ : state) {
        frame(hits);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double spent = realClockSeconds() - begin;
    const auto frames = static_cast<double>(state.iterations());
    state.counters["voices"] = static_cast<double>(mixer.voicesInUse());
    state.counters["cpu_share_pct"] = 100.0 * spent / (frames / 60.0);
    state.counters["allocs_per_hit"] =
        static_cast<double>(g_allocations.load() - allocationsBefore) / std::max(1, hits - hitsBefore);
}

} // namespace

BENCHMARK(BM_HitVoices)->ArgNames({"scheduled"})->Arg(0)->Arg(1);

BENCHMARK_MAIN();
