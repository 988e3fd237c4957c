#pragma once
// `velomir author ...`: the tools of the people who write songs and tune controls.
//   combine CHART.sm RECORDS.json NAME   joins a chart with a song's records into NAME.xml
//   stick-bench                          the stick-tuning bench
//   preview --song N [--start S]         a song's chart over its level, notes round the route
//   path --level N [--trail]             a level's route drawn as lines from above
//   scene NAME                           any of the game's scenes by name (RimPractice, a level, ...)
// The benches and previews are scenes an author watches in a window; with --headless and
// --screenshot they give a picture.
#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace Corvane::Velomir::Platform {
class Engine;
}

namespace Corvane::Velomir::App {

struct Options;

// `author combine`: reads the chart and the records file (the format of assets/songs/), combines
// them and writes <dataDir>/<name>.xml. 0 when the file was written; 1 with the reason in the log
// (and a line on `err`) otherwise.
// Runs a work scene with the game's engine and content until the author closes the window or
// --seconds have passed (headless without --seconds: 10 seconds), then writes --screenshot.
int RunAuthorScene(const Options& options, const std::string& sceneName,
                   const std::function<void(Platform::Engine&)>& registerScene);

int RunCombineCommand(const std::string& chartFile, const std::string& recordsFile, const std::string& name,
                      const std::string& dataDir, std::ostream& err);

class AuthorCommands {
public:
    // Adds "author" and its subcommands to the command line.
    explicit AuthorCommands(CLI::App& cli);
    bool parsed() const;
    // Runs the subcommand that was parsed, with the game's common options.
    int Run(const Options& options);
    // The data folder the parsed subcommand uses (combine's own --data-dir first).
    std::string DataDir(const Options& options) const;

private:
    CLI::App* m_author = nullptr;
    CLI::App* m_combine = nullptr;
    CLI::App* m_stickBench = nullptr;
    CLI::App* m_preview = nullptr;
    CLI::App* m_path = nullptr;
    CLI::App* m_scene = nullptr;
    std::string m_sceneName;
    int m_song = 0;
    float m_start = 0.0f;
    int m_level = 0;
    bool m_trail = false;
    std::string m_chart, m_records, m_name, m_dataDir;
};

} // namespace Corvane::Velomir::App
