/*
 * Runs the game on an engine it owns: at a window, headless, or as the replay of a recorded
 * flight. The constructor settles options, asset roots, preferences and backends; Boot or BootGame
 * then brings up the game manager, and AttachToGameManager hooks the run's language, ads, journal
 * and autopilot into it once it exists. From there Frame is the common step: RunLevel and
 * RunReplay loop over it and read the result through Outcome. A journal opens when a level starts
 * and closes in Frame, at the next start or in the destructor. Setting overrides and asset roots
 * are process-wide, so two sessions at once would disturb each other.
 */
#include "app/GameSession.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/DemoPlayer.h"
#include "content/Content.h"
#include "content/ReplayButtons.h"
#include "content/StartScreens.h"
#include "control/AutoPilot.h"
#include "control/ControlManager.h"
#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "flow/LoadingController.h"
#include "notes/H_LongNote.h"
#include "notes/H_NoteManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/CameraFader.h"
#include "platform/anim/TweenSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/FileWrite.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/host/Host.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/RewardVideoService.h"
#include "platform/subsystems/StandardSubsystems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "replay/FlightRecorder.h"
#include "replay/JournalFolder.h"
#include "replay/WatchRequest.h"
#include "scoring/AccuracyPlot.h"
#include "scoring/Combo.h"
#include "scoring/HealthSystem.h"
#include "scoring/ScoreLevel.h"
#include "scoring/ScoreSystem.h"
#include "services/AdManager.h"
#include "settings/LocalizationManager.h"
#include "settings/Setting.h"
#include "shop/PromptWindow.h"

