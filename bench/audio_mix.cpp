// The mixer's cost: many voices playing at once, mixed into 48 kHz stereo in the blocks an SDL
// device asks for. "cpu_share_pct" is the share of one core that mixing in real time would take
// (the time to mix a block over the block's length); the goal is below 5 % for 64 voices.
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Time.h"

using namespace Corvane::Velomir::Platform;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

std::shared_ptr<const AudioClip> tone(int channels, int rate, double seconds, double hz) {
    auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * channels);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] =
                0.1f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * f / rate + c));
    return AudioClip::fromSamples("tone", channels, rate, std::move(samples));
}

enum Layout { MonoNative, StereoNative, StereoResampled, Mixed };

// state.range(0): voices; state.range(1): the clips' layout.
void BM_MixVoices(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const auto layout = static_cast<Layout>(state.range(1));
    std::vector<std::shared_ptr<const AudioClip>> clips = {
        tone(1, 48000, 2.0, 440.0), tone(2, 48000, 2.0, 330.0), tone(2, 44100, 2.0, 550.0),
        tone(1, 22050, 1.5, 220.0)};

    AudioMixer mixer(kRate, 64);
    for (int v = 0; v < voices; ++v) {
        int pick = layout == Mixed ? v % 4 : layout == MonoNative ? 0 : layout == StereoNative ? 1 : 2;
        VoiceStart how;
        how.loop = true; // they keep playing for as long as the benchmark runs
        how.gain = 0.5f;
        how.startSeconds = 0.013 * v; // not all in step
        mixer.start(clips[pick], how);
    }
    mixer.setListenerVolume(0.8f);
    std::vector<float> out(static_cast<std::size_t>(kBlock) * AudioMixer::kChannels);
    mixer.mix(out.data(), kBlock); // takes the start commands
    const double begin = realClockSeconds();
    for (auto _ : state) {
        mixer.mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double spent = realClockSeconds() - begin;
    const double blockSeconds = static_cast<double>(kBlock) / kRate;
    state.counters["cpu_share_pct"] =
        100.0 * spent / (static_cast<double>(state.iterations()) * blockSeconds);
    state.SetItemsProcessed(state.iterations() * kBlock * voices);
}

} // namespace

BENCHMARK(BM_MixVoices)
    ->ArgNames({"voices", "layout"})
    ->Args({64, Mixed})
    ->Args({64, MonoNative})
    ->Args({64, StereoNative})
    ->Args({64, StereoResampled})
    ->Args({16, Mixed})
    ->Args({256, Mixed});

BENCHMARK_MAIN();
