#include "app/App.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "app/AssetRoots.h"
#include "app/AuthorCommand.h"
#include "app/BookPagesCommand.h"
#include "app/ChartCommand.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/ImportCommand.h"
#include "flow/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/SaveFolderLock.h"
#include "platform/core/WallClock.h"
#include "platform/host/Host.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/DemoScene.h"
#include "replay/FlightJournal.h"
#include "replay/JournalFolder.h"
#include "replay/WatchRequest.h"
#include "scoring/ScoreSystem.h"
#include "shop/H_MyMusic.h"

namespace Corvane::Velomir::App {

using namespace Platform;

namespace {
// Beyond a level's length the result comes within the fly-past; this bounds a run that never ends.
constexpr double kLevelTimeout = 600.0;
// How long a simulation's result waits for its save to be copied out where the host keeps it.
constexpr double kSaveCopySeconds = 10.0;
// How long the demo scene runs headless when no --seconds is given.
constexpr double kHeadlessDemoSeconds = 5.0;
// Headless with no player and no time given, the whole game runs this long: through the logo and
// the intro to the home screen, where it would wait for a tap that never comes.
constexpr double kHeadlessMenuSeconds = 60.0;
// The headless whole-game demo with no time given ends with the last level's result, or after this.
constexpr double kHeadlessDemoGameSeconds = 7200.0;

// Wall time of each frame, for --stats.
class FrameTimes {
public:
    void begin() { m_start = WallClock::current().seconds(); }
    // Closes the frame opened by the latest begin(). A null renderer still adds a time, but no
    // draws or triangles.
    void end(const RenderSystem* render) {
        m_samples.push_back(WallClock::current().seconds() - m_start);
        if (render) {
            m_draws += static_cast<double>(render->lastFrameStats().drawCalls);
            m_triangles += static_cast<double>(render->lastFrameStats().triangles);
        }
    }
    void print() const {
        // Needed before the percentiles: with no samples size() - 1 would wrap around and back()
        // would read from an empty vector.
        if (m_samples.empty())
            return;
        std::vector<double> sorted = m_samples;
        std::sort(sorted.begin(), sorted.end());
        // The sample at rank q, rounded down, in milliseconds. With 101 samples p90 reads index
        // 0.9 * 100 = 90; with 10 samples p99 reads index 8 (0.99 * 9 = 8.91), so it can lie below
        // the maximum.
        auto at = [&](double q) {
            return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))] * 1000.0;
        };
        char line[160];
        std::snprintf(line, sizeof line,
                      "Frame time over %zu frames: p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms",
                      sorted.size(), at(0.5), at(0.9), at(0.99), sorted.back() * 1000.0);
        Log::info(line);
        double n = static_cast<double>(sorted.size());
        std::snprintf(line, sizeof line, "Per frame: %.1f draws, %.0f triangles", m_draws / n,
                      m_triangles / n);
        Log::info(line);
    }

private:
    double m_draws = 0.0, m_triangles = 0.0;
    double m_start = 0.0;
    std::vector<double> m_samples;
};

// The process's peak resident memory so far, in MB (Linux: /proc); negative where it cannot be read.
double PeakMemoryMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line looks like "VmHWM:   204800 kB". The six characters of the label are skipped,
    // strtod passes the blanks and stops at the unit, and 204800 / 1024 gives 200 MB. A file that
    // did not open fails the first getline and leads to the -1.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1.0;
}

// With --stats, the peak memory after one, five and ten minutes of frames: a long run must stay flat.
class MemoryMarks {
public:
    void check(double seconds) {
        static constexpr int kMinutes[] = {1, 5, 10};
        // A loop and not an if, so a clock that jumps past several marks reports each of them. The
        // 1e-9 absorbs rounding when a minute is summed from 1/60 s steps. m_next only grows, so a
        // mark is logged once.
        while (m_next < std::size(kMinutes) && seconds + 1e-9 >= kMinutes[m_next] * 60.0) {
            char line[96];
            std::snprintf(line, sizeof line, "Peak memory after %d min: %.0f MB", kMinutes[m_next],
                          PeakMemoryMB());
            Log::info(line);
            ++m_next;
        }
    }

private:
    std::size_t m_next = 0;
};

// Ends the run's audio recording, if it has one; false, with a message, when it could not be written.
bool FinishRecording(GameSession& game, const std::string& file) {
    if (file.empty() || game.WriteAudioRecord())
        return true;
    std::cerr << "velomir: the recording " << file << " could not be written (the log says why)\n";
    return false;
}

