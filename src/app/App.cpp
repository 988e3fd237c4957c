#include "app/App.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace Corvane::Velomir::App {

using namespace Platform;

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "velomir").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local/share/velomir").string();
    return (std::filesystem::current_path() / "velomir-data").string();
}

namespace {
void setUpResources() {
    // Generated content (synthesised audio) first, then what authors wrote by hand.
    Resources::setRoots({VELOMIR_GENERATED_ASSETS, VELOMIR_SOURCE_ASSETS});
}
} // namespace

int RunGame(const Options& options) {
    setUpResources();
    EngineOptions engineOptions;
    engineOptions.headless = options.headless;
    engineOptions.seed = options.seed;
    Engine engine(engineOptions);

    std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    engine.setPreferences(PreferenceStore::open(std::filesystem::path(dataDir) / "prefs.db"));

    engine.registerScene("Empty", [](Engine&) {});
    engine.loadSceneNow("Empty");

    Log::info("Velomir started (" + std::string(options.headless ? "headless" : "window") + ", seed " +
              std::to_string(options.seed) + ")");
    while (!engine.quitRequested()) {
        if (options.seconds >= 0.0 && engine.time().unscaledTime + 1e-9 >= options.seconds)
            break;
        engine.frame();
    }
    Log::info("Velomir stopped after " + std::to_string(engine.time().frameCount) + " frames");
    return 0;
}

int Main(int argc, char** argv) {
    CLI::App cli{"Velomir: fly through the notes of a song"};
    cli.set_version_flag("--version", std::string("velomir ") + VELOMIR_VERSION);
    Options options;
    cli.add_flag("--headless", options.headless,
                 "Run without a window (fixed 1/60 s frames, no sound device)");
    cli.add_option("--seconds", options.seconds, "Quit after this many seconds of frames")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--seed", options.seed, "Seed of the game's random numbers");
    cli.add_option("--data-dir", options.dataDir,
                   "Folder of the save file (default: " + DefaultDataDir() + ")");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    return RunGame(options);
}

} // namespace Corvane::Velomir::App