namespace Corvane::Velomir::App {

using namespace Platform;

// The order matters: a replay first rewrites m_options, and the later steps read the seed, audio
// offset and journal flag from there rather than from `options`. The journal is held by pointer
// and read again in BeginReplay, so the caller must keep it alive until then.
GameSession::GameSession(const SessionOptions& options) : m_options(options) {
    if (const Replay::FlightJournal* replay = options.replay) {
        // The flight as it was flown: its seed, its audio offset, its pilot's input (in the
        // journal, so no pilot of our own), no journal and no file of our own.
        m_options.seed = replay->seed;
        m_options.audioOffset = replay->settings.audioOffset;
        m_options.autoplay = false;
        m_options.demo = false;
        m_options.missBetween.reset();
        m_options.control.clear();
        m_options.journal = false;
    }
    Settings::Setting::SetAudioOffsetOverride(m_options.audioOffset);
    // --control steers this run only; the saved mode stays the player's. A replay steers as its
    // flight was steered, whatever the progress it was flown from has saved.
    std::optional<InputController::ControlMode> control;
    // The journal keeps the mode as a plain int, written by the matching cast in BeginJournal.
    // Renumbering ControlMode would therefore make existing journals steer in the wrong mode.
    if (options.replay)
        control = static_cast<InputController::ControlMode>(options.replay->settings.controlMode);
    else if (m_options.control == "stick")
        control = InputController::ControlMode::Joystick;
    else if (m_options.control == "gyro")
        control = InputController::ControlMode::Gyro;
    // Stays empty when neither a replay nor --control names a mode, so a session without one also
    // sets the override to nothing.
    Settings::Setting::SetControlModeOverride(control);
    // An author's own folder first, then the game's assets (generated content, synthesised audio,
    // before what authors wrote by hand).
    std::vector<std::filesystem::path> roots;
    if (!options.contentDir.empty())
        roots.emplace_back(options.contentDir);
    // Roots given by the caller replace both built-in folders rather than add to them; the
    // author's folder stays in front either way.
    if (options.assetRoots.empty()) {
        roots.emplace_back(VELOMIR_GENERATED_ASSETS);
        roots.emplace_back(VELOMIR_SOURCE_ASSETS);
    } else {
        roots.insert(roots.end(), options.assetRoots.begin(), options.assetRoots.end());
    }
    Resources::setRoots(std::move(roots));
    EngineOptions engineOptions;
    // Headless here means without a window, not without drawing: Offscreen still gets a renderer
    // in SetUpBackends, None gets none.
    engineOptions.headless = options.presentation != Presentation::Window;
    engineOptions.seed = m_options.seed;
    m_engine = std::make_unique<Engine>(engineOptions);
    if (options.replay) {
        // The progress the flight was flown from, in memory: watching changes nothing saved.
        auto store = std::make_unique<PreferenceStore>();
        // A stored value is an int or a string. If preferences gain another type, it needs a
        // branch here, since std::get throws when the variant holds something else.
        for (const auto& [key, value] : options.replay->preferences) {
            if (const int* number = std::get_if<int>(&value))
                store->setInt(key, *number);
            else
                store->setString(key, std::get<std::string>(value));
        }
        m_engine->setPreferences(std::move(store));
    } else {
        std::filesystem::path dataDir = options.dataDir;
        m_engine->setPreferences(PreferenceStore::open(dataDir / "prefs.db"));
    }
    SetUpBackends();
    // The recorder exists only when there is a folder to write to and an input system to record. A
    // replay has already cleared the journal flag, so it does not record itself.
    if (m_options.journal && !m_options.dataDir.empty())
        if (auto* input = m_engine->subsystem<InputSystem>())
            m_recorder = std::make_unique<Replay::FlightRecorder>(*m_engine, *input);
    Replay::SetJournaling(m_recorder != nullptr);
    Content::SetStartOptions({options.forceIntro});
    Content::RegisterGame(*m_engine);
}

// The order matters. The journal is finished while the game manager and its score can still be
// read, then playback and recorder go before the objects. The audio record follows while the
// engine is alive, as m_engine is released only after this body. The overrides are cleared last so
// the next session in this process does not inherit them.
GameSession::~GameSession() {
    FinishJournal();
    m_playback.reset();
    m_recorder.reset();
    Replay::SetJournaling(false);
    // Objects first: their last callbacks still reach the subsystems.
    m_engine->destroyAllObjects();
    WriteAudioRecord();
    Settings::Setting::SetAudioOffsetOverride(std::nullopt);
    Settings::Setting::SetControlModeOverride(std::nullopt);
}

// Closes the recording and writes the list of started clips beside it. Returns true when there was
// nothing to do, false when the recording or the list failed. The work is done once, so when this
// has been called before, the destructor's call does nothing; the first call is the one whose
// result tells how it went.
bool GameSession::WriteAudioRecord() {
    auto* audio = m_engine->subsystem<AudioSystem>();
    if (m_options.recordAudio.empty() || !audio || m_audioRecordDone)
        return true;
    // Set before the work, so a failed attempt is not repeated from the destructor.
    m_audioRecordDone = true;
    audio->mixer().update();
    // The list describes the recording: none without it.
    if (!audio->finishRecording())
        return false;
    nlohmann::ordered_json clips = nlohmann::ordered_json::array();
    for (const StartedClip& started : audio->startedClips()) {
        nlohmann::ordered_json entry;
        entry["clip"] = started.name;
        entry["sample"] = started.mixerFrame;
        // A negative cue marks a clip that belongs to no note. For the others the two positions
        // can be compared: at 48000 samples a second, sample 48480 against judgedSample 48000 is a
        // start 10 ms after the judging.
        if (started.cue >= 0) {
            entry["note"] = started.cue;
            entry["noteTime"] = started.cueSeconds;
            // Where a start at the moment of judging would have landed.
            entry["judgedSample"] = started.requestFrame;
        }
        clips.push_back(std::move(entry));
    }
    nlohmann::ordered_json json;
    json["recording"] = m_options.recordAudio.filename().string();
    json["sampleRate"] = audio->sampleRate();
    json["clips"] = std::move(clips);
    std::filesystem::path file = m_options.recordAudio;
    // The list lies beside the recording under the same name: "run.wav" gets "run.json".
    file.replace_extension(".json");
    std::string why;
    // `why` is worded to follow "it" in the message below.
    if (!WriteFileWhole(file, json.dump(1) + "\n", &why)) {
        Log::error("The list of started clips could not be written to " + file.string() + ": it " + why);
        return false;
    }
    return true;
}

// Chooses the engine's backends from the presentation. Window draws every frame and may take a
// game controller; Offscreen draws at the requested frame size, and every frame only when asked;
// None leaves the render options empty. The event system is then given its way from a tap to a 3D
// object.
void GameSession::SetUpBackends() {
    Engine& engine = *m_engine;
    std::optional<RenderOptions> render;
    if (m_options.presentation != Presentation::None) {
        render.emplace();
        render->headless = m_options.presentation == Presentation::Offscreen;
        render->window.fullscreen = m_options.fullscreen;
        if (m_options.presentation == Presentation::Offscreen) {
            render->window.width = m_options.frameWidth;
            render->window.height = m_options.frameHeight;
        }
        // When this is off, frames pass undrawn and SaveScreenshot has to draw one itself.
        render->drawEveryFrame = m_options.presentation == Presentation::Window || m_options.drawEveryFrame;
    }
    // Has to be filled in before `render` is moved into the subsystem set, because the overlay
    // choice still tests it.
    RewardVideoOptions ads;
    // A text that ParseAdFill does not know falls back to Fill instead of stopping the run.
    ads.fill = ParseAdFill(m_options.ads).value_or(AdFill::Fill);
    ads.stepped = m_options.presentation != Presentation::Window;
    // In a window a video is a real full-screen cover that the player closes; headless it plays
    // for a fixed time and closes itself.
    ads.overlay = m_options.presentation == Presentation::Window && render;
    if (ads.overlay)
        ads.videoSeconds = 6.0;
    ads.seed = m_options.seed;
    // A replay keeps its analytics events in memory: they are the flight's, already on record.
    SubsystemSet set = SubsystemSet::game(std::move(render), ads,
                                          m_options.replay ? std::filesystem::path()
                                                           : std::filesystem::path(m_options.dataDir));
    // Must be set before the set is handed to addStandardSubsystems, which builds the subsystems
    // from it.
    if (set.audio)
        set.audio->captureFile = m_options.recordAudio;
    StandardSubsystems systems = addStandardSubsystems(engine, set);
    // A player at a window may steer with a game controller; headless runs read only what they are
    // handed.
    if (m_options.presentation == Presentation::Window)
        systems.input->enableControllers();
    PhysicsSystem& physics = *systems.physics;
    // Taps the UI does not take go to the 3D scene under them (the menus' 3D buttons).
    systems.events->setScreenToRay([&engine](glm::vec2 point) -> std::optional<Ray> {
        // Looked up for each tap rather than captured, because loading a scene can replace the
        // main camera. Without a camera there is no ray and the tap finds nothing in the scene.
        Camera* camera = Camera::main(engine);
        if (!camera)
            return std::nullopt;
        return camera->screenPointToRay(point);
    });
    systems.events->setWorldPicker([&physics](const Ray& ray) -> SceneObject* {
        auto hit = physics.raycast(ray);
        return hit ? &hit->object() : nullptr;
    });
}

// Builds the game manager directly, without the boot scene that BootGame loads. On failure it logs
// and returns with no manager, and StartLevel must not be called then.
void GameSession::Boot() {
    SceneObject* root = m_engine->instantiate("GameManager");
    if (!root) {
        Log::error("The game manager could not be built");
        return;
    }
    root->setName("GameManager");
    // Ties the sound to the camera's fade: each volume the fader reports becomes the listener's
    // volume. A missing audio system, camera or fader simply leaves the fade silent about sound.
    if (auto* audio = m_engine->subsystem<AudioSystem>())
        if (Camera* camera = Camera::main(*m_engine))
            if (auto* fader = camera->object().getComponent<CameraFader>())
                fader->audioVolume = [audio](float v) { audio->setListenerVolume(v); };
    // Attached before the first frame, so the run's language and ad mode are in place when the
    // components start.
    AttachToGameManager();
    // The game manager's components start in the first frame.
    m_engine->frame();
}

void GameSession::OpenShop() {
    GameManager* gm = GameManager::instance;
    if (gm && gm->loadingController)
        gm->loadingController->LoadShopScene({});
    else
        Log::error("The shop cannot be opened: there is no game manager");
}

// Collects what the game holds in memory beside its preferences. BeginJournal puts it into the
// journal and Restore puts it back; state added here needs a matching line there and a field in
// the journal, or a replay starts without it.
UnsavedState GameSession::Unsaved() const {
    UnsavedState unsaved;
    GameManager* gm = GameManager::instance;
    if (gm && gm->m_scoreSystem)
        unsaved.reviveVideoOwed = gm->m_scoreSystem->NeedPlayAds();
    return unsaved;
}

// Only sets the debt: a false flag leaves whatever the score system already holds.
void GameSession::Restore(const UnsavedState& unsaved) {
    GameManager* gm = GameManager::instance;
    if (gm && gm->m_scoreSystem && unsaved.reviveVideoOwed)
        gm->m_scoreSystem->NeedPlayAds(true);
}

void GameSession::BootGame() {
    if (!m_engine->loadSceneNow(Content::kBootScene))
        Log::error("The first scene could not be loaded");
    // The demo presses the menus but does not fly, so it is added only together with autoplay. Its
    // object is kept across loads because it has to act in one scene after another.
    if (m_options.autoplay && m_options.demo) {
        SceneObject& demo = m_engine->createObject("DemoPlayer");
        m_engine->keepAcrossLoads(demo);
        demo.addComponent<DemoPlayer>();
    }
}

// Called by Boot and again after each frame, since in the whole game the manager may first appear
// during one. It does its work once, at the first call that finds a manager.
void GameSession::AttachToGameManager() {
    if (m_attached || !GameManager::instance)
        return;
    m_attached = true;
    // The run's language over the stored one, which the game manager's creation has applied; in the
    // whole game this comes before the home screen reads it.
    if (!m_options.language.empty())
        Settings::LocalizationManager::SetLanguage(m_options.language);
    AdManager::Instance().noAdMode = m_options.noAds;
    // Hooked up only when there is a recorder, because BeginJournal uses m_recorder without
    // testing it.
    if (m_recorder)
        GameManager::instance->levelStarting = [this](int level, int plane) { BeginJournal(level, plane); };
    if (m_options.autoplay)
        AddAutoPilot();
}

// Adds the pilot to the aeroplanes' carrier and gives it a function that names the point to fly
// to. That function looks up the scheduler and the focus marker afresh on each call, as both can
// change between frames; false means there is nothing to aim at.
void GameSession::AddAutoPilot() {
    GameManager* gm = GameManager::instance;
    SceneObject* vehicles = gm && gm->TTObj_InScene ? gm->TTObj_InScene->find("Vehicles") : nullptr;
    if (!vehicles) {
        Log::error("The autoplay pilot has no aeroplane to fly");
        return;
    }
    auto& pilot = vehicles->addComponent<InputController::AutoPilot>();
    // Held as a Ref so that the function below can test whether the carrier is still there before
    // using it.
    Ref<SceneObject> carrier = vehicles;
    std::optional<std::pair<float, float>> missBetween = m_options.missBetween;
    // It flies toward whatever the focus marker shows, as a player following it would.
    pilot.target = [gm, carrier, missBetween](glm::vec3& world) {
        SceneObject* noteManager = gm->noteManager.get();
        auto* scheduler = noteManager ? noteManager->getComponent<Notes::H_NoteManager>() : nullptr;
        SceneObject* focus = scheduler ? scheduler->m_currentFocus.get() : nullptr;
        if (!focus || !focus->activeInHierarchy())
            return false;
        // On a trail the marker waits at the head; the pilot flies the point it must eat next.
        auto* longNote = focus->getComponentInParent<Notes::H_LongNote>();
        world = longNote && !longNote->positions.empty() ? longNote->positions.front()
                                                         : focus->transform().position();
        if (missBetween && carrier) {
            // The index may lie outside the list, for instance once the last note is judged, so
            // both ends are checked before it is used. Both ends of the range count: with 10 to
            // 20, notes at 10 and at 20 are dodged as well.
            int next = scheduler->NextNoteToJudge();
            bool dodge = next >= 0 && next < static_cast<int>(scheduler->notes.size()) &&
                         scheduler->notes[static_cast<std::size_t>(next)].time >= missBetween->first &&
                         scheduler->notes[static_cast<std::size_t>(next)].time <= missBetween->second;
            if (dodge) {
                // The far side of the circle from the note.
                glm::vec3 local = carrier->transform().inverseTransformPoint(world);
                // Worked in the carrier's own space, where x and y span the flight circle. A note
                // at (3, 4) gives (-3, -4), of length 5, normalised to (-0.6, -0.8), and the pilot
                // aims at (-600, -800) at the note's depth.
                glm::vec2 away = -glm::vec2(local.x, local.y);
                // A note at the very centre has no opposite side and normalising a zero vector is
                // undefined, so the pilot goes along +x instead.
                away = glm::length(away) > 1e-3f ? glm::normalize(away) : glm::vec2(1.0f, 0.0f);
                world = carrier->transform().transformPoint(glm::vec3(away * 1000.0f, local.z));
            }
        }
        return true;
    };
}

// Starts a level, or a practice of it when settings are given, and returns whether the game
// accepted the start. Without a plane the selected one flies. The game manager must exist by now,
// since it is dereferenced unchecked.
bool GameSession::StartLevel(int index, const std::optional<PracticeSettings>& practice,
                             std::optional<int> plane) {
    H_LevelManager* catalogue = H_LevelManager::instance;
    if (!catalogue || index < 0 || index >= static_cast<int>(catalogue->levels.size())) {
        Log::error("There is no level " + std::to_string(index));
        return false;
    }
    // Unlocked in the catalogue's own entry, so that the start below is not turned down for a
    // locked level.
    if (!catalogue->levels[index].isUnlocked) {
        Log::info("Level " + std::to_string(index) + " is unlocked for this run");
        catalogue->levels[index].isUnlocked = true;
    }
    // Forgets the previous flight's failure, because NoteFailure records a time only while this is
    // empty.
    m_failedAt.reset();
    GameManager& gm = *GameManager::instance;
    const int flight = plane.value_or(gm.GetSelectFlight());
    if (practice)
        return gm.StartPractice(index, flight, *practice, nullptr);
    return catalogue->StartLevel(index, flight, 0, nullptr);
}

// ---- journals

void GameSession::BeginJournal(int level, int plane) {
    // A retry or the next level starts without a return to a menu, so Frame has not closed the
    // flight before it; it is written here.
    if (m_recorder->Recording())
        FinishJournal();
    // From here on everything a replay has to set up again is copied before the flight can change
    // it: options, the settings in force, the unsaved debt and the preferences.
    Replay::FlightJournal start;
    start.level = level;
    start.plane = plane;
    start.seed = m_options.seed;
    start.autoplay = m_options.autoplay;
    start.ads = m_options.ads;
    start.noAds = m_options.noAds;
    if (!m_options.contentDir.empty()) {
        std::error_code error;
        // Made absolute so that a replay started from another working directory finds the same
        // folder. If that fails, the path is kept as it was given.
        std::filesystem::path absolute = std::filesystem::absolute(m_options.contentDir, error);
        start.contentDir = (error ? std::filesystem::path(m_options.contentDir) : absolute).string();
    }
    using Settings::Setting;
    start.settings.controlMode = static_cast<int>(Setting::GetControlMode());
    start.settings.reverseX = Setting::GetReverseX();
    start.settings.reverseY = Setting::GetReverseY();
    start.settings.sensitivityX = Setting::GetSensitivityX();
    start.settings.sensitivityY = Setting::GetSensitivityY();
    start.settings.audioOffset = Setting::GetAudioOffset();
    start.reviveVideoOwed = Unsaved().reviveVideoOwed;
    // The constructor fills a replay's in-memory store from this copy, so the replay sees the
    // progress the flight began with.
    for (const auto& [key, value] : m_engine->preferences().values())
        start.preferences.emplace_back(key, value);
    GameManager* gm = GameManager::instance;
    // Remembered so that FinishJournal can tell whether this flight was billed; the last result
    // alone may still be an earlier flight's.
    m_billingsAtJournal = gm && gm->m_scoreSystem ? gm->m_scoreSystem->Billings() : 0;
    m_journalLevel = level;
    // The manager may still be in its menu state while the level loads. Until Playing has been
    // seen, Frame must not take that state for the end of the flight.
    m_journalSawPlaying = false;
    m_recorder->Begin(std::move(start));
}

// Writes the running journal and returns its path, or nothing when none was running, the recorder
// had nothing to give, or the write failed. Failing to keep it as the best is logged, but the
// journal still counts as written.
std::optional<std::filesystem::path> GameSession::FinishJournal() {
    if (!m_recorder || !m_recorder->Recording())
        return std::nullopt;
    std::optional<Replay::FlightJournal> journal = m_recorder->Finish();
    if (!journal)
        return std::nullopt;
    const std::filesystem::path dataDir = m_options.dataDir;
    std::filesystem::path file = Replay::NextFlightFile(dataDir, journal->level);
    std::string error;
    if (!Replay::WriteJournal(file, *journal, error)) {
        Log::error("The journal of the flight could not be written: " + error);
        return std::nullopt;
    }
    GameManager* gm = GameManager::instance;
    ScoreSystem::ScoreSystem* score = gm && gm->m_scoreSystem ? gm->m_scoreSystem.get() : nullptr;
    // All three are needed. If the count was 2 at the start and is 3 now, this flight was billed
    // and the last result is its own. If it is still 2, the flight was abandoned, and a newBest
    // flag left by an earlier one must not mark it.
    const bool best = score && score->Billings() > m_billingsAtJournal && score->LastResult() &&
                      score->LastResult()->newBest;
    if (best && !Replay::KeepAsBest(dataDir, file, journal->level, error))
        Log::error("The journal of level " + std::to_string(journal->level) +
                   "'s new best could not be kept: " + error);
    // Comes after KeepAsBest, so the pruning cannot take the new file away before it has been used
    // there.
    Replay::PruneFlights(dataDir);
    m_lastJournal = file;
    return file;
}

// Notes a button pressed by code, since such a click does not pass through the input system. The
// helpers of RunLevel call this just before the click; ApplyPress repeats it in a replay.
void GameSession::NotePress(Replay::Press press) {
    if (m_recorder)
        m_recorder->NotePress(press);
}

// The replay's side of NotePress: finds the button that belongs to the recorded press and clicks
// it. If that button or its window is not there, the press is dropped. A new kind of press needs a
// case here as well as a NotePress where it is made.
void GameSession::ApplyPress(Replay::Press press) {
    GameManager* gm = GameManager::instance;
    ScoreSystem::ScoreSystem* score = gm && gm->m_scoreSystem ? gm->m_scoreSystem.get() : nullptr;
    if (!score)
        return;
    Button* button = nullptr;
    switch (press) {
    case Replay::Press::Revive:
        button = score->m_rebornBtn.get();
        break;
    case Replay::Press::SkipRevive:
        button = score->m_skipBtn.get();
        break;
    case Replay::Press::RewardOffer:
        button = score->m_adBtn.get();
        break;
    case Replay::Press::ConfirmPrompt:
        if (auto* window = dynamic_cast<PromptWindow*>(gm->m_promptWindow.get());
            window && window->m_confirmBtn)
            button = window->m_confirmBtn->getComponent<Button>();
        break;
    }
    if (button)
        button->click();
}

// Prepares a replay after the game manager exists. The debt is restored before the level starts,
// as the flight had it from its beginning, and the playback is created only once the level has
// started. When this returns false there is no playback, and ReplayDone reports true.
bool GameSession::BeginReplay() {
    auto* input = m_engine->subsystem<InputSystem>();
    if (!m_options.replay || !input)
        return false;
    const Replay::FlightJournal& journal = *m_options.replay;
    // What the flight's game held beside its saved progress: a revive's video owed to its result.
    Restore({journal.reviveVideoOwed});
    if (!StartLevel(journal.level, std::nullopt, journal.plane))
        return false;
    m_playback = std::make_unique<Replay::FlightPlayback>(*m_engine, *input, journal);
    Content::ShowReplayBadge(*m_engine);
    return true;
}

// Presses come after the frame because RunLevel makes them there too: it runs a frame, then looks
// at the offers. Clicking before the frame would shift them by one.
void GameSession::StepReplay() {
    Frame();
    if (!m_playback)
        return;
    for (const Replay::JournalPress& press : m_playback->PressesAfterLastFrame())
        ApplyPress(press.press);
}

// Without a playback the replay counts as done, so a loop waiting for it ends.
bool GameSession::ReplayDone() const {
    return !m_playback || m_playback->Done();
}

bool GameSession::ReplayStopAsked() const {
    return m_playback && m_playback->StopAsked();
}

// Returns the outcome even when the replay could not begin. The loop has no time limit of its own;
// it ends with the journal, a quit or a refused level.
LevelOutcome GameSession::RunReplay() {
    if (!BeginReplay())
        return Outcome();
    while (!ReplayDone() && !m_engine->quitRequested() && !LevelRefused())
        StepReplay();
    return Outcome();
}

// Records the first moment health runs out. A revive does not clear it, so a flight that was
// revived and then finished still reports when it first failed.
void GameSession::NoteFailure() {
    GameManager* gm = GameManager::instance;
    if (!m_failedAt && gm && gm->m_healthSystem && gm->m_healthSystem->CurrentHealth() <= 0)
        m_failedAt = m_engine->time().time;
}

// One step of the session. Attaching follows the engine's frame because that frame may have
// created the manager, and the journal check comes last so that it sees the state the frame ended
// in.
void GameSession::Frame() {
    m_engine->frame();
    // A frame in a window is shown once the host has it (in the browser, at its next animation frame).
    if (m_options.presentation == Presentation::Window)
        Platform::Host::EndFrame();
    AttachToGameManager();
    NoteFailure();
    if (m_recorder && m_recorder->Recording())
        if (GameManager* gm = GameManager::instance) {
            // A flight ends when the player is back in a menu (a retry or the next level begins a
            // journal of its own).
            using State = GameManager::GameState;
            // Menu states end the journal only after Playing has been seen, or it would close
            // during the loading that precedes the flight.
            if (gm->state == State::Playing)
                m_journalSawPlaying = true;
            else if (m_journalSawPlaying && (gm->state == State::InShop || gm->state == State::InMainMenu ||
                                             gm->state == State::InIntro))
                FinishJournal();
        }
}

bool GameSession::quitRequested() const {
    return m_engine->quitRequested();
}

// Runs the started level until it is billed, a practice finishes, the level is refused, the game
// quits or a limit is reached. Revive offers are answered on the way, and with takeOffer the
// reward video is worked through before returning.
LevelOutcome GameSession::RunLevel(double maxSeconds, const ResultChoices& choices) {
    GameManager* gm = GameManager::instance;
    ScoreSystem::ScoreSystem* score = gm && gm->m_scoreSystem ? gm->m_scoreSystem.get() : nullptr;
    // A rise above this count is the sign that the level has ended; LastResult could still be that
    // of an earlier flight.
    const int billedBefore = score ? score->Billings() : 0;
    // For maxSeconds 60 the run stops after 60 unscaled seconds or 60 * 120 + 3600 = 10800 more
    // frames, whichever comes first.
    const double start = m_engine->time().unscaledTime;
    // A video holds the clocks while it plays: frames are counted too, so that a run always ends.
    const std::int64_t lastFrame =
        m_engine->time().frameCount + static_cast<std::int64_t>(maxSeconds * 120.0) + 3600;
    OfferSteps offer;
    while (!m_engine->quitRequested() && m_engine->time().unscaledTime - start < maxSeconds &&
           m_engine->time().frameCount < lastFrame) {
        Frame();
        // Without a score system the end of the level could not be noticed, so the loop stops
        // after one frame.
        if (LevelRefused() || !score)
            break;
        // A practice ends on its own result, which bills nothing.
        if (gm->practice && gm->practiceRecord.finished)
            break;
        // Answered again on each frame for as long as the offer stands, since the click may take
        // effect later. The billing check is left for a later frame.
        if (score->RebornOffered()) {
            PressRebornChoice(*score, choices.revive);
            continue;
        }
        if (score->Billings() == billedBefore)
            continue;
        if (!choices.takeOffer || !WorkRewardOffer(*score, offer))
            break;
    }
    return Outcome();
}

// Takes the revive when it is wanted and its button can be pressed, otherwise the skip button.
// Falling back to skip keeps a run from waiting on an offer it cannot accept.
void GameSession::PressRebornChoice(ScoreSystem::ScoreSystem& score, bool revive) {
    Button* reborn = score.m_rebornBtn.get();
    if (revive && reborn && reborn->interactable()) {
        NotePress(Replay::Press::Revive);
        reborn->click();
    } else if (Button* skip = score.m_skipBtn.get()) {
        NotePress(Replay::Press::SkipRevive);
        skip->click();
    }
}

// Works the reward video offer one frame at a time: press the offer, confirm the prompt, wait for
// the crystals. Returns true while it needs more frames; false, whether done or given up, ends
// RunLevel's loop. The position is kept in `offer`, which the caller holds from frame to frame.
bool GameSession::WorkRewardOffer(ScoreSystem::ScoreSystem& score, OfferSteps& offer) {
    // Generous bounds in frames: the service's slow mode takes seconds to load a video.
    constexpr int kPatience = 60 * 30;
    // The bound of 1800 frames holds for each step, because the count returns to 0 when a step is
    // done.
    Button* button = score.m_adBtn.get();
    switch (offer.step) {
    case OfferSteps::WaitForButton:
        if (!button || !button->object().activeInHierarchy())
            return false;
        // Shown but not yet pressable: the video may still be loading, so it waits.
        if (!button->interactable())
            return ++offer.frames < kPatience;
        // Taken before the click, as the reward is later recognised by a change from this figure.
        offer.crystalsBefore = score.LastResult() ? score.LastResult()->crystalNum : 0;
        NotePress(Replay::Press::RewardOffer);
        button->click();
        offer.step = OfferSteps::Confirm;
        offer.frames = 0;
        return true;
    case OfferSteps::Confirm: {
        GameManager* gm = GameManager::instance;
        auto* window = gm ? dynamic_cast<PromptWindow*>(gm->m_promptWindow.get()) : nullptr;
        if (!window)
            return false;
        // The prompt opens with an animation, and a press during it would not close the window.
        if (!window->isOpen() || window->isAnimating() || !window->m_confirmBtn)
            return ++offer.frames < kPatience;
        if (auto* confirm = window->m_confirmBtn->getComponent<Button>()) {
            NotePress(Replay::Press::ConfirmPrompt);
            confirm->click();
        }
        offer.step = OfferSteps::WaitForReward;
        offer.frames = 0;
        return true;
    }
    case OfferSteps::WaitForReward:
        // The reward shows as a changed crystal count, such as 40 becoming 80. If the video brings
        // none, the count stays equal and the frame bound ends the wait.
        if (score.LastResult() && score.LastResult()->crystalNum != offer.crystalsBefore)
            return false;
        return ++offer.frames < kPatience;
    }
    return false;
}

bool GameSession::LevelRefused() const {
    return GameManager::instance && GameManager::instance->levelRefused;
}

namespace {
// The analytics events the run wrote, oldest first. The wall-clock stamp is the record's, not the
// flight's: two identical flights print the same events.
std::vector<nlohmann::ordered_json> AnalyticsEvents(Engine& engine) {
    std::vector<nlohmann::ordered_json> events;
    if (auto* analytics = engine.subsystem<AnalyticsClient>())
        for (nlohmann::ordered_json event : analytics->acceptedEvents()) {
            event.erase("time");
            events.push_back(std::move(event));
        }
    return events;
}
} // namespace

// Reads the flight's state without changing it, so it can be called at any time. Without a score
// system it returns the defaults. A flight without a result still gets its maximum figures and
// time of failure, with `finished` left unset.
LevelOutcome GameSession::Outcome() const {
    LevelOutcome outcome;
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->m_scoreSystem)
        return outcome;
    const auto& result = gm->m_scoreSystem->LastResult();
    outcome.maxHits = gm->m_scoreSystem->MaxHits;
    outcome.longMaxAddition = gm->m_scoreSystem->LongNodeMaxAddition;
    outcome.failedAt = m_failedAt;
    // Handled before the result is looked at: a practice bills nothing, so LastResult would be
    // empty or belong to another flight. Its figures come from the practice record, the combo and
    // the accuracy counts.
    if (gm->practice) {
        const PracticeRecord& record = gm->practiceRecord;
        outcome.practice = gm->practice;
        outcome.practiceRecord = record;
        outcome.finished = record.finished;
        outcome.success = record.finished && record.success;
        // As a normal flight counts them: every note hit, long notes too.
        outcome.hits = gm->m_combo ? gm->m_combo->TotalComboCount() : 0;
        // Replaces the level's figure set above with the single notes of this practice.
        outcome.maxHits = record.singleNotes;
        outcome.comboMax = gm->m_combo ? gm->m_combo->ComboMax() : 0;
        outcome.longAddition = gm->m_combo ? gm->m_combo->LongNodeHitAddition() : 0;
        outcome.completion = record.Accuracy();
        const ScoreSystem::AccuracyCounts counts = gm->m_scoreSystem->Accuracy().Counts();
        outcome.perfect = counts.perfect;
        outcome.great = counts.great;
        outcome.good = counts.good;
        outcome.miss = counts.miss;
        outcome.balance = m_engine->preferences().getInt("coins", 0);
        outcome.saved = m_engine->preferences().allSaved();
        outcome.events = AnalyticsEvents(*m_engine);
        return outcome;
    }
    if (!result)
        return outcome;
    outcome.finished = true;
    outcome.success = result->success;
    outcome.hits = result->hits;
    outcome.comboMax = result->combo;
    outcome.longAddition = result->addition;
    outcome.completion = result->completion;
    outcome.grade = std::string(ScoreSystem::ToString(result->scoreLevel));
    outcome.totalScore = result->totalScore;
    outcome.crystals = result->crystalNum;
    outcome.revives = result->rebornCount;
    outcome.nextLevel = ScoreSystem::ToString(result->nextLevel);
    outcome.perfect = result->accuracy.perfect;
    outcome.great = result->accuracy.great;
    outcome.good = result->accuracy.good;
    outcome.miss = result->accuracy.miss;
    outcome.balance = m_engine->preferences().getInt("coins", 0);
    outcome.saved = m_engine->preferences().allSaved();
    outcome.events = AnalyticsEvents(*m_engine);
    return outcome;
}

