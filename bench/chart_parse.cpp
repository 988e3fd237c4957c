// Chart parsing cost: a long song's chart (10,000 rows; it should parse in well under 2 ms) and a
// note block of a megabyte, far beyond any shipped chart, that must parse without trouble.
#include <benchmark/benchmark.h>
#include <string>

#include "notes/SMParseMain.h"

namespace {

using Corvane::Velomir::Notes::SMParseMain;

std::string Header() {
    return "#TITLE:Bench;\r\n#OFFSET:-0.050;\r\n#BPMS:0=128.000;\r\n#STOPS:;\r\n#NOTES:\r\n     "
           "dance-single:\r\n"
           "     :\r\n     Hard:\r\n     8:\r\n     0.000,0.000,0.000,0.000,0.000:\r\n";
}

// Measures of 16 rows mixing taps, chords and holds, until `rows` rows are written.
std::string ChartWithRows(std::size_t rows) {
    static const char* const k_pattern[16] = {"1000", "0000", "0100", "0000", "2000", "0010", "0000", "3001",
                                              "0000", "1100", "0000", "0020", "0000", "0001", "0030", "0000"};
    std::string text = Header();
    for (std::size_t r = 0; r < rows; ++r) {
        text += k_pattern[r % 16];
        text += "\r\n";
        if (r % 16 == 15 && r + 1 < rows)
            text += ",\r\n";
    }
    text += ";\r\n";
    return text;
}

std::string ChartOfBytes(std::size_t bytes) {
    std::string text = Header();
    const std::string measure = "1000\r\n0200\r\n0010\r\n0301\r\n,\r\n";
    while (text.size() < bytes)
        text += measure;
    text += "0000\r\n;\r\n";
    return text;
}

void ParseRows(benchmark::State& state) {
    const std::string chart = ChartWithRows(static_cast<std::size_t>(state.range(0)));
    std::size_t notes = 0;
    for (auto _ : state) {
        auto parsed = SMParseMain::ParseSM(chart);
        notes = parsed ? parsed->size() : 0;
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["notes"] = static_cast<double>(notes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chart.size()));
}
BENCHMARK(ParseRows)->Arg(10000)->Unit(benchmark::kMicrosecond);

void ParseMegabyteBlock(benchmark::State& state) {
    const std::string chart = ChartOfBytes(1 << 20);
    std::size_t notes = 0;
    for (auto _ : state) {
        auto parsed = SMParseMain::ParseSM(chart);
        notes = parsed ? parsed->size() : 0;
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["notes"] = static_cast<double>(notes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chart.size()));
}
BENCHMARK(ParseMegabyteBlock)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