void logOutcome(int level, const LevelOutcome& outcome) {
    if (!outcome.finished) {
        Log::warning("Level " + std::to_string(level) + " ended without a result");
        return;
    }
    char completion[32];
    std::snprintf(completion, sizeof completion, "%.2f", outcome.completion);
    Log::info("Result of level " + std::to_string(level) + ": " + (outcome.success ? "completed" : "failed") +
              ", completion " + completion + "%, grade " + outcome.grade + ", total score " +
              std::to_string(outcome.totalScore) + ", crystals " + std::to_string(outcome.crystals));
}
} // namespace

namespace {
// What is left of the flight on screen once its journal has run out: the result counting up.
constexpr double kWatchedResultSeconds = 5.0;

// Builds the options of a session that flies a journal. The ad mode and the screen size come from
// the journal; language, assets and full screen come from this run. The run's seed, control and
// audio offset are not passed on. The session receives a pointer to the journal, so the caller
// must keep the journal alive longer than the game.
SessionOptions ReplaySession(const Replay::FlightJournal& journal, const Options& options,
                             Presentation presentation) {
    SessionOptions session;
    session.presentation = presentation;
    session.replay = &journal;
    session.fullscreen = options.fullscreen;
    session.ads = journal.ads;
    session.noAds = journal.noAds;
    session.assetRoots = options.assetRoots;
    // A content folder given on the command line wins over the one noted in the journal, for
    // instance when that folder has moved.
    session.contentDir = options.contentDir.empty() ? journal.contentDir : options.contentDir;
    session.language = options.language;
    session.recordAudio = options.recordAudio;
    session.frameWidth = journal.screenWidth;
    session.frameHeight = journal.screenHeight;
    return session;
}

// Plays a journal to be watched: in a window at the pace it was flown, offscreen as fast as it goes.
// It ends a few seconds after the journal's last frame, when the watcher presses the back key or
// closes the window. False when its level cannot be started or its picture or recording cannot be
// written.
bool WatchJournal(const Replay::FlightJournal& journal, const Options& options, Presentation presentation,
                  const std::string& screenshot) {
    GameSession game(ReplaySession(journal, options, presentation));
    game.Boot();
    if (!game.BeginReplay()) {
        Log::error("The replay's level " + std::to_string(journal.level) + " cannot be started");
        return false;
    }
    Engine& engine = game.engine();
    Log::info("Watching a flight of level " + std::to_string(journal.level) + " (the back key stops it)");
    const bool paced = presentation == Presentation::Window;
    const double wallStart = WallClock::current().seconds();
    const double clockStart = engine.time().realtimeSinceStartup;
    std::optional<double> doneAt;
    while (!game.quitRequested()) {
        if (paced) {
            // Each frame when the flight reached it.
            double due = wallStart + (engine.time().realtimeSinceStartup - clockStart);
            double wait = due - WallClock::current().seconds();
            if (wait > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.25)));
        }
        game.StepReplay();
        if (game.ReplayStopAsked() || game.LevelRefused())
            break;
        if (game.ReplayDone()) {
            const double now = engine.time().realtimeSinceStartup;
            if (!doneAt)
                doneAt = now;
            else if (now - *doneAt >= kWatchedResultSeconds)
                break;
        }
    }
    if (!screenshot.empty() && !game.SaveScreenshot(screenshot)) {
        std::cerr << "velomir: the screenshot " << screenshot << " could not be written (the log says why)\n";
        return false;
    }
    return FinishRecording(game, options.recordAudio);
}

// The journal a "watch replay" asks for, read and checked; none (with the reason in the log) when
// there is none or it is refused.
std::optional<Replay::FlightJournal> RequestedJournal(const Replay::WatchRequest& request,
                                                      const std::filesystem::path& dataDir) {
    std::optional<std::filesystem::path> file;
    if (request.kind == Replay::WatchRequest::Kind::Best)
        file = Replay::BestFile(dataDir, request.level);
    else
        file = Replay::LastFlight(dataDir, request.level);
    if (!file) {
        Log::warning("There is no flight of level " + std::to_string(request.level) + " to watch");
        return std::nullopt;
    }
    std::string error;
    std::optional<Replay::FlightJournal> journal = Replay::ReadJournal(*file, error);
    if (!journal)
        Log::error("The replay " + file->string() + " is refused: " + error);
    return journal;
}
} // namespace

// False both when no journal can be had and when its level does not start; the log holds the
// reason in either case. The empty last argument means no screenshot.
bool WatchReplay(const Replay::WatchRequest& request, const Options& options, Presentation presentation,
                 const std::filesystem::path& dataDir) {
    std::optional<Replay::FlightJournal> journal = RequestedJournal(request, dataDir);
    return journal && WatchJournal(*journal, options, presentation, {});
}