// The index of the next note to judge equals the number of notes before it: 5 means that notes 0
// to 4 are judged. It is 0 when there is no scheduler.
int GameSession::JudgedNotes() const {
    GameManager* gm = GameManager::instance;
    SceneObject* noteManager = gm ? gm->noteManager.get() : nullptr;
    auto* scheduler = noteManager ? noteManager->getComponent<Notes::H_NoteManager>() : nullptr;
    return scheduler ? scheduler->NextNoteToJudge() : 0;
}

bool GameSession::SaveScreenshot(const std::string& file) {
    auto* render = m_engine->subsystem<RenderSystem>();
    if (!render)
        return false;
    // Frames may have passed undrawn, so the current state is drawn before it is saved. When every
    // frame is drawn, the last one is used.
    if (!render->options().drawEveryFrame)
        render->renderNow();
    return render->saveScreenshot(file);
}

// Draws the plot on a temporary canvas in the running scene, saves the picture and removes the
// canvas. Needs a renderer and a score system, and returns whether the file was written.
bool GameSession::WriteAccuracyPlot(const std::string& file) {
    auto* render = m_engine->subsystem<RenderSystem>();
    GameManager* gm = GameManager::instance;
    if (!render || !gm || !gm->m_scoreSystem) {
        Log::error("The accuracy plot needs the renderer and a flown level");
        return false;
    }
    // A canvas over everything the frame holds, the plot filling it.
    SceneObject& picture = m_engine->createObject("AccuracyPicture");
    Canvas& canvas = picture.addComponent<Canvas>();
    // Placed far above the game's canvases so that the backdrop covers them in the picture.
    canvas.sortingOrder = 10000;
    picture.addComponent<RectTransform>();
    SceneObject& backdrop = m_engine->createObject("Backdrop", &picture.transform());
    backdrop.addComponent<RectTransform>().stretch();
    backdrop.addComponent<Image>().setColor({0.09f, 0.13f, 0.24f, 1.0f});
    SceneObject& frame = m_engine->createObject("Plot", &picture.transform());
    frame.addComponent<RectTransform>().stretch(24.0f);
    ScoreSystem::AccuracyPlot& plot = ScoreSystem::AccuracyPlot::Create(frame);
    plot.SetRecord(gm->m_scoreSystem->Accuracy(), gm->LevelSeconds());
    render->renderNow();
    bool written = render->saveScreenshot(file);
    // Removed at once, before the write is checked, so that neither a later frame nor a failed
    // save leaves the picture on the screen.
    m_engine->destroyImmediate(picture);
    if (!written)
        Log::error("The accuracy plot could not be written to " + file);
    return written;
}

