#pragma once
// The velomir executable: command line, backends, the frame loop.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "replay/WatchRequest.h"

namespace Corvane::Velomir::App {

struct Options {
    bool headless = false;
    // Run this many seconds of frames, then quit; negative runs until the player quits.
    double seconds = -1.0;
    std::uint64_t seed = 1;
    std::string dataDir;
    // Content searched before the game's own (--content).
    std::string contentDir;
    std::optional<int> level;
    std::string screenshot;
    std::string control;
    bool fullscreen = false;
    // Print frame-time percentiles at exit.
    bool stats = false;
    bool autoplay = false;
    // Show the engine's demo scene instead of the game.
    bool demo = false;
    // Play the intro even when it has been played.
    bool forceIntro = false;
    // Write a numbered frame every this many seconds into screenshotDir (0: none).
    double screenshotEvery = 0.0;
    std::string screenshotDir;
    // How the local rewarded-video service behaves, and ad-free mode.
    std::string ads = "fill";
    bool noAds = false;
    // --assets: the folder of the game's assets (default: found beside the executable).
    std::string assets;
    // The asset folders the game reads, found from `assets` and the executable's place.
    std::vector<std::filesystem::path> assetRoots;
    // The interface language of this run ("zh" or "en-US"), not stored; empty: the player's own.
    std::string language;
    // --record-audio: a WAV file of what the mixer played, with FILE.json of the clips it started.
    std::string recordAudio;
    // --audio-offset MS: this run's audio offset over the stored one; empty: the stored one.
    std::optional<int> audioOffset;
    // The folder of the player's music for the shop's "My music" page (empty: the desktop's).
    std::string musicDir;
    // --wait-for-save S: how long to wait for another run to let go of the save folder.
    double waitForSave = 0.0;
};

// What `velomir simulate` is told besides the game options.
struct SimulationOptions {
    int level = 0;
    // An imported song's id (velomir import) to fly instead of a level.
    std::string song;
    bool autoplay = false;
    // "A:B": the pilot steers away from the notes due between A and B seconds of the song.
    std::string missBetween;
    // What the player presses on the revive offer: "revive" or "skip".
    std::string onFail = "skip";
    bool takeOffer = false;
    // A practice: its speed in percent (0: a normal flight), the song second it starts from, and
    // whether misses cost health.
    int practice = 0;
    float from = 0.0f;
    bool noHealthLoss = false;
    // --plot: a PNG of the flight's accuracy plot, written after the result; empty for none.
    std::string plot;
};

int Main(int argc, char** argv);
int RunGame(const Options& options);
// `velomir simulate`: one level headless, as fast as the machine allows; prints one JSON object.
// Its status: 0 with the result saved, kResultNotSaved when it could not be (the log says why), 1
// when no result came.
constexpr int kResultNotSaved = 3;
int RunSimulation(const SimulationOptions& simulation, const Options& options);

// `velomir replay FILE`: a flight's journal flown again, in a window, or headless as fast as
// `simulate` (printing the same JSON). A journal that cannot be read is refused with status 1.
int RunReplay(const std::string& file, const Options& options);

// Plays what a "watch replay" asked for, in a game of its own apart from the progress in `dataDir`
// (in a window at the pace it was flown, headless as fast as it goes), until it has been watched;
// false when there was nothing to watch or the journal is refused (the log says why).
bool WatchReplay(const Replay::WatchRequest& request, const Options& options, Presentation presentation,
                 const std::filesystem::path& dataDir);

// Watches what a "watch replay" asked for in the player's whole `game`: that game ends (writing the
// journal of its flight), the journal plays in a game of its own apart from the progress, and a new
// game of `session` opens on the shop, holding what the ended one held in memory only (a video
// owed for a revive).
void WatchFromGame(std::unique_ptr<GameSession>& game, const Replay::WatchRequest& request,
                   const Options& options, const SessionOptions& session);

// Where the save file lives: --data-dir, else $XDG_DATA_HOME/velomir, else ~/.local/share/velomir.
std::string DefaultDataDir();

} // namespace Corvane::Velomir::App