int RunReplay(const std::string& file, const Options& options) {
    const double start = WallClock::current().seconds();
    std::string error;
    std::optional<Replay::FlightJournal> journal = Replay::ReadJournal(file, error);
    if (!journal) {
        Log::error("The replay " + file + " is refused: " + error);
        return 1;
    }
    if (!options.headless)
        return WatchJournal(*journal, options, Presentation::Window, options.screenshot) ? 0 : 1;
    // Headless: the flight again as fast as simulate flies it, and the same JSON line.
    Log::setMinimumLevel(LogLevel::Warning);
    // Drawn offscreen only when a picture of the end is asked for.
    const Presentation presentation =
        options.screenshot.empty() ? Presentation::None : Presentation::Offscreen;
    GameSession game(ReplaySession(*journal, options, presentation));
    game.Boot();
    LevelOutcome outcome = game.RunReplay();
    const std::int64_t frames = game.engine().time().frameCount;
    const double wall = WallClock::current().seconds() - start;
    if (!options.screenshot.empty()) {
        // The picture once the result has counted up, as a watcher sees it.
        for (int i = 0; i < static_cast<int>(kWatchedResultSeconds * 60.0); ++i)
            game.StepReplay();
        if (!game.SaveScreenshot(options.screenshot)) {
            std::cerr << "velomir: the screenshot " << options.screenshot
                      << " could not be written (the log says why)\n";
            return 1;
        }
    }
    if (game.LevelRefused() || !outcome.finished) {
        std::cerr << "velomir: the replay of level " << journal->level << " gave no result\n";
        return 1;
    }
    if (!FinishRecording(game, options.recordAudio))
        return 1;
    std::cout << OutcomeJson(journal->level, outcome, frames, wall) << std::endl;
    return 0;
}

void WatchFromGame(std::unique_ptr<GameSession>& game, const Replay::WatchRequest& request,
                   const Options& options, const SessionOptions& session) {
    const UnsavedState unsaved = game ? game->Unsaved() : UnsavedState{};
    game.reset();
    WatchReplay(request, options, session.presentation, session.dataDir);
    game = std::make_unique<GameSession>(session);
    game->Boot();
    game->Restore(unsaved);
    game->OpenShop();
}

namespace {
// One game per save folder: the folder's lock for the rest of the run, or none (with the message)
// when another run holds it past `waitSeconds`.
std::optional<SaveFolderLock> HoldSaveFolder(const std::string& folder, double waitSeconds) {
    const std::string busy = "Velomir is already running with the save folder " + folder;
    SaveFolderLock lock = SaveFolderLock::take(folder);
    if (lock.state() == SaveFolderLock::State::Busy && waitSeconds > 0.0) {
        // Said at once, so that a run which seems to do nothing tells why.
        std::cerr << busy << "; waiting up to " << waitSeconds << " seconds for it to end" << std::endl;
        lock = SaveFolderLock::take(folder, waitSeconds);
    }
    switch (lock.state()) {
    case SaveFolderLock::State::Busy:
        std::cerr << busy << "\n";
        return std::nullopt;
    case SaveFolderLock::State::Unlockable:
        // Nothing can be saved there either; the store says so when it opens.
        Log::warning("The save folder " + folder + " cannot be locked (" + lock.problem() +
                     "); another run on it would not be kept out");
        break;
    case SaveFolderLock::State::Held:
        break;
    }
    return lock;
}
} // namespace

std::string DefaultDataDir() {
    if (std::string folder = Host::DataFolder(); !folder.empty())
        return folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "velomir").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local/share/velomir").string();
    return (std::filesystem::current_path() / "velomir-data").string();
}

