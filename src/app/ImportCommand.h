#pragma once
// `velomir import FILE... [--difficulty easy|normal|hard] [--data-dir DIR]`: makes songs of the
// player's own music (audio files, or StepMania simfiles with their audio beside them) and prints
// one JSON object per file: the stored song (id, title, seconds, tempo, notes, longNotes) or why it
// was refused. It writes only the data folder's songs/, each song whole or not at all, so it needs
// no lock on the save folder and may run beside a game.
#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace Corvane::Velomir::Platform {
class Engine;
}

namespace Corvane::Velomir::App {

// Readies the imported song `id` of `dataDir` to be flown as the catalogue's custom level (after
// the game manager has booted); false with `why` when there is no such song or it cannot be flown.
bool SetUpImportedSong(Platform::Engine& engine, const std::string& id, const std::string& dataDir,
                       std::string& why);

class ImportCommand {
public:
    // Adds "import" to the command line.
    explicit ImportCommand(CLI::App& cli);
    bool parsed() const;
    // 0 when every file was imported; 1 when any was refused (each named on `err`).
    int Run(const std::string& defaultDataDir, std::ostream& out, std::ostream& err) const;

private:
    CLI::App* m_import = nullptr;
    std::vector<std::string> m_files;
    std::string m_difficulty = "normal";
    std::string m_dataDir;
};

} // namespace Corvane::Velomir::App
