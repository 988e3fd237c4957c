#pragma once
// One run of the game: the engine with its backends, the game's content, the game manager booted
// from its template, and (for --level and simulate) a level started straight away.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "flow/Practice.h"
#include "platform/core/Engine.h"
#include "replay/FlightJournal.h"

namespace Corvane::Velomir::ScoreSystem {
class ScoreSystem;
}
namespace Corvane::Velomir::Replay {
class FlightRecorder;
class FlightPlayback;
} // namespace Corvane::Velomir::Replay

namespace Corvane::Velomir::App {

enum class Presentation {
    Window,    // a real window, real sound, wall-clock frames
    Offscreen, // fixed 1/60 s frames drawn offscreen (screenshots), sound mixed per frame
    None       // fixed frames, nothing drawn, sound mixed per frame (simulation)
};

struct SessionOptions {
    Presentation presentation = Presentation::Window;
    std::uint64_t seed = 1;
    std::string dataDir;
    // A folder of content searched before the game's own (an author trying a chart, a song's
    // records or its music without rebuilding); empty for none.
    std::string contentDir;
    bool fullscreen = false;
    std::string control; // "gyro", "stick" (for this run, not saved) or empty (the saved setting)
    // The autoplay pilot flies every level.
    bool autoplay = false;
    // Offscreen: draw every frame (for frame-time figures) rather than only the picture asked for.
    bool drawEveryFrame = false;
    // With autoplay and the whole game: a demo player taps through the screens as a player would.
    bool demo = false;
    // The intro plays on every run, not only the first.
    bool forceIntro = false;
    // How the local rewarded-video service behaves (--ads), and ad-free mode (--no-ads).
    std::string ads = "fill";
    bool noAds = false;
    // The asset folders, searched in order; empty: the ones the build was made from (tests).
    std::vector<std::filesystem::path> assetRoots;
    // The autoplay pilot steers away from the notes due in this span of the song (seconds), so a
    // tester can make a flight fail or lose its combo where they want.
    std::optional<std::pair<float, float>> missBetween;
    // The interface language of this run (--language), applied over the stored one and not
    // stored; empty: the stored language, else the system's.
    std::string language;
    // The size of the offscreen frame (Presentation::Offscreen), for pictures at a phone's size.
    int frameWidth = 1280;
    int frameHeight = 720;
    // --record-audio: a WAV file of everything the mixer plays, and beside it (same name, .json)
    // the list of clips it started; empty for none.
    std::filesystem::path recordAudio;
    // Every flight's input journal goes to the data folder's replays/ (none without a data folder).
    bool journal = true;
    // Replay this journal instead of playing: the game runs from the progress and the seed it
    // holds, in memory only (no save file, no analytics record, no journal of its own), and its
    // frames take their time and input from it. The journal must outlive the session.
    const Replay::FlightJournal* replay = nullptr;
    // --audio-offset: milliseconds of audio offset for this run, over the stored setting (not
    // stored); empty: the player's own.
    std::optional<int> audioOffset;
    // The folder the shop's "My music" page imports from (--music-dir, or the desktop's music folder
    // in a player's game); empty: none.
    std::filesystem::path musicDir;
};

// What the simulated player presses on the result screen.
struct ResultChoices {
    // On the revive offer: revive (when the button takes a tap) or skip.
    bool revive = false;
    // Accept the result's reward offer once it can be taken.
    bool takeOffer = false;
};

struct LevelOutcome {
    bool finished = false;
    bool success = false;
    int hits = 0;
    int maxHits = 0;
    int comboMax = 0;
    int longAddition = 0;
    int longMaxAddition = 0;
    float completion = 0.0f;
    std::string grade;
    int totalScore = 0;
    int crystals = 0;
    std::optional<double> failedAt;
    int revives = 0;
    std::string nextLevel;
    // The judged notes per band of the accuracy record.
    int perfect = 0;
    int great = 0;
    int good = 0;
    int miss = 0;
    // The crystal balance after the result, and whether everything the run changed is in the save
    // file (never for a replay, which saves nothing).
    int balance = 0;
    bool saved = false;
    // The analytics events the run wrote, oldest first, as the local record holds them.
    std::vector<nlohmann::ordered_json> events;
    // A practice flight: what was asked for and how each note went.
    std::optional<PracticeSettings> practice;
    PracticeRecord practiceRecord;
};

// What of a player's game lives in memory only, not in the save: a game rebuilt around a watched
// replay takes it over from the one that ended, and a flight's journal keeps it for the replay.
struct UnsavedState {
    // A revive's video is owed to the next result.
    bool reviveVideoOwed = false;
};

class GameSession {
public:
    explicit GameSession(const SessionOptions& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    Platform::Engine& engine() { return *m_engine; }

    // Builds the game manager straight from its template (its components start in the next frame);
    // the caller then starts a level.
    void Boot();
    // After Boot: loads the shop, as the game does coming back from a level.
    void OpenShop();
    // What this game holds in memory only; after Boot, takes over what an ended game held.
    UnsavedState Unsaved() const;
    void Restore(const UnsavedState& unsaved);
    // Loads the first scene: the logo card, then the game manager, the intro or the home screen.
    void BootGame();
    // Starts level `index` through the level catalogue (with aeroplane `plane`, else the one
    // chosen); the level is unlocked for this run when it is not yet (a tester's shortcut past the
    // level book). False when it cannot start. With `practice`, a practice of the level instead.
    bool StartLevel(int index, const std::optional<PracticeSettings>& practice = std::nullopt,
                    std::optional<int> plane = std::nullopt);
    // A replay session: starts the journal's level and runs its frames, pressing what its scripted
    // player pressed, until every frame has run; the outcome of the flight it recorded.
    LevelOutcome RunReplay();
    // The same a frame at a time (a window paces them): BeginReplay starts the level (false when it
    // cannot start), StepReplay runs one frame. Past the journal's end frames go on with its last
    // step and no input, so the result it ended on stays up for the watcher.
    bool BeginReplay();
    void StepReplay();
    bool ReplayDone() const;
    // The watcher pressed the back key.
    bool ReplayStopAsked() const;
    // Ends the journal of the flight in progress and writes it (the session does it by itself when
    // the flight is left for a menu, when the next begins and when it ends); the file written, or
    // none.
    std::optional<std::filesystem::path> FinishJournal();
    // The last journal this session wrote.
    const std::optional<std::filesystem::path>& LastJournal() const { return m_lastJournal; }
    // Runs frames until the level's result is billed, the player quits, or `maxSeconds` of game
    // time have passed, pressing on the result screen what `choices` say; fills the outcome.
    LevelOutcome RunLevel(double maxSeconds, const ResultChoices& choices = {});
    // One frame.
    void Frame();
    // The level's figures so far; `finished` once its result is shown.
    LevelOutcome Outcome() const;
    // Notes of the running level judged so far (hit or missed).
    int JudgedNotes() const;
    // The level asked for was refused at set-up (its song cannot be flown); no result will come.
    bool LevelRefused() const;
    bool quitRequested() const;

    // Ends the audio recording (nothing without one): the WAV file whole, then beside it the list of
    // clips the mixer started; false (the log says why) when either could not be written, and then
    // no list is written. Once only: the session does it when it ends, unless it was done.
    bool WriteAudioRecord();

    // Draws the accuracy plot of the last level flown over the whole frame and writes it as a PNG;
    // false (and a line in the log) when there is no renderer or the file cannot be written.
    bool WriteAccuracyPlot(const std::string& file);

    // Writes the last drawn frame; false when nothing was drawn.
    bool SaveScreenshot(const std::string& file);

private:
    // Where a simulated player is in taking the result's reward offer.
    struct OfferSteps {
        enum Step { WaitForButton, Confirm, WaitForReward } step = WaitForButton;
        int frames = 0;
        int crystalsBefore = 0;
    };
    void PressRebornChoice(ScoreSystem::ScoreSystem& score, bool revive);
    // One frame's step of taking the offer; false once it is done (or cannot be taken).
    bool WorkRewardOffer(ScoreSystem::ScoreSystem& score, OfferSteps& offer);
    void SetUpBackends();
    void AddAutoPilot();
    // Notes the game time at which health ran out.
    void NoteFailure();

    // Things a run adds once the game manager exists (it appears a few seconds into a boot).
    void AttachToGameManager();
    void BeginJournal(int level, int plane);
    void NotePress(Replay::Press press);
    void ApplyPress(Replay::Press press);

    SessionOptions m_options;
    bool m_attached = false;
    // The audio recording has been finished (WriteAudioRecord), well or not.
    bool m_audioRecordDone = false;
    std::unique_ptr<Platform::Engine> m_engine;
    std::optional<double> m_failedAt;
    std::unique_ptr<Replay::FlightRecorder> m_recorder;
    std::unique_ptr<Replay::FlightPlayback> m_playback;
    int m_journalLevel = 0;
    int m_billingsAtJournal = 0;
    bool m_journalSawPlaying = false;
    std::optional<std::filesystem::path> m_lastJournal;
};

// The outcome as the one JSON object `velomir simulate` prints.
std::string OutcomeJson(int level, const LevelOutcome& outcome, std::int64_t frames, double wallSeconds);

} // namespace Corvane::Velomir::App