int RunGame(const Options& options) {
    SessionOptions session;
    session.presentation = options.headless ? Presentation::Offscreen : Presentation::Window;
    session.seed = options.seed;
    session.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    session.contentDir = options.contentDir;
    session.fullscreen = options.fullscreen;
    session.control = options.control;
    session.autoplay = options.autoplay;
    session.drawEveryFrame = options.stats;
    session.forceIntro = options.forceIntro;
    // Autoplay without a level plays the whole game, menus included.
    session.demo = options.autoplay && !options.level;
    session.ads = options.ads;
    session.noAds = options.noAds;
    session.assetRoots = options.assetRoots;
    session.language = options.language;
    session.recordAudio = options.recordAudio;
    session.audioOffset = options.audioOffset;
    session.musicDir =
        options.musicDir.empty() ? H_MyMusic::DefaultMusicFolder() : std::filesystem::path(options.musicDir);
    auto owned = std::make_unique<GameSession>(session);
    GameSession* game = owned.get();
    Log::info("Velomir started (" + std::string(options.headless ? "headless" : "window") + ", seed " +
              std::to_string(options.seed) + ")");

    FrameTimes frameTimes;
    MemoryMarks memoryMarks;
    // Frames for --screenshot-every, on the run's own clock (it runs on through the frozen result
    // screen, which game time would skip).
    int shotCount = 0;
    double nextShot = options.screenshotEvery;
    std::string failedShot;
    if (options.screenshotEvery > 0.0) {
        std::error_code error;
        std::filesystem::create_directories(options.screenshotDir, error);
        if (error) {
            Log::error("Cannot create the screenshot folder " + options.screenshotDir + ": " +
                       error.message());
            return 1;
        }
    }
    auto frame = [&] {
        if (options.stats)
            frameTimes.begin();
        game->Frame();
        if (options.stats) {
            frameTimes.end(game->engine().subsystem<RenderSystem>());
            memoryMarks.check(game->engine().time().unscaledTime);
        }
        if (options.screenshotEvery > 0.0 && game->engine().time().unscaledTime + 1e-9 >= nextShot) {
            nextShot += options.screenshotEvery;
            char name[32];
            std::snprintf(name, sizeof name, "frame_%05d.png", ++shotCount);
            const std::string file = (std::filesystem::path(options.screenshotDir) / name).string();
            // A frame that cannot be written ends the run: the numbered series would have a hole.
            if (!game->SaveScreenshot(file))
                failedShot = file;
        }
    };
    auto timeUp = [&] {
        return !failedShot.empty() ||
               (options.seconds >= 0.0 && game->engine().time().unscaledTime + 1e-9 >= options.seconds);
    };
    if (options.demo) {
        // What the engine can draw: lit shapes, a ring, a line, particles, texts, an image.
        game->engine().registerScene("Demo", [](Engine& e) { BuildDemoScene(e); });
        game->engine().loadSceneNow("Demo");
        // The demo never ends by itself, and headless nobody is there to close it.
        const bool endless = options.headless && options.seconds < 0.0;
        if (endless)
            Log::info("The headless demo runs for " + std::to_string(static_cast<int>(kHeadlessDemoSeconds)) +
                      " seconds (--seconds sets another length)");
        while (!game->quitRequested() && !timeUp() &&
               !(endless && game->engine().time().unscaledTime + 1e-9 >= kHeadlessDemoSeconds))
            frame();
    } else if (options.level) {
        // Straight into the level asked for; its result ends the way.
        int level = *options.level;
        game->Boot();
        // From a menu the level starts within a frame: its start counts as one.
        double startedAt = WallClock::current().seconds();
        if (!game->StartLevel(level)) {
            std::cerr << "velomir: level " << level << " cannot be started\n";
            return 1;
        }
        double longestStartFrame = WallClock::current().seconds() - startedAt;
        int startFrames = 1, longestStartIndex = 0;
        bool judged = false;
        bool reported = false;
        while (!game->quitRequested() && !timeUp()) {
            double frameStart = WallClock::current().seconds();
            frame();
            if (game->LevelRefused()) {
                std::cerr << "velomir: level " << level << " cannot be started (the log says why)\n";
                return 1;
            }
            LevelOutcome outcome = game->Outcome();
            if (options.stats && !judged) {
                const double took = WallClock::current().seconds() - frameStart;
                if (took > longestStartFrame) {
                    longestStartFrame = took;
                    longestStartIndex = startFrames;
                }
                ++startFrames;
                if (game->JudgedNotes() > 0 || outcome.finished) {
                    judged = true;
                    char line[160];
                    std::snprintf(
                        line, sizeof line,
                        "Level start: longest frame %.1f ms (frame %d) over the %d frames up to the "
                        "first judged note",
                        longestStartFrame * 1000.0, longestStartIndex, startFrames);
                    Log::info(line);
                }
            }
            if (Replay::WatchRequested()) {
                // Straight into a level, its result ends the way: watching it is the last thing.
                Replay::WatchRequest request = *Replay::TakeWatchRequest();
                owned.reset();
                game = nullptr;
                WatchReplay(request, options, session.presentation, session.dataDir);
                return 0;
            }
            if (outcome.finished && !reported) {
                logOutcome(level, outcome);
                reported = true;
                // Headless with no time given, nobody is there to quit: the result is the end.
                if (options.headless && options.seconds < 0.0)
                    break;
            }
            if (options.headless && options.seconds < 0.0 && !reported &&
                game->engine().time().unscaledTime >= kLevelTimeout) {
                std::cerr << "velomir: level " << level << " gave no result within " << kLevelTimeout
                          << " seconds\n";
                return 1;
            }
        }
    } else {
        // The whole game from its first scene: logo, intro on a first run, home, shop, levels.
        game->BootGame();
        bool shown = false;
        std::string scene;
        // Headless and untimed, nobody will quit: without a player the game stops at the home
        // screen; the demo stops with the last level's result.
        const bool untimed = options.headless && options.seconds < 0.0;
        const double bound = options.autoplay ? kHeadlessDemoGameSeconds : kHeadlessMenuSeconds;
        if (untimed && !options.autoplay)
            Log::info("Headless without a player the game runs for " +
                      std::to_string(static_cast<int>(bound)) +
                      " seconds (--seconds sets another length, --autoplay plays it)");
        bool lastResult = false;
        while (!game->quitRequested() && !timeUp() && !lastResult &&
               !(untimed && game->engine().time().unscaledTime + 1e-9 >= bound)) {
            frame();
            if (game->engine().activeSceneName() != scene) {
                scene = game->engine().activeSceneName();
                char at[32];
                std::snprintf(at, sizeof at, "%.2f", game->engine().time().unscaledTime);
                Log::info("Scene " + scene + " at " + at + " s");
            }
            // Each result once, as it comes up.
            GameManager* gm = GameManager::instance;
            // A level the demo cannot fly is refused once; back in the shop the demo ends, failing,
            // rather than asking for it again and again.
            if (session.demo && game->LevelRefused() && gm && gm->state == GameManager::GameState::InShop) {
                std::cerr << "velomir: level " << gm->m_currentLevel.sceneIndex
                          << " cannot be started (the log says why); the demo ends\n";
                return 1;
            }
            bool visible = gm && gm->m_scoreSystem && gm->m_scoreSystem->object().activeSelf() &&
                           gm->m_scoreSystem->LastResult();
            if (visible && !shown) {
                logOutcome(gm->m_currentLevel.sceneIndex, game->Outcome());
                lastResult = untimed && gm->m_currentLevel.sceneIndex == 9;
            }
            shown = visible;
            if (Replay::WatchRequested()) {
                // Watching takes the screen: this game ends (writing the journal of its flight), the
                // journal plays in a game of its own apart from the progress, and a new game opens
                // on the shop.
                Replay::WatchRequest request = *Replay::TakeWatchRequest();
                WatchFromGame(owned, request, options, session);
                game = owned.get();
                scene.clear();
                shown = false;
            }
        }
    }
    if (options.stats)
        frameTimes.print();
    if (!failedShot.empty()) {
        std::cerr << "velomir: the screenshot " << failedShot << " could not be written (the log says why)\n";
        return 1;
    }
    if (!options.screenshot.empty() && !game->SaveScreenshot(options.screenshot)) {
        std::cerr << "velomir: the screenshot " << options.screenshot
                  << " could not be written (the log says why)\n";
        return 1;
    }
    if (!FinishRecording(*game, options.recordAudio))
        return 1;
    Log::info("Velomir stopped after " + std::to_string(game->engine().time().frameCount) + " frames");
    return 0;
}

