#pragma once
// The velomir executable: command line, backends, the frame loop.
#include <cstdint>
#include <optional>
#include <string>

namespace Corvane::Velomir::App {

struct Options {
    bool headless = false;
    // Run this many seconds of frames, then quit; negative runs until the player quits.
    double seconds = -1.0;
    std::uint64_t seed = 1;
    std::string dataDir;
};

int Main(int argc, char** argv);
int RunGame(const Options& options);

// Where the save file lives: --data-dir, else $XDG_DATA_HOME/velomir, else ~/.local/share/velomir.
std::string DefaultDataDir();

} // namespace Corvane::Velomir::App