// Prints the outcome as one line of JSON. The ordered type keeps the keys in the order they are
// added here, so moving a line changes the output. A missing failure time or next level becomes
// null instead of dropping its key.
std::string OutcomeJson(int level, const LevelOutcome& outcome, std::int64_t frames, double wallSeconds) {
    nlohmann::ordered_json json;
    json["level"] = level;
    json["success"] = outcome.success;
    json["hits"] = outcome.hits;
    json["maxHits"] = outcome.maxHits;
    json["comboMax"] = outcome.comboMax;
    json["longAddition"] = outcome.longAddition;
    json["longMaxAddition"] = outcome.longMaxAddition;
    json["completion"] = outcome.completion;
    // A flight without a result has no grade and prints an empty string, so the key is still
    // there.
    json["grade"] = outcome.finished ? outcome.grade : std::string();
    json["totalScore"] = outcome.totalScore;
    json["crystals"] = outcome.crystals;
    json["failedAt"] =
        outcome.failedAt ? nlohmann::ordered_json(*outcome.failedAt) : nlohmann::ordered_json();
    json["revives"] = outcome.revives;
    json["nextLevel"] =
        outcome.nextLevel.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(outcome.nextLevel);
    json["perfect"] = outcome.perfect;
    json["great"] = outcome.great;
    json["good"] = outcome.good;
    json["miss"] = outcome.miss;
    json["balance"] = outcome.balance;
    json["saved"] = outcome.saved;
    json["events"] = outcome.events;
    // The "practice" key appears for practices only; its absence tells a reader that this was a
    // normal flight.
    if (outcome.practice) {
        nlohmann::ordered_json practice;
        practice["speed"] = outcome.practice->speed;
        practice["from"] = outcome.practice->fromSeconds;
        practice["healthLoss"] = outcome.practice->healthLoss;
        practice["singleNotes"] = outcome.practiceRecord.singleNotes;
        practice["longNotes"] = outcome.practiceRecord.longNotes;
        // Indexed by the numeric value of the entry's outcome without a range check. The order
        // must match that enum, and a new value there needs its word here.
        static constexpr const char* kOutcomes[] = {"hit", "miss", "longComplete", "longPartial"};
        nlohmann::ordered_json notes = nlohmann::ordered_json::array();
        for (const PracticeRecord::Entry& entry : outcome.practiceRecord.entries) {
            nlohmann::ordered_json note;
            note["note"] = entry.noteIndex;
            note["chartTime"] = entry.chartTime;
            note["dueTime"] = entry.dueTime;
            note["judgedAt"] = entry.judgedAt;
            note["outcome"] = kOutcomes[static_cast<int>(entry.outcome)];
            // Entries without points leave the key out, so a reader has to take a missing "points"
            // as zero.
            if (entry.points > 0)
                note["points"] = entry.points;
            notes.push_back(std::move(note));
        }
        practice["notes"] = std::move(notes);
        json["practice"] = std::move(practice);
    }
    json["frames"] = frames;
    json["wallSeconds"] = wallSeconds;
    return json.dump();
}

} // namespace Corvane::Velomir::App