namespace {
// "A:B" with 0 <= A <= B, both decimal numbers of seconds.
std::optional<std::pair<float, float>> ParseSpan(const std::string& text) {
    auto colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::optional<double> a = DecimalNumber(text.substr(0, colon));
    std::optional<double> b = DecimalNumber(text.substr(colon + 1));
    if (!a || !b || *a < 0.0 || *b < *a || !std::isfinite(static_cast<float>(*b)))
        return std::nullopt;
    return std::make_pair(static_cast<float>(*a), static_cast<float>(*b));
}
} // namespace

int RunSimulation(const SimulationOptions& simulation, const Options& options) {
    const int level = simulation.song.empty() ? simulation.level : GameManager::kCustomLevel;
    const double start = WallClock::current().seconds();
    // The simulation's output is its JSON line; keep the console to warnings and errors.
    Log::setMinimumLevel(LogLevel::Warning);
    SessionOptions session;
    // The plot is drawn by the renderer, offscreen; a run without one draws nothing at all.
    session.presentation = simulation.plot.empty() ? Presentation::None : Presentation::Offscreen;
    session.seed = options.seed;
    session.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    session.contentDir = options.contentDir;
    session.autoplay = simulation.autoplay;
    session.control = options.control;
    session.ads = options.ads;
    session.noAds = options.noAds;
    session.assetRoots = options.assetRoots;
    if (!simulation.missBetween.empty())
        session.missBetween = ParseSpan(simulation.missBetween);
    session.recordAudio = options.recordAudio;
    session.audioOffset = options.audioOffset;
    session.language = options.language;
    GameSession game(session);
    game.Boot();
    std::optional<PracticeSettings> practice;
    if (simulation.practice > 0) {
        practice.emplace();
        practice->speed = static_cast<float>(simulation.practice) / 100.0f;
        practice->fromSeconds = simulation.from;
        practice->healthLoss = !simulation.noHealthLoss;
    }
    if (!simulation.song.empty()) {
        if (std::string why; !SetUpImportedSong(game.engine(), simulation.song, session.dataDir, why)) {
            std::cerr << "velomir: the song " << simulation.song << " cannot be flown: " << why << "\n";
            return 1;
        }
    }
    if (!game.StartLevel(level, practice)) {
        std::cerr << "velomir: level " << level << " cannot be started\n";
        return 1;
    }
    ResultChoices choices;
    choices.revive = simulation.onFail == "revive";
    choices.takeOffer = simulation.takeOffer;
    LevelOutcome outcome = game.RunLevel(kLevelTimeout, choices);
    if (game.LevelRefused()) {
        std::cerr << "velomir: level " << level << " cannot be started (the log says why)\n";
        return 1;
    }
    if (!simulation.plot.empty() && !game.WriteAccuracyPlot(simulation.plot)) {
        std::cerr << "velomir: the accuracy plot could not be written to " << simulation.plot << "\n";
        return 1;
    }
    if (!FinishRecording(game, options.recordAudio))
        return 1;
    // One last try of what could not be written, then the truth about it: a result that is not in
    // the save file must not pass for one that is.
    PreferenceStore& prefs = game.engine().preferences();
    prefs.retryWrites();
    double wall = WallClock::current().seconds() - start;
    // Where the save is copied out after it is written (the browser's IndexedDB), it counts as
    // saved once the copy is there.
    outcome.saved = prefs.allSaved() && Host::WaitForKeptSaves(kSaveCopySeconds);
    std::cout << OutcomeJson(level, outcome, game.engine().time().frameCount, wall) << std::endl;
    if (!outcome.finished)
        return 1;
    if (!outcome.saved) {
        std::cerr << "velomir: the result of level " << level << " could not be saved to "
                  << prefs.file().string() << " (the log says why)\n";
        return kResultNotSaved;
    }
    return 0;
}

