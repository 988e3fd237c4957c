// A level's song from its file to 16-bit samples, as the decoding thread does it: decoded whole (the
// time it takes and the memory the samples would hold, "whole_MB"), and streamed the way a voice
// plays it, through a window of a few seconds ("stream_MB"), against the 32-bit float buffer the
// whole song would take ("float_MB"). Then song 0 stretched to the practice speeds, streamed.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipStream.h"

using namespace Corvane::Velomir::Platform;

namespace {

std::filesystem::path songFile(int index) {
    return std::filesystem::path(VELOMIR_GENERATED_ASSETS) / "songs" /
           ("song" + std::to_string(index) + ".ogg");
}

constexpr double kMB = 1024.0 * 1024.0;

void BM_DecodeSongWhole(benchmark::State& state) {
    double wholeMB = 0.0, seconds = 0.0;
    for (auto _ : state) {
        auto clip =
            AudioClip::openFile(songFile(static_cast<int>(state.range(0))), 1.0, AudioClip::Storage::Whole);
        if (!clip || !clip->decodeNow()) {
            state.SkipWithError("the song does not decode");
            return;
        }
        wholeMB = static_cast<double>(clip->sampleBytes()) / kMB;
        seconds = clip->length();
        benchmark::DoNotOptimize(clip->pcm().data());
    }
    state.counters["whole_MB"] = wholeMB;
    state.counters["float_MB"] = wholeMB * 2.0;
    state.counters["song_s"] = seconds;
}
BENCHMARK(BM_DecodeSongWhole)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole song through a stream, a block at a time, as the mixer reads it.
void streamThrough(benchmark::State& state, double speed) {
    double streamMB = 0.0, floatMB = 0.0, seconds = 0.0;
    for (auto _ : state) {
        auto clip = AudioClip::openFile(songFile(static_cast<int>(state.range(0))), speed);
        if (!clip || !clip->streamed()) {
            state.SkipWithError("the song does not stream");
            return;
        }
        ClipStream stream(clip, 0, false);
        std::int64_t begin = 0, end = 0;
        for (std::int64_t at = 0; at < clip->frames(); at = end) {
            stream.produceThrough(std::min(at + 4096, clip->frames() - 1));
            stream.window(begin, end);
            if (end <= at || stream.failed()) {
                state.SkipWithError("the stream stopped");
                return;
            }
            benchmark::DoNotOptimize(stream.frame(end - 1));
            stream.releaseBefore(end);
        }
        streamMB = static_cast<double>(stream.bufferBytes()) / kMB;
        floatMB = static_cast<double>(clip->frames() * clip->channels()) * sizeof(float) / kMB;
        seconds = clip->length();
    }
    state.counters["stream_MB"] = streamMB;
    state.counters["float_MB"] = floatMB;
    state.counters["song_s"] = seconds;
}

void BM_StreamSong(benchmark::State& state) {
    streamThrough(state, 1.0);
}
BENCHMARK(BM_StreamSong)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// Song 0 stretched to a practice speed (percent).
void BM_StreamStretchedSong(benchmark::State& state) {
    state.SetLabel(std::to_string(state.range(1)) + " %");
    streamThrough(state, static_cast<double>(state.range(1)) / 100.0);
}
BENCHMARK(BM_StreamStretchedSong)->Args({0, 75})->Args({0, 50})->Unit(benchmark::kMillisecond)->Iterations(1);

// A seek: a new stream from the middle of song 0 until its first 2,048 frames are there, plain and
// stretched (percent). On a real-time device the voice is silent for about this long after a seek.
void BM_StreamSeek(benchmark::State& state) {
    const double speed = static_cast<double>(state.range(0)) / 100.0;
    auto clip = AudioClip::openFile(songFile(0), speed);
    if (!clip || !clip->streamed()) {
        state.SkipWithError("the song does not stream");
        return;
    }
    for (auto _ : state) {
        ClipStream stream(clip, clip->frames() / 2, false);
        stream.produceThrough(clip->frames() / 2 + 2047);
        benchmark::DoNotOptimize(stream.frame(clip->frames() / 2));
    }
}
BENCHMARK(BM_StreamSeek)->Arg(100)->Arg(75)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
