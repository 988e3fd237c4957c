// velomir_charttool SCORE --chart OUT.sm --records OUT.json [--resource charts/song0]
// Authors run it after editing a score and commit both outputs.
#include "charttool/Chart.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

namespace {

// Binary mode keeps the CR LF line ends of the chart text as they are. A failed open makes the
// write do nothing and gives false as well.
bool writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    using namespace Corvane::Velomir::Tools;
    CLI::App app{"Writes a song's StepMania chart and note records from its score"};
    std::string scorePath;
    std::string chartPath;
    std::string recordsPath;
    std::string resource;
    app.add_option("score", scorePath, "score file (JSON)")->required()->check(CLI::ExistingFile);
    app.add_option("--chart", chartPath, "chart to write (.sm)")->required();
    app.add_option("--records", recordsPath, "note-record holder to write (.json)")->required();
    app.add_option("--resource", resource, "resource path of the chart, default charts/<name>");
    // Returns from main by itself for --help or bad arguments.
    CLI11_PARSE(app, argc, argv);

    try {
        // Both steps finish before an output is opened, so a score that is refused leaves earlier
        // outputs as they were. The score has to outlive the chart, whose notes point into it.
        const Score score = loadScore(scorePath);
        const Chart chart = buildChart(score, resource);
        // The records are written only after the chart succeeds; if they fail, the new chart stays
        // on disk.
        if (!writeFile(chartPath, chart.smText) || !writeFile(recordsPath, chart.recordsJson)) {
            std::cerr << "velomir_charttool: cannot write the outputs\n";
            return 1;
        }
        int holds = 0;
        for (const auto& note : chart.notes) {
            holds += note.hold() ? 1 : 0;
        }
        std::cout << score.name << ": " << chart.notes.size() << " notes (" << holds << " holds) over "
                  << score.lengthSeconds << " s at " << score.bpm << " bpm\n";
    } catch (const ScoreError& error) {
        std::cerr << "velomir_charttool: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