int Main(int argc, char** argv) {
    CLI::App cli{"Velomir: fly through the notes of a song"};
    cli.set_version_flag("--version", std::string("velomir ") + VELOMIR_VERSION);
    cli.require_subcommand(0, 1);
    Options options;
    cli.add_flag("--headless", options.headless,
                 "Run without a window (fixed 1/60 s frames, sound mixed per frame)");
    cli.add_option("--seconds", options.seconds, "Quit after this many seconds of frames")
        ->check(Seconds(0.0));
    cli.add_option("--seed", options.seed, "Seed of the game's random numbers")->check(SeedNumber());
    cli.add_option("--data-dir", options.dataDir,
                   "Folder of the save file (default: " + DefaultDataDir() + ")");
    const char* waitHelp = "Wait up to this many seconds for another run on the same save folder to end";
    cli.add_option("--wait-for-save", options.waitForSave, waitHelp)->check(Seconds(0.0));
    const char* contentHelp = "A folder of content read before the game's own, laid out like it "
                              "(charts/song0.sm, songs/song0.json, songs/song0.wav)";
    cli.add_option("--content", options.contentDir, contentHelp)->check(CLI::ExistingDirectory);
    cli.add_option("--level", options.level, "Start straight into level N (0 to 9)")
        ->check(WholeNumber(0, 9));
    cli.add_option("--music-dir", options.musicDir,
                   "Folder of your music for the shop's \"My music\" page (default: " +
                       H_MyMusic::DefaultMusicFolder().string() + ")");
    cli.add_flag("--force-intro", options.forceIntro, "Play the intro even when it has been played");
    cli.add_option(
           "--screenshot-every",
           [&](const CLI::results_t& values) {
               // Both checked already, below.
               options.screenshotEvery = std::stod(values.at(0));
               options.screenshotDir = values.at(1);
               return true;
           },
           "Write a numbered frame (frame_00001.png, ...) every S seconds into DIR")
        ->expected(2)
        ->type_name("S DIR")
        ->check(Seconds(0.0, std::nullopt, true).application_index(0))
        ->check(OutputFolderPath().application_index(1));
    cli.add_option("--screenshot", options.screenshot, "Write the last frame to this PNG file at exit")
        ->check(OutputFilePath());
    cli.add_option("--record-audio", options.recordAudio,
                   "Write what was played to this WAV file, and the clips started to FILE.json")
        ->check(OutputFilePath());
    const char* offsetHelp = "Audio offset of this run in milliseconds (-300 to 300), over the saved "
                             "one and not saved: notes are judged this much later against the song";
    cli.add_option("--audio-offset", options.audioOffset, offsetHelp)
        ->check(WholeNumber(-300, 300, "milliseconds"));
    cli.add_option("--control", options.control,
                   "Steering of this run: gyro (mouse, keys, controller) or stick; not saved")
        ->check(CLI::IsMember({"gyro", "stick"}));
    cli.add_flag("--fullscreen", options.fullscreen, "Fill the screen");
    cli.add_flag("--stats", options.stats, "Print frame-time percentiles at exit");
    cli.add_flag("--demo", options.demo, "Show the engine's demo scene instead of the game");
    cli.add_flag("--autoplay", options.autoplay,
                 "Let the autoplay pilot fly; without --level it plays the whole game as a demo");
    const std::vector<std::string> adModes = {"fill", "none", "close-early", "error", "slow"};
    const char* adsHelp =
        "How the local rewarded-video service behaves: fill (default), none (no video loads), "
        "close-early (videos close before their reward), error (videos fail while showing), "
        "slow (loads take several seconds)";
    cli.add_option("--ads", options.ads, adsHelp)->check(CLI::IsMember(adModes));
    cli.add_flag("--no-ads", options.noAds, "Ad-free mode: the game offers no videos");
    const char* assetsHelp = "Folder of the game's assets (default: beside the executable)";
    cli.add_option("--assets", options.assets, assetsHelp);
    cli.add_option("--language", options.language,
                   "Interface language of this run: zh (Chinese) or en-US (English); not stored")
        ->check(CLI::IsMember({"zh", "en-US"}));
    cli.add_flag(
        "--windowed", [&](std::int64_t) { options.fullscreen = false; }, "Run in a window (the default)");

    auto* chart = cli.add_subcommand("chart", "Parse a StepMania chart and print it as JSON");
    std::string chartFile;
    std::optional<std::string> recordsFile;
    chart->add_option("FILE", chartFile, "The chart (.sm)")->required();
    chart->add_option("--records", recordsFile, "A song's note-record file: print the paired notes instead");

    auto* simulate =
        cli.add_subcommand("simulate", "Fly a level headless as fast as possible; print its result");
    SimulationOptions simulation;
    auto* simulatedLevel =
        simulate->add_option("--level", simulation.level, "The level (0 to 9)")->check(WholeNumber(0, 9));
    auto* simulatedSong =
        simulate
            ->add_option("--song", simulation.song, "An imported song's id (velomir import) to fly instead")
            ->excludes(simulatedLevel);
    simulate->add_flag("--autoplay", simulation.autoplay, "Let the autoplay pilot fly");
    simulate
        ->add_option("--miss-between", simulation.missBetween,
                     "A:B: the pilot steers away from the notes due between A and B seconds of the song")
        ->check(CLI::Validator(
            [](std::string& value) {
                return ParseSpan(value)
                           ? std::string()
                           : "must be A:B, two numbers of seconds with 0 <= A <= B, not \"" + value + "\"";
            },
            "A:B"));
    simulate->add_option("--on-fail", simulation.onFail, "What the player presses on the revive offer")
        ->check(CLI::IsMember({"revive", "skip"}));
    simulate->add_flag("--take-offer", simulation.takeOffer, "Accept the result's reward offer");
    auto* practice = simulate
                         ->add_option("--practice", simulation.practice,
                                      "Fly a practice at SPEED percent of the level's pace (100, 75 or 50)")
                         ->check(WholeNumber(50, 100, "percent"))
                         ->check(CLI::IsMember({100, 75, 50}));
    practice->excludes(simulatedSong);
    simulate->add_option("--from", simulation.from, "The practice starts from this second of the song")
        ->check(Seconds(0.0))
        ->needs(practice);
    simulate->add_flag("--no-health-loss", simulation.noHealthLoss, "In the practice misses cost no health")
        ->needs(practice);
    simulate
        ->add_option("--plot", simulation.plot,
                     "Write the flight's accuracy plot (distance from the rings' centres over the "
                     "song) to this PNG file")
        ->check(OutputFilePath());
    simulate
        ->add_option("--language", options.language,
                     "Language of the plot's labels: zh (Chinese) or en-US (English); not stored")
        ->check(CLI::IsMember({"zh", "en-US"}));
    simulate->add_option("--audio-offset", options.audioOffset, offsetHelp)
        ->check(WholeNumber(-300, 300, "milliseconds"));
    simulate->add_option("--control", options.control, "Steering of this run: gyro or stick; not saved")
        ->check(CLI::IsMember({"gyro", "stick"}));
    simulate->add_option("--seed", options.seed, "Seed of the game's random numbers")->check(SeedNumber());
    simulate->add_option("--data-dir", options.dataDir, "Folder of the save file");
    simulate->add_option("--wait-for-save", options.waitForSave, waitHelp)->check(Seconds(0.0));
    simulate->add_option("--content", options.contentDir, contentHelp)->check(CLI::ExistingDirectory);
    simulate->add_option("--ads", options.ads, adsHelp)->check(CLI::IsMember(adModes));
    simulate->add_flag("--no-ads", options.noAds, "Ad-free mode: the game offers no videos");
    simulate->add_option("--assets", options.assets, assetsHelp);
    simulate
        ->add_option("--record-audio", options.recordAudio,
                     "Write what was played to this WAV file, and the clips started to FILE.json")
        ->check(OutputFilePath());

    auto* replay = cli.add_subcommand(
        "replay", "Fly a flight's journal again: in a window, or headless printing simulate's JSON");
    std::string replayFile;
    replay->add_option("FILE", replayFile, "The journal (replays/ in the data folder)")->required();
    replay->add_flag("--headless", options.headless,
                     "Replay as fast as possible without a window and print the result as JSON");
    replay->add_option("--screenshot", options.screenshot, "Write the last frame to this PNG file at exit")
        ->check(OutputFilePath());
    replay->add_option("--assets", options.assets, assetsHelp);
    replay->add_option("--content", options.contentDir, contentHelp)->check(CLI::ExistingDirectory);
    replay->add_option("--language", options.language, "Interface language of the replay: zh or en-US")
        ->check(CLI::IsMember({"zh", "en-US"}));
    replay->add_flag("--fullscreen", options.fullscreen, "Fill the screen");

    AuthorCommands author(cli);
    ImportCommand import(cli);

    std::string pagesFolder;
    int pageWidth = 512, pageHeight = 384;
    CLI::App* pages =
        cli.add_subcommand("book-pages", "Render the level book's page pictures from the levels");
    pages->add_option("folder", pagesFolder, "Folder the pictures are written to (page0.png ...)")
        ->required();
    pages->add_option("--width", pageWidth, "Width of a picture in pixels")
        ->check(WholeNumber(16, 2048, "pixels"));
    pages->add_option("--height", pageHeight, "Height of a picture in pixels")
        ->check(WholeNumber(16, 2048, "pixels"));
    RefuseEmptyValues(cli);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The message goes where the host shows it too (the page of a browser run).
        std::ostringstream refusal;
        const int status = cli.exit(e, std::cout, refusal);
        std::cerr << refusal.str();
        if (status != 0)
            Host::OptionsRefused(refusal.str());
        return status;
    }
    if (pages->parsed())
        return RunBookPages(pagesFolder, pageWidth, pageHeight);
    if (chart->parsed())
        return RunChartCommand(chartFile, recordsFile, std::cout, std::cerr);
    if (import.parsed())
        return import.Run(DefaultDataDir(), std::cout, std::cerr);
    // Held until the run ends. A replay flies from its journal's progress in memory and opens no
    // save folder, so any number of them may run beside a game.
    std::optional<SaveFolderLock> saveFolder;
    if (!replay->parsed()) {
        const std::string folder = author.parsed()           ? author.DataDir(options)
                                   : options.dataDir.empty() ? DefaultDataDir()
                                                             : options.dataDir;
        saveFolder = HoldSaveFolder(folder, options.waitForSave);
        if (!saveFolder)
            return 1;
    }
    // The authoring tools read and write the files they are given, not the game's assets.
    if (author.parsed())
        return author.Run(options);
    std::string assetsError;
    auto roots = FindAssetRoots(options.assets, ExecutableDir(), assetsError);
    if (!roots) {
        std::cerr << "velomir: " << assetsError << "\n";
        return 1;
    }
    options.assetRoots = std::move(*roots);
    if (simulate->parsed() && simulatedLevel->count() == 0 && simulatedSong->count() == 0)
        return cli.exit(CLI::RequiredError("--level or --song"));
    if (simulate->parsed())
        return RunSimulation(simulation, options);
    if (replay->parsed())
        return RunReplay(replayFile, options);
    return RunGame(options);
}

} // namespace Corvane::Velomir::App
