// velomir_contentgen --out DIR --scores DIR [--only SET,...] [--jobs N]
// Run by the build (target velomir_content_generated); rerun by hand to listen to a change.
#include "contentgen/Generator.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

// Turns the command line into a GeneratorOptions, hands it to generate, which gets std::cout for
// its output, and ends with a one-line summary. A std::exception from generate goes to stderr and
// gives exit code 1, so a calling build step sees the failure.
int main(int argc, char** argv) {
    using namespace Corvane::Velomir::Tools;
    CLI::App app{"Synthesises the game's instrument samples, sound effects and song accompaniments"};
    GeneratorOptions options;
    std::string outDir;
    std::string scoresDir;
    app.add_option("--out", outDir, "output folder (resource paths below it)")->required();
    app.add_option("--scores", scoresDir, "folder of song scores (*.json)")->required();
    // The delimiter splits one argument, so "piano,sfx" arrives as two entries.
    app.add_option("--only", options.only, "sets to generate (piano, knocks, sfx, songs); default all")
        ->delimiter(',');
    app.add_option("--jobs", options.threads, "worker threads; default one per hardware thread");
    // Returns from main by itself on --help or a bad argument, before anything is generated.
    CLI11_PARSE(app, argc, argv);
    // The bound strings are filled only by the parse, so these copies must come after it.
    options.outDir = outDir;
    options.scoresDir = scoresDir;
    try {
        const GeneratorReport report = generate(options, std::cout);
        char line[128];
        std::snprintf(line, sizeof line, "velomir_contentgen: %zu files in %.2f s\n", report.files.size(),
                      report.seconds);
        std::cout << line;
    } catch (const std::exception& error) {
        std::cerr << "velomir_contentgen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
