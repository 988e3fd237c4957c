#pragma once
// `velomir author ...`: the tools of the people who write songs and tune controls.
//   combine CHART.sm RECORDS.json NAME   joins a chart with a song's records into NAME.xml
//   (the other tools are scenes an author watches in a window, or pictures with --screenshot)
#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>

namespace Corvane::Velomir::App {

struct Options;

// `author combine`: reads the chart and the records file (the format of assets/songs/), combines
// them and writes <dataDir>/<name>.xml. 0 when the file was written; 1 with the reason in the log
// (and a line on `err`) otherwise.
int RunCombineCommand(const std::string& chartFile, const std::string& recordsFile, const std::string& name,
                      const std::string& dataDir, std::ostream& err);

class AuthorCommands {
public:
    // Adds "author" and its subcommands to the command line.
    explicit AuthorCommands(CLI::App& cli);
    bool parsed() const;
    // Runs the subcommand that was parsed, with the game's common options.
    int Run(const Options& options);

private:
    CLI::App* m_author = nullptr;
    CLI::App* m_combine = nullptr;
    std::string m_chart, m_records, m_name, m_dataDir;
};

} // namespace Corvane::Velomir::App
