// Importing a 4-minute song: decoding it to one channel, the analysis (beat, onsets, pitch), the
// chart, and the whole import as `velomir import` runs it. The song is the three test excerpts
// (tests/music/data) strung together to 4 minutes and written as a 44.1 kHz stereo Ogg Vorbis
// file, as a player's music would be.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "music/SongImport.h"
#include "platform/audio/AudioFile.h"

namespace {

using namespace Corvane::Velomir;
namespace fs = std::filesystem;

const fs::path& FourMinuteSong() {
    static const fs::path file = [] {
        const fs::path music = fs::path(VELOMIR_SOURCE_ASSETS) / ".." / "tests" / "music" / "data";
        std::vector<float> excerpts;
        int rate = 22050;
        for (const char* name : {"frontiers.ogg", "machine_wars.ogg", "time_to_strike.ogg"}) {
            std::string why;
            auto mono = Music::ReadMono(music / name, Music::kMaxSongSeconds, why);
            if (!mono)
                throw std::runtime_error(why);
            rate = mono->sampleRate;
            excerpts.insert(excerpts.end(), mono->samples.begin(), mono->samples.end());
        }
        // Each sample twice (44.1 kHz) on both channels.
        const std::size_t frames = static_cast<std::size_t>(240.0 * 2 * rate);
        std::vector<float> stereo(frames * 2);
        for (std::size_t f = 0; f < frames; ++f)
            stereo[2 * f] = stereo[2 * f + 1] = excerpts[(f / 2) % excerpts.size()];
        const fs::path out =
            fs::temp_directory_path() / ("velomir-bench-song-" + std::to_string(::getpid()) + ".ogg");
        // The Vorbis encoder takes its input a block at a time.
        Platform::AudioFileWriter writer;
        writer.open(out, 2, 2 * rate, Platform::AudioFileFormat::OggVorbis);
        for (std::size_t at = 0; at < stereo.size(); at += 8192)
            writer.write(
                std::span<const float>(stereo).subspan(at, std::min<std::size_t>(8192, stereo.size() - at)));
        writer.close();
        return out;
    }();
    return file;
}

void BM_DecodeToMono(benchmark::State& state) {
    FourMinuteSong();
    for (auto _ : state) {
        std::string why;
        benchmark::DoNotOptimize(Music::ReadMono(FourMinuteSong(), Music::kMaxSongSeconds, why));
    }
}
BENCHMARK(BM_DecodeToMono)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Analyse(benchmark::State& state) {
    std::string why;
    auto mono = Music::ReadMono(FourMinuteSong(), Music::kMaxSongSeconds, why);
    for (auto _ : state)
        benchmark::DoNotOptimize(Music::AnalyseSong(*mono, why));
}
BENCHMARK(BM_Analyse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeImport(benchmark::State& state) {
    const fs::path data = fs::temp_directory_path() / ("velomir-bench-data-" + std::to_string(::getpid()));
    for (auto _ : state) {
        auto result = Music::ImportSong(FourMinuteSong(), Music::Difficulty::Hard, data);
        if (!result.song)
            state.SkipWithError(result.refusal.c_str());
    }
    fs::remove_all(data);
}
BENCHMARK(BM_WholeImport)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code error;
    fs::remove(FourMinuteSong(), error);
    return 0;
}
