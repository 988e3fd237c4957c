/*
 * Takes a flight from the choice of a level to its result and on to the next screen. ChangeScene
 * records the choice and, after a fade, has the loading controller load the scene;
 * SetupGameplayAfterLevelLoaded then readies the flight rig, a fresh note manager and the score
 * keepers. The flight ends through the WaitForLevelOver task or through GameOver when the health
 * runs out, and the result leads to a retry, the next level or the shop. These paths share state,
 * isPaused, m_gameOvered, practice and the engine's time scale, so each one must leave them as the
 * next expects.
 */
#include "flow/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "control/ControlManager.h"
#include "flow/H_LevelManager.h"
#include "flow/IntroManager.h"
#include "flow/LoadingController.h"
#include "flow/PracticeResult.h"
#include "flow/PromptView.h"
#include "flow/SoundManager.h"
#include "guide/Guide.h"
#include "notes/H_NoteLoader.h"
#include "notes/H_NoteManager.h"
#include "notes/H_PreFlight.h"
#include "notes/HitLevel.h"
#include "notes/NoteUtility.h"
#include "platform/anim/Animation.h"
#include "platform/anim/CameraFader.h"
#include "platform/anim/TweenSystem.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/PreferenceStore.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "scoring/Combo.h"
#include "scoring/HealthSystem.h"
#include "scoring/ScoreSystem.h"
#include "services/AnalyticsManager.h"
#include "settings/Setting.h"

namespace Corvane::Velomir {

using namespace Platform;
using Notes::H_NoteManager;
using Notes::NoteUtility;

namespace {
// Null when there is no main camera or when it carries no fader; callers test for that.
CameraFader* mainFader(Engine& engine) {
    Camera* camera = Camera::main(engine);
    return camera ? camera->object().getComponent<CameraFader>() : nullptr;
}

// Does nothing without a fader. Callers wait out the same duration themselves, so a scene without
// one still moves on at the usual time.
void fadeOut(Engine& engine, float duration) {
    if (CameraFader* fader = mainFader(engine))
        fader->fadeOut(duration, false);
}

// Plays the state of that name as the animation's current clip.
void useClip(SceneObject& object, const std::string& animationName) {
    // An object without an Animation is passed over in silence, but a name its Animation does not
    // know is logged and leaves the current clip in place.
    auto* animation = object.getComponent<Animation>();
    if (!animation)
        return;
    if (AnimationState* state = animation->findState(animationName))
        animation->setClip(state->clip());
    else
        Log::error("'" + object.name() + "' has no animation named " + animationName);
}

// The pause menu's home control disables itself when tapped; "Init" makes it choosable again. It is
// called on the component directly: the menu is inactive when this happens, and messages reach only
// active objects.
void MakeChoosable(SceneObject* control) {
    if (!control)
        return;
    for (const auto& component : control->components())
        component->receive("Init");
}

// Takes null so that lookups can be chained: no object and no source both come out as null.
AudioSource* audioOf(SceneObject* object) {
    return object ? object->getComponent<AudioSource>() : nullptr;
}

SceneObject* mainCameraObject(Engine& engine) {
    Camera* camera = Camera::main(engine);
    return camera ? &camera->object() : nullptr;
}

// Depth first, a parent before its children. An inactive object ends the search of its whole
// branch, so a tagged object under a hidden parent is not found.
SceneObject* findActiveWithTag(SceneObject& object, std::string_view tag) {
    if (!object.activeSelf())
        return nullptr;
    if (object.compareTag(tag))
        return &object;
    for (SceneObject* child : object.children())
        if (SceneObject* found = findActiveWithTag(*child, tag))
            return found;
    return nullptr;
}

// The song of a level at `speed` of its pace, its pitch kept; nothing when it cannot be had.
std::shared_ptr<const AudioClip> SlowedSong(int music, float speed) {
    // The songs the note manager plays are these resources (content/GameTemplates).
    return AudioClips::load("songs/song" + std::to_string(music), AudioClips::Decode::WhenPlayed, speed);
}

// Searches the scene's roots in order and stops at the first match.
SceneObject* findActiveWithTag(Engine& engine, std::string_view tag) {
    for (SceneObject* root : engine.roots())
        if (SceneObject* found = findActiveWithTag(*root, tag))
            return found;
    return nullptr;
}
} // namespace

// Set by the first manager to awake and cleared when that one is destroyed; the static state
// functions work through it.
GameManager* GameManager::instance = nullptr;

// Indexed by sceneIndex, 0 to 9. The first name is the scene to load, the second the animation
// that the rig and the pre-flight parent play in it; they can differ, as index 4 loads H_Test2 and
// plays PhysicsRecord001.
const GameManager::SceneEntry GameManager::kSceneTable[10] = {
    {"H_Test4", "H_Test4"},  {"SenLin_Night", "SenLin_Night"}, {"H_Test", "H_Test"},
    {"SenLin", "SenLin"},    {"H_Test2", "PhysicsRecord001"},  {"H_Test3", "H_Test3"},
    {"H_Test5", "h_test5"},  {"H_Test6", "h_test6"},           {"shengdang", "Christmas"},
    {"ShaMo", "ShaMoAnim5"},
};

// Stands outside the table because imported songs use the index kCustomLevel; ChangeScene picks
// between the two.
const GameManager::SceneEntry GameManager::kCustomScene = {"MyMusic", "MyMusic"};

// Goes by the name of the active scene. A scene not named here, the one for imported songs
// included, gets 5000.
float GameManager::FarClipForScene(const std::string& sceneName) {
    if (sceneName == "H_Test6")
        return 80000.0f;
    if (sceneName == "SenLin" || sceneName == "SenLin_Night" || sceneName == "ShaMo")
        return 8000.0f;
    return 5000.0f;
}

// Long notes are left out because they score through their own additions. With 101 notes, 10 of
// them long, the result is 91; with halfNote it is 45, the half being cut off.
int GameManager::MaxHitsFor(int noteCount, int longNoteCount, bool halfNote) {
    int maxHits = noteCount - longNoteCount;
    return halfNote ? static_cast<int>(static_cast<float>(maxHits) * 0.5f) : maxHits;
}

// Without a manager the game counts as being in the main menu, and SetCurrentState drops what it
// is given.
GameManager::GameState GameManager::CurrentState() {
    return instance ? instance->state : GameState::InMainMenu;
}

void GameManager::SetCurrentState(GameState s) {
    if (instance)
        instance->state = s;
}

// Senders reach these methods by the quoted names, so renaming a method must leave its string
// alone. InitFlyer also wires the pause button straight to HandleClick.
GameManager::GameManager() {
    onMessage("HandleClick", &GameManager::HandleClick);
    onMessage("BackToShop", &GameManager::BackToShop);
    onMessage("RetryCurrentLevel", &GameManager::RetryCurrentLevel);
    onMessage("LoadNextLevel", &GameManager::LoadNextLevel);
    onMessage("ReturnHome", &GameManager::ReturnHome);
    onMessage("HomeGoShop", &GameManager::HomeGoShop);
    onMessage("HomeGoToIntro", &GameManager::HomeGoToIntro);
    onMessage("SkipScene", &GameManager::SkipScene);
}

// ---- creation

void GameManager::awake() {
    // A second manager removes itself before it registers anywhere. The return matters: without it
    // the doomed object would take over the reporter pointers set below.
    if (instance && instance != this) {
        engine().destroy(object());
        return;
    }
    // Notes, combo, result and guide code report to this object through these pointers. Whatever
    // is registered here has to be cleared in onDestroy, or it would dangle.
    instance = this;
    Notes::NoteReporter::current = this;
    ScoreSystem::ComboReporter::current = this;
    ScoreSystem::ResultHost::current = this;
    NoviceGuide::GuideHost::current = this;
    TweenSystem& tweens = TweenSystem::of(engine());
    tweens.setDefaultEase(Ease::Linear);
    tweens.init(120, 40);
    loadingController = object().getComponent<LoadingController>();
    m_introManager = object().getComponent<IntroManager>();
    // The manager starts the scene loads and gets their callbacks, so it has to outlive the scene
    // it was created in.
    if (!Signed)
        engine().keepAcrossLoads(object());
    // Loads the crystals and owned items before anything can save them: SaveGame writes both
    // together, and a save made earlier would store the initial values over the player's.
    InitGame();
    state = GameState::Loading;
    InitFlyer();
    if (SceneObject* canvas = object().find("Canvas")) {
        m_canvas = canvas;
        // The prompt view is expected on the canvas's first child. It is held as a Component, and
        // promptWindow() casts it back; if it is not there, OpenWindow only logs its text.
        if (!canvas->children().empty())
            if (auto* view = canvas->children().front()->getComponent<PromptView>())
                m_promptWindow = dynamic_cast<Component*>(view);
    }
    CheckAdRewardDate();
    // Comes last because it may open the prompt window found just above.
    ShowProgressNotice();
}

void GameManager::ShowProgressNotice() {
    // The store mends what it can on its own; the player hears about it once, at start-up, so
    // that progress is never lost or reset without a word.
    const PreferenceStore& prefs = engine().preferences();
    // Both messages are plain information: no cancel button and no action behind the confirm
    // button. Any other notice value opens nothing.
    if (prefs.notice() == PreferenceStore::Notice::Restored)
        OpenWindow(Localization::format("progressRestored", {prefs.restoredFrom()}), nullptr, nullptr, false,
                   true);
    else if (prefs.notice() == PreferenceStore::Notice::Reset)
        OpenWindow(Localization::translate("progressReset"), nullptr, nullptr, false, true);
}

void GameManager::onDestroy() {
    // Each pointer is cleared only if it still points here. A duplicate that awake turned away
    // also passes through on its way out and must not unhook the manager in use.
    if (instance == this)
        instance = nullptr;
    if (Notes::NoteReporter::current == this)
        Notes::NoteReporter::current = nullptr;
    if (ScoreSystem::ComboReporter::current == this)
        ScoreSystem::ComboReporter::current = nullptr;
    if (ScoreSystem::ResultHost::current == this)
        ScoreSystem::ResultHost::current = nullptr;
    if (NoviceGuide::GuideHost::current == this)
        NoviceGuide::GuideHost::current = nullptr;
}

// Reuses an object called "Flight" if there is one and otherwise builds it from TTPrefab, then
// looks up the parts that the rest of the class works with. A part that is not found stays null,
// and its users test for that.
void GameManager::InitFlyer() {
    SceneObject* rig = engine().find("Flight");
    if (!rig) {
        rig = engine().instantiate(TTPrefab);
        if (!rig) {
            Log::error("The flight rig could not be built");
            return;
        }
        // The fixed name is what the find above looks for, so a rig built once can be found again
        // instead of being built twice.
        rig->setName("Flight");
        engine().keepAcrossLoads(*rig);
    }
    TTObj_InScene = rig;
    // These paths mirror the hierarchy of the rig; moving or renaming an object there means
    // changing them here.
    m_Container = rig->find("Cameras/RealCameraContainer");
    SceneObject* ui = m_Container ? m_Container->find("RealCamera/VRCameraUI") : nullptr;
    if (ui) {
        m_pauseBtn = ui->find("PauseBtn");
        if (SceneObject* combo = ui->find("ComboTitle"))
            m_combo = combo->getComponent<ScoreSystem::Combo>();
        if (SceneObject* result = ui->find("ResultUI"))
            m_scoreSystem = result->getComponent<ScoreSystem::ScoreSystem>();
        if (SceneObject* guide = ui->find("Guide"))
            m_guide = guide->getComponent<NoviceGuide::Guide>();
        if (SceneObject* practiceResult = ui->find("PracticeResultUI"))
            m_practiceResult = practiceResult->getComponent<PracticeResult>();
    }
    m_ReturnUI = rig->find("ReturnUI");
    m_ReturnHomeBtn = m_ReturnUI ? m_ReturnUI->find("Image") : nullptr;
    if (SceneObject* vehicles = rig->find("Vehicles")) {
        m_controlManager = vehicles->getComponent<InputController::ControlManager>();
        m_healthSystem = vehicles->getComponent<ScoreSystem::HealthSystem>();
        m_FlyerPlayership = vehicles->find("FlyerPlayership");
        m_player = vehicles->find("RealFlyer");
    }
    // Must run once per rig: a second listener would make one tap call HandleClick twice, pausing
    // and resuming at once.
    if (m_pauseBtn)
        if (auto* button = m_pauseBtn->getComponent<Button>())
            button->onClick.addListener([this] { HandleClick(); });
    if (m_healthSystem)
        m_healthSystem->OnHealthEmpty = [this] { GameOver(); };
    // The rig rests switched off until SetupGameplayAfterLevelLoaded turns it on for a level.
    rig->setActive(false);
}

void GameManager::update() {
    // Quit goes first: if it opens the prompt, mPromptWindowShow is already set when the pause
    // keys are checked, and a pause press in the same frame is ignored.
    CheckQuit();
    CheckPauseKeys();
}

void GameManager::CheckPauseKeys() {
    auto* input = engine().subsystem<InputSystem>();
    // An open prompt has the input to itself; pausing under it would change the time scale that
    // ReleaseFlight is going to put back.
    if (!input || mPromptWindowShow)
        return;
    if (!input->keyDown(Key::P) && !input->controllerButtonDown(ControllerButton::Start))
        return;
    // Only what a tap could press: the pause button while it shows, the pause menu while it is up
    // (not a failed level's frozen picture, whose state is still Playing).
    bool pauseShown = m_pauseBtn && m_pauseBtn->activeInHierarchy() && !isPaused;
    bool menuShown = m_ReturnUI && m_ReturnUI->activeInHierarchy() && isPaused;
    // HandleClick toggles, so one call serves both cases.
    if (pauseShown || menuShown)
        HandleClick();
}

void GameManager::CheckQuit() {
    auto* input = engine().subsystem<InputSystem>();
    if (!input || !input->backPressed() || mPromptWindowShow)
        return;
    if (!promptWindow()) {
        // Nobody to ask: the back key itself is the player's answer. Only this request may quit
        // unasked; no other prompt is ever confirmed on the player's behalf.
        engine().requestQuit();
        return;
    }
    // Only a flight in motion is held. A paused one is already still, and releasing it when the
    // prompt closes would start the song under the pause menu.
    if (InFlight())
        HoldFlight();
    OpenWindow(
        Localization::translate("exitGame"), [this] { engine().requestQuit(); }, nullptr, true, true);
}

// The isPaused test also rules out a failed flight, since GameOver sets it while the state stays
// Playing.
bool GameManager::InFlight() const {
    return state == GameState::Playing && !isPaused && noteManager && TTObj_InScene &&
           TTObj_InScene->activeInHierarchy();
}

void GameManager::HoldFlight() {
    auto& time = engine().time();
    // The scale found is kept and given back, not assumed to be 1.
    m_heldTimeScale = time.timeScale;
    time.timeScale = 0.0f;
    PauseSong();
    // Keys held under the question must not pile up steering for the moment it closes.
    auto* input = engine().subsystem<InputSystem>();
    // Read before the controls are hidden, so that it is the flight's own setting whatever hiding
    // and showing them does to the gyroscope.
    m_heldGyroEnabled = input && input->gyro().enabled();
    if (m_controlManager)
        m_controlManager->HideControlUI();
    // Tells OnPromptWindowCancelFinish that the closing prompt has a flight to release. Prompts
    // opened elsewhere leave it false and so leave time and song alone.
    m_flightHeld = true;
}

// Undoes HoldFlight. The gyroscope is set after the controls are shown again, so the remembered
// value is the one that stays.
void GameManager::ReleaseFlight() {
    m_flightHeld = false;
    engine().time().timeScale = m_heldTimeScale;
    ResumeSong();
    if (m_controlManager)
        m_controlManager->ShowControlUI();
    // The tutorial switches the gyroscope itself; it gets back what it had.
    if (auto* input = engine().subsystem<InputSystem>())
        input->gyro().setEnabled(m_heldGyroEnabled);
}

// Shows the one prompt window with its text, buttons and actions. Empty functions stand for
// buttons that do nothing beyond closing.
void GameManager::OpenWindow(const std::string& prompt, std::function<void()> onConfirm,
                             std::function<void()> onCancel, bool showCancel, bool showConfirm) {
    PromptView* window = promptWindow();
    // Neither action is run in this case. A caller that depends on an answer has to test
    // promptWindow() first, as CheckQuit does.
    if (!window) {
        Log::warning("No prompt window to ask: " + prompt);
        return;
    }
    // Blocks the back and pause keys until OnPromptWindowCancelFinish clears it, which is why that
    // function is handed to the window as its closing callback.
    mPromptWindowShow = true;
    SoundManager::PlaySfx("SFXHit", false);
    // Filled before it is activated, so that it never appears with the text or actions of the
    // previous prompt.
    window->Build(
        prompt, std::move(onConfirm), std::move(onCancel), [this] { OnPromptWindowCancelFinish(); },
        showCancel, showConfirm);
    if (m_canvas)
        m_canvas->setActive(true);
    m_promptWindow->object().setActive(true);
}

PromptView* GameManager::promptWindow() const {
    // A null reference casts to null, so callers have a single test for both no window and an
    // object of another type.
    return dynamic_cast<PromptView*>(m_promptWindow.get());
}

void GameManager::OnPromptWindowCancelFinish() {
    if (m_canvas)
        m_canvas->setActive(false);
    mPromptWindowShow = false;
    if (m_flightHeld)
        ReleaseFlight();
}

// ---- level start

bool GameManager::StartPractice(int levelIndex, int flightIndex, const PracticeSettings& settings,
                                const std::function<void()>& onLocked) {
    if (!H_LevelManager::instance)
        return false;
    isGuideLevel = false;
    // The settings reach ChangeScene through this member while StartLevel runs, because StartLevel
    // has no parameter for them.
    m_pendingPractice = settings;
    bool started = H_LevelManager::instance->StartLevel(levelIndex, flightIndex, 0, onLocked);
    // If the start was refused, ChangeScene has not taken the settings. Dropping them here keeps
    // the next ordinary start from turning into a practice.
    m_pendingPractice.reset();
    return started;
}

void GameManager::ChangeScene(int sceneIndex, int flightIndex, int musicIndex) {
    // Only a start made by StartPractice is a practice; every other start is a level of its own.
    practice = std::exchange(m_pendingPractice, std::nullopt);
    // A practice is no attempt at the level: nothing of it is reported, remembered or journaled.
    if (levelStarting && !practice && !isGuideLevel && sceneIndex >= 0 && sceneIndex <= 9)
        levelStarting(sceneIndex, flightIndex);
    if (!practice)
        AnalyticsManager::Instance().PostProgressEvent(
            ProgressEventType::Start, isGuideLevel ? "Guide" : "Level-" + std::to_string(sceneIndex));
    m_currentLevel.flightIndex = flightIndex;
    // A guide flight leaves the level and music of the last real level in place, so code that
    // reads m_currentLevel during or after the guide must check isGuideLevel where the difference
    // matters.
    if (!isGuideLevel) {
        m_currentLevel.musicIndex = musicIndex;
        m_currentLevel.sceneIndex = sceneIndex;
        // The level book opens on the designers' levels; an imported song is chosen on its own page.
        if (!practice && sceneIndex != kCustomLevel)
            SaveSelectLevel(sceneIndex);
    }
    // Guards the table lookup below: every index from 0 up to kCustomLevel needs an entry in
    // kSceneTable, and kCustomLevel itself needs an imported song to be set.
    if (sceneIndex < 0 || sceneIndex > kCustomLevel || (sceneIndex == kCustomLevel && !customSong))
        return;
    levelRefused = false;
    const SceneEntry& entry = sceneIndex == kCustomLevel ? kCustomScene : kSceneTable[sceneIndex];
    // The names are passed to the task by value, since it goes on running after this function has
    // returned.
    startTask(OnGameSceneFromShopPressed(entry.sceneName, entry.animationName, flightIndex, musicIndex,
                                         sceneIndex));
}

Task GameManager::OnGameSceneFromShopPressed(std::string sceneName, std::string animationName,
                                             int flightIndex, int musicIndex, int sceneIndex) {
    // The turn moves the camera of the scene that is about to be unloaded, so it is ended first.
    if (m_cameraToShelfTweener.isActive())
        m_cameraToShelfTweener.kill();
    // From here HandleClick does nothing, as it acts only in the Playing state.
    state = GameState::InTransition;
    SoundManager::PauseMusic2(1.0f);
    SoundManager::PlaySfx("SFXPickup", false);
    fadeOut(engine(), 1.0f);
    // As long as the fade, so that the scene changes behind a dark screen.
    co_await Wait::seconds(1.0);
    if (loadingController)
        loadingController->LoadLevelScene(sceneName, animationName, flightIndex, musicIndex, sceneIndex);
    else
        Log::error("No loading controller: the level scene " + sceneName + " cannot be loaded");
}

// Brings the rig back to its starting pose after any earlier flight: controls reset, the
// aircraft's mesh visible again (a result hides it), and ship and camera container at the origin
// of their parents.
void GameManager::ResetFlyer() {
    SceneObject* rig = TTObj_InScene.get();
    if (!rig)
        return;
    if (m_controlManager)
        m_controlManager->ResetPlayer();
    if (m_player)
        if (SceneObject* mesh = m_player->find("Mesh"))
            mesh->setActive(true);
    if (m_FlyerPlayership)
        m_FlyerPlayership->transform().setLocalPosition(glm::vec3(0.0f));
    if (m_Container)
        m_Container->transform().setLocalPosition(glm::vec3(0.0f));
    // Left inactive, so that the activation during setup is a real switch from off to on for a
    // retry as well.
    if (rig->activeSelf())
        rig->setActive(false);
}

// Runs once the level scene is loaded. Each way out that leaves the level unplayable sets
// levelRefused; the guide leaves early too, but as a valid start. The song must be set before its
// notes are read, a practice applied before they are counted, and the counts known before the
// score keepers are reset.
void GameManager::SetupGameplayAfterLevelLoaded(const std::string& sceneName,
                                                const std::string& animationName, int flightIndex,
                                                int /*musicIndex*/, int sceneIndex) {
    SceneObject* rig = TTObj_InScene.get();
    if (!rig) {
        Log::error("No flight rig: level " + sceneName + " cannot be set up");
        levelRefused = true;
        return;
    }
    ResetFlyer();
    // Revives are counted per attempt, so a retry starts with a fresh count.
    if (m_scoreSystem)
        m_scoreSystem->ResetRebornTimes();
    state = GameState::Playing;
    m_gameOvered = false;
    levelRefused = false;
    // A result leaves the game paused; the first pause press of the next attempt must pause.
    isPaused = false;

    // Comes before the messages below, which reach only active objects; ResetFlyer has just
    // switched the rig off.
    rig->setActive(true);
    rig->broadcastMessage("ResetGuoChangFeiJi", {}, MessageOptions::DontRequireReceiver);
    MakeChoosable(m_ReturnHomeBtn.get());
    rig->sendMessage("ChangeFlight", flightIndex, MessageOptions::DontRequireReceiver);
    if (auto* camera = rig->getComponentInChildren<Camera>(true))
        camera->farClip = FarClipForScene(engine().activeSceneName());
    if (m_FlyerPlayership)
        m_FlyerPlayership->sendMessage("Init", {}, MessageOptions::DontRequireReceiver);
    useClip(*rig, animationName);

    // Each attempt gets a new note manager, so no judged notes or song position carry over from
    // the one before.
    SceneObject* nm = engine().instantiate(noteManagerPrefab);
    noteManager = nm;
    if (!nm) {
        Log::error("The note manager could not be built for " + sceneName);
        levelRefused = true;
        return;
    }
    // May be null. The guide path copes with that, while an ordinary level is refused further
    // down.
    auto* scheduler = nm->getComponent<H_NoteManager>();
    if (SceneObject* preFlightObject = nm->find("PreFlightParent/PreFlightPrefab"))
        if (auto* preFlight = preFlightObject->getComponent<H_PreFlight>()) {
            // The pre-flight is given the rig's own Animation and the same clip name, so that both
            // refer to one flight path.
            preFlight->sceneAnimName = animationName;
            preFlight->flightAnimation = rig->getComponent<Animation>();
        }
    if (SceneObject* parent = nm->find("PreFlightParent"))
        useClip(*parent, animationName);

    // An imported song is laid out as the level whose look it is flown over.
    const int layout = sceneIndex == kCustomLevel && customSong ? customSong->look : sceneIndex;
    if (m_controlManager)
        m_controlManager->SetRadius(static_cast<float>(layout) + 26.0f);
    // Read back from the control manager so that controls and notes share one radius. Layout 3
    // gives 3 + 26 = 29, and the first value passed to SetLevelDifficult is then 1 - 0.05 * 3 =
    // 0.85.
    float radius = m_controlManager ? m_controlManager->Radius() : static_cast<float>(layout) + 26.0f;
    if (scheduler)
        scheduler->SetLevelDifficult(1.0f - 0.05f * static_cast<float>(layout), radius, 12.0f);

    // The guide starts from the origin without rotation, under gyroscope control and with all
    // maxima at 0. It starts no WaitForLevelOver task, so the song's length does not end it.
    if (isGuideLevel) {
        rig->transform().setPosition(glm::vec3(0.0f));
        rig->transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        Settings::Setting::SetControlMode(InputController::ControlMode::Gyro);
        if (m_combo)
            m_combo->MaxScore(0);
        if (m_scoreSystem)
            m_scoreSystem->ResetAccuracy(0);
        if (m_guide && scheduler)
            m_guide->SetNodeManager(scheduler);
        if (m_controlManager)
            m_controlManager->StartControl();
        if (m_guide)
            m_guide->Show();
        // No pause button in the guide. That also closes the key path, since CheckPauseKeys wants
        // the button to be visible.
        ShowFlyerUI(false);
        if (CameraFader* fader = mainFader(engine()))
            fader->fadeIn(fader->defaultDuration, true);
        return;
    }

    const Level& level = H_LevelManager::instance->currentLevel;
    if (!scheduler) {
        Log::error("The note manager has no scheduler");
        levelRefused = true;
        return;
    }
    // Fills scheduler->notes, which everything below depends on.
    scheduler->SetSong(level.music);
    scheduler->FlightTransform = m_player;
    if (scheduler->notes.empty()) {
        // Nothing to fly: a song whose chart is missing or rejected must not start a level that
        // would read its first note, nor leave the player in front of a dark screen.
        levelRefused = true;
        AbandonUnplayableLevel("Song " + std::to_string(level.music) + " has no notes");
        return;
    }
    if (std::string problem = scheduler->SongProblem(level.music); !problem.empty()) {
        // A flight without its music would play in silence and judge no note: refused like a
        // song without a chart.
        levelRefused = true;
        AbandonUnplayableLevel("Song " + std::to_string(level.music) + ": " + problem);
        return;
    }
    // Emptied before SetUpPractice hooks up the callback that appends to it, so entries of an
    // earlier attempt cannot mix in.
    practiceRecord = {};
    // Done before the counting below, so the totals are taken from the notes as the practice
    // leaves them.
    if (practice && !SetUpPractice(*scheduler, level.music)) {
        levelRefused = true;
        AbandonUnplayableLevel("The practice of song " + std::to_string(level.music) +
                               " has no notes to play");
        return;
    }
    int levelIndex = H_LevelManager::currentLevelIndex;
    if (const Notes::NoteToKeyBoardMap* records = scheduler->SongRecords(levelIndex))
        Notes::H_NoteLoader::instance->LoadNote(*records);
    if (CameraFader* fader = mainFader(engine())) {
        fader->clearFadeFlag();
        fader->resetToInitialColor();
        fader->fadeIn(5.0f, false);
    }

    int longNodeCount = 0;
    // Returns the points the long notes can add and writes their number into longNodeCount, which
    // MaxHitsFor needs next.
    int longAddition = scheduler->CalcLongNodeTotalAddition(longNodeCount);
    if (m_scoreSystem)
        m_scoreSystem->LongNodeMaxAddition = longAddition;
    // Score, combo and health all get this one figure and so agree on what a full run is. 120
    // notes with 20 long ones give 100, or 50 with enableHalfNote.
    int maxHits =
        MaxHitsFor(static_cast<int>(scheduler->notes.size()), longNodeCount, scheduler->enableHalfNote);
    if (m_scoreSystem)
        m_scoreSystem->MaxHits = maxHits;
    if (m_combo)
        m_combo->MaxScore(maxHits);
    if (m_healthSystem)
        m_healthSystem->MaxScore(maxHits);
    practiceRecord.singleNotes = maxHits;
    practiceRecord.longNotes = longNodeCount;
    if (m_scoreSystem)
        m_scoreSystem->ResetAccuracy(scheduler->notes.size());
    // The same 15 seconds of grace that RestorePlayer gives after a revive.
    SetInvincible(true, 15.0f);
    // A practice flies the part of the level after its point, at its pace.
    const float length = practice ? (level.length - practice->fromSeconds) / practice->speed : level.length;
    // A practice of a 180 second level from second 60 at speed 0.5 waits (180 - 60) / 0.5 = 240
    // seconds. The handle is kept so that a flight ending early can stop the wait.
    runingLevel = startTask(WaitForLevelOver(length));
    // A lock set during the previous flight would otherwise still hold an axis.
    CancelAxisLock();
    if (m_controlManager)
        m_controlManager->StartControl();
    ShowFlyerUI(true);
}

// Applies the practice's speed and starting point to the scheduler and records each note's
// outcome. False means that the practice cannot be played; the caller then abandons the level.
bool GameManager::SetUpPractice(H_NoteManager& scheduler, int music) {
    std::shared_ptr<const AudioClip> slowed;
    // At exactly normal pace slowed stays null and no separate clip is loaded.
    if (practice->speed != 1.0f) {
        // The song at the practice's pace, its pitch kept; without it the notes would run away from
        // the music.
        slowed = SlowedSong(music, practice->speed);
        if (!slowed) {
            Log::error("Song " + std::to_string(music) + " cannot be played at " +
                       PracticeSettings::SpeedText(practice->speed) + " of its pace");
            return false;
        }
    }
    if (!scheduler.SetPractice(practice->speed, practice->fromSeconds, std::move(slowed)))
        return false;
    // Every note's outcome with the moment it came, for the practice's result.
    Ref<H_NoteManager> notes = &scheduler;
    // The callback already installed is kept and called first, so recording adds to the existing
    // reporting instead of replacing it.
    auto before = std::move(scheduler.onReport);
    scheduler.onReport = [this, notes, before](const H_NoteManager::Report& report) {
        if (before)
            before(report);
        // The index is used to read the note list just below, so a report that names no existing
        // note is not recorded.
        if (!notes || report.noteIndex < 0 || report.noteIndex >= static_cast<int>(notes->notes.size()))
            return;
        PracticeRecord::Entry entry;
        entry.noteIndex = report.noteIndex;
        entry.dueTime = notes->notes[static_cast<std::size_t>(report.noteIndex)].time;
        // Turns practice time back into the chart's pace: a note due at 20 seconds at speed 0.5
        // gets a chartTime of 10.
        entry.chartTime = entry.dueTime * notes->practiceSpeed;
        entry.judgedAt = notes->NoteClock();
        // Only long notes carry points; for plain hits and misses the entry keeps its default.
        switch (report.kind) {
        case H_NoteManager::Report::Kind::ScorePlus:
            entry.outcome = PracticeRecord::Outcome::Hit;
            break;
        case H_NoteManager::Report::Kind::MissNote:
            entry.outcome = PracticeRecord::Outcome::Miss;
            break;
        case H_NoteManager::Report::Kind::LongNoteAddition:
            entry.outcome = report.complete ? PracticeRecord::Outcome::LongComplete
                                            : PracticeRecord::Outcome::LongPartial;
            entry.points = report.value;
            break;
        }
        practiceRecord.entries.push_back(entry);
    };
    return true;
}

// Clears away a half-prepared level. Controls, interface and rig are switched off before the shop
// is loaded, and the InTransition state keeps pause presses from acting meanwhile.
void GameManager::AbandonUnplayableLevel(const std::string& reason) {
    Log::error(reason + "; the level is not started");
    // The note manager must not start on an empty song; it goes with the level scene.
    if (SceneObject* nm = noteManager.get())
        nm->setActive(false);
    HideFlyerUI();
    if (m_controlManager)
        m_controlManager->StopControl();
    if (SceneObject* rig = TTObj_InScene.get())
        rig->setActive(false);
    state = GameState::InTransition;
    isGuideLevel = false;
    if (!loadingController)
        return;
    // Straight back to the shop behind the loading indicator, and the player hears why.
    loadingController->LoadShopScene([this] {
        // The notes are released before the prompt opens, so the player is back in a finished shop
        // when the message appears.
        BackToShopCallback();
        OpenWindow(Localization::translate("songUnavailablePrompt"), nullptr, nullptr, false, true);
    });
}

// ---- in-flight interface and pause

void GameManager::ShowFlyerUI(bool showPause) {
    // Parts the rig does not have are skipped. The pause button is the only one the caller decides
    // on; it is hidden explicitly when showPause is false.
    if (m_controlManager)
        m_controlManager->ShowControlUI();
    if (m_healthSystem)
        m_healthSystem->ShowUI();
    if (m_combo)
        m_combo->ShowUI();
    if (m_pauseBtn)
        m_pauseBtn->setActive(showPause);
}

void GameManager::HideFlyerUI() {
    if (m_controlManager)
        m_controlManager->HideControlUI();
    if (m_healthSystem)
        m_healthSystem->HideUI();
    if (m_combo)
        m_combo->HideUI();
    if (m_pauseBtn)
        m_pauseBtn->setActive(false);
}

SceneObject* GameManager::SongSourceObject() const {
    // Looked up at each call because every level has its own note manager. Between levels the
    // result is null, and pausing or resuming the song does nothing.
    SceneObject* nm = noteManager.get();
    return nm ? nm->find("Audio Source") : nullptr;
}

void GameManager::PauseSong() {
    if (AudioSource* source = audioOf(SongSourceObject()))
        source->pause();
}

void GameManager::ResumeSong() {
    if (AudioSource* source = audioOf(SongSourceObject()))
        source->resume();
}

void GameManager::HandleClick() {
    // Outside a flight there is nothing to pause, and changing the time scale there would disturb
    // a result or a scene change.
    if (state != GameState::Playing)
        return;
    // Second press: resumes the flight, undoing what the first press did below.
    if (isPaused) {
        engine().time().timeScale = 1.0f;
        ResumeSong();
        if (m_ReturnUI)
            m_ReturnUI->setActive(false);
        ShowFlyerUI(true);
        isPaused = false;
        return;
    }
    engine().time().timeScale = 0.0f;
    PauseSong();
    // The menu is placed where the anchor under the camera container is, in world position and
    // rotation, so that it appears in front of the player wherever the flight has got to. Without
    // an anchor the game still pauses.
    if (m_Container && m_ReturnUI)
        if (SceneObject* anchor = NoteUtility::FindDeepChild(*m_Container, "PauseMenuAnchor")) {
            m_ReturnUI->setActive(true);
            m_ReturnUI->transform().setPosition(anchor->transform().position());
            m_ReturnUI->transform().setRotation(anchor->transform().rotation());
        }
    HideFlyerUI();
    isPaused = true;
}

// ---- relays

void GameManager::ScorePlus(int /*scores*/) {
    // The score passed in is not used: each hit moves the combo on by one, and the points are
    // worked out from the combo figures at the end.
    if (m_combo)
        m_combo->UpdateCombo(1);
}

void GameManager::LongNoteAddition(int addition, bool complete) {
    if (!m_combo)
        return;
    // A long note that brought any points counts as one combo step, however many points it
    // brought.
    if (addition >= 1)
        m_combo->UpdateCombo(1);
    // A tenth on top for holding to the end, cut to a whole number: 25 points completed add 25 + 2
    // = 27, the same 25 left incomplete add 25, and fewer than 10 earn no bonus.
    int bonus = complete ? static_cast<int>(static_cast<float>(addition) * 0.1f) : 0;
    m_combo->LongNodeHitAddition(m_combo->LongNodeHitAddition() + addition + bonus);
}

void GameManager::MissNote(int count) {
    if (m_combo)
        m_combo->UpdateCombo(count);
}

// The accuracy record's bands are the judgement's.
static_assert(ScoreSystem::AccuracyRecord::k_PerfectBound == static_cast<float>(Notes::HitLevel::PERFECT));
static_assert(ScoreSystem::AccuracyRecord::k_GreatBound == static_cast<float>(Notes::HitLevel::GREAT));
static_assert(ScoreSystem::AccuracyRecord::k_GoodBound == static_cast<float>(Notes::HitLevel::GOOD));

void GameManager::NoteJudged(int noteIndex, float time, float distance, bool hit) {
    if (m_scoreSystem)
        m_scoreSystem->RecordJudgement({noteIndex, time, distance, hit});
}

void GameManager::RestoreHealth(int value) {
    if (!m_healthSystem)
        return;
    // Only losses are dropped in a practice without health loss; gains still go through.
    if (value <= 0 && practice && !practice->healthLoss)
        return;
    // Zero and below count as a loss, passed on as a positive amount: -5 becomes LoseHealth(5).
    if (value <= 0)
        m_healthSystem->LoseHealth(std::abs(value));
    else
        m_healthSystem->RestoreHealth(value);
}

void GameManager::SetInvincible(bool enable, float duration) {
    if (m_healthSystem)
        m_healthSystem->SetInvincible(enable, duration);
}

void GameManager::LockAxis(bool x, bool y) {
    if (m_controlManager)
        m_controlManager->LockAxis(x, y);
}

void GameManager::CancelAxisLock() {
    if (m_controlManager)
        m_controlManager->CancelAxisLock();
}

void GameManager::Trigger_3s_CallBack(const OnAfterQuitAnim& callback) {
    if (callback)
        callback();
}

// ---- level end

Task GameManager::WaitForLevelOver(float delay) {
    // Waits for the level's length, then lets the song die away while the transition aeroplane
    // flies past. The end itself happens in LevelOverTransitionFinished, which the aeroplane calls
    // back.
    co_await Wait::seconds(delay);
    // Tested after the wait because the player may have failed for good or gone home in the
    // meantime.
    if (m_gameOvered)
        co_return;
    // The callbacks hold a plain pointer to the source, so the tween is tied to the source's
    // lifeline and ends with it.
    if (AudioSource* source = audioOf(engine().find("NoteManager(Clone)/Audio Source")))
        TweenSystem::of(engine()).tweenFloat(
            source->lifeline(), [source] { return source->volume(); },
            [source](float v) { source->setVolume(v); }, 0.0f, 3.0f);
    if (SceneObject* rig = TTObj_InScene.get())
        rig->broadcastMessage("Feiji_guochang_EnableAnimation",
                              OnAfterQuitAnim([this] { LevelOverTransitionFinished(); }),
                              MessageOptions::DontRequireReceiver);
}

// Ends a level that was flown to its finish. Time stands still under the result, so each way out
// of it has to set the time scale back to 1.
void GameManager::LevelOverTransitionFinished() {
    if (SceneObject* rig = TTObj_InScene.get())
        rig->broadcastMessage("ResetGuoChangFeiJi", {}, MessageOptions::DontRequireReceiver);
    noteManager.reset();
    state = GameState::InTransition;
    engine().time().timeScale = 0.0f;
    HideFlyerUI();
    if (m_controlManager)
        m_controlManager->StopControl();
    isPaused = true;
    ShowScoreResult(true);
}

void GameManager::ShowScoreResult(bool success) {
    // A practice has a result view of its own and keeps out of the score system's display.
    if (practice) {
        ShowPracticeResult(success);
        return;
    }
    if (!m_scoreSystem || !m_combo)
        return;
    m_scoreSystem->object().setActive(true);
    if (m_player)
        if (SceneObject* mesh = m_player->find("Mesh"))
            mesh->setActive(false);
    // The combo's figures are handed over before ResetUI below is called on it.
    m_scoreSystem->DisplayResult(m_combo->TotalComboCount(), m_combo->ComboMax(),
                                 m_combo->LongNodeHitAddition(), success);
    m_combo->ResetUI();
}

// Reached only through ShowScoreResult, which has checked that practice holds a value; it is
// dereferenced here without another test.
void GameManager::ShowPracticeResult(bool success) {
    if (m_player)
        if (SceneObject* mesh = m_player->find("Mesh"))
            mesh->setActive(false);
    // A failed practice offers no revive (nothing is at stake): it ends with its result too.
    m_gameOvered = true;
    // After a failure the wait for the level's end is still running and would later play the
    // ending over the result.
    if (runingLevel.running())
        stopTask(runingLevel);
    practiceRecord.finished = true;
    practiceRecord.success = success;
    if (m_practiceResult)
        m_practiceResult->Show(
            *practice, practiceRecord, success, m_combo ? m_combo->ComboMax() : 0, m_currentLevel.sceneIndex,
            m_scoreSystem ? m_scoreSystem->Accuracy() : ScoreSystem::AccuracyRecord{}, LevelSeconds());
    else
        Log::error("No practice result on the flight rig: back to the book");
    if (m_combo)
        m_combo->ResetUI();
    // Left to the end, so that the record and the combo are settled before the way back to the
    // shop starts.
    if (!m_practiceResult)
        BackToShop();
}

// Slows the game to a stop over 0.8 seconds and then shows the failed result. m_gameOvered stays
// false and the level's wait is kept, so that RestorePlayer can carry on with the same flight;
// ConfirmGameOver makes the failure final.
void GameManager::GameOver() {
    float from = engine().time().timeScale;
    Time& time = engine().time();
    time.timeScale = from;
    // The tween lowers the time scale itself, so it has to run independently of it
    // (setUpdate(true)); otherwise it would slow itself down as it neared 0.
    TweenSystem::of(engine())
        .tweenFloat(
            lifeline(), [&time] { return time.timeScale; }, [&time](float v) { time.timeScale = v; }, 0.0f,
            0.8f)
        .setEase(Ease::InQuad)
        .setUpdate(true)
        .onComplete([this] {
            ShowScoreResult(false);
            PauseSong();
        });
    // Done at once rather than when the slow-down ends, so that the player can neither steer nor
    // pause during it.
    HideFlyerUI();
    isPaused = true;
}

void GameManager::ConfirmGameOver() {
    // The flag covers a wait that has already elapsed and is about to go on; stopping the task
    // covers one still waiting.
    m_gameOvered = true;
    if (runingLevel.running())
        stopTask(runingLevel);
    runingLevel.reset();
}

// Revives the player in the same flight by undoing GameOver: mesh, time, song, interface and pause
// flag come back, then part of the health. The notes and the level's wait are untouched.
void GameManager::RestorePlayer(int rate) {
    if (SceneObject* rig = TTObj_InScene.get())
        rig->setActive(true);
    if (m_player)
        if (SceneObject* mesh = m_player->find("Mesh"))
            mesh->setActive(true);
    engine().time().timeScale = 1.0f;
    ResumeSong();
    ShowFlyerUI(true);
    isPaused = false;
    if (m_healthSystem)
        m_healthSystem->RestoreHealthRate(rate);
    SetInvincible(true, 15.0f);
}

// ---- after the result

void GameManager::RetryCurrentLevel() {
    // The result froze time; it is released before the new start.
    engine().time().timeScale = 1.0f;
    if (practice) {
        // A copy, because ChangeScene overwrites practice while the start that was given these
        // settings is still under way.
        PracticeSettings again = *practice;
        StartPractice(m_currentLevel.sceneIndex, m_currentLevel.flightIndex, again, nullptr);
        return;
    }
    StartFromResult(m_currentLevel.sceneIndex);
}

void GameManager::LoadNextLevel() {
    engine().time().timeScale = 1.0f;
    // Goes one up without checking that such a level exists or is open; StartFromResult deals with
    // a refusal.
    StartFromResult(m_currentLevel.sceneIndex + 1);
}

void GameManager::StartFromResult(int levelIndex) {
    // Having no level manager counts as a refusal too and leads to the shop.
    if (H_LevelManager::instance &&
        H_LevelManager::instance->StartLevel(levelIndex, m_currentLevel.flightIndex, 0, nullptr))
        return;
    // The result has closed: a refused start must not leave the player in front of nothing. The
    // shop is the way on, and its prompt says why.
    Log::warning("Level " + std::to_string(levelIndex) + " is locked and is not started; back to the shop");
    GoBackToShop(Localization::translate("levelLockedPrompt"));
}

void GameManager::BackToShop() {
    GoBackToShop({});
}

// The common way back to the shop. A prompt that is not empty is shown after the shop has loaded;
// the string travels by value through the task and its callback.
void GameManager::GoBackToShop(std::string prompt) {
    isGuideLevel = false;
    if (m_controlManager)
        m_controlManager->StopControl();
    engine().time().timeScale = 1.0f;
    SoundManager::PlaySfx("SFXPickup", false);
    startTask(StartBackToShop(std::move(prompt)));
}

Task GameManager::StartBackToShop(std::string prompt) {
    fadeOut(engine(), 2.0f);
    co_await Wait::seconds(2.0);
    // Switched off only after the two second fade, so that the aircraft does not vanish before the
    // player's eyes.
    if (SceneObject* rig = TTObj_InScene.get(); rig && rig->activeSelf())
        rig->setActive(false);
    if (loadingController)
        loadingController->LoadShopScene([this, prompt] {
            BackToShopCallback();
            if (!prompt.empty())
                OpenWindow(prompt, nullptr, nullptr, false, true);
        });
}

void GameManager::BackToShopCallback() {
    UnloadNode();
}

void GameManager::UnloadNode() {
    // Drops the reference to the level's note manager, so InFlight and the song functions no
    // longer see a flight.
    noteManager.reset();
    if (Notes::H_NoteLoader::instance)
        Notes::H_NoteLoader::instance->UnLoadNote();
}

void GameManager::ReturnHome() {
    if (SceneObject* rig = TTObj_InScene.get())
        rig->setActive(false);
    // LoadHomeScene is a task and has to be started, unlike LoadShopScene. The callback runs
    // later, whereas the lines after this statement run without waiting for it.
    if (loadingController)
        startTask(loadingController->LoadHomeScene(true, [this] {
            UnloadNode();
            // The home control disabled itself when tapped; the next pause offers it again.
            MakeChoosable(m_ReturnHomeBtn.get());
            if (m_ReturnUI)
                m_ReturnUI->setActive(false);
        }));
    if (m_controlManager)
        m_controlManager->StopControl();
    // Together with stopping the task below, this keeps the abandoned flight from reaching its
    // ending on the home screen.
    m_gameOvered = true;
    if (m_healthSystem)
        m_healthSystem->GameEnding = true;
    if (runingLevel.running())
        stopTask(runingLevel);
    runingLevel.reset();
    isPaused = false;
    // Leaving by way of the pause menu finds time stopped, and the home screen must not inherit
    // that.
    engine().time().timeScale = 1.0f;
}

// ---- navigation between the screens

void GameManager::HomeGoShop() {
    // Marks the change at once; the shop is loaded only when the aeroplane calls
    // OnStartGameFromHomePressed.
    state = GameState::InTransition;
    SoundManager::PlaySfx("SFXPickup", false);
    if (SceneObject* camera = mainCameraObject(engine()))
        camera->broadcastMessage("Feiji_guochang_EnableAnimation",
                                 OnAfterQuitAnim([this] { OnStartGameFromHomePressed(); }),
                                 MessageOptions::DontRequireReceiver);
    else
        Log::warning("No main camera on the home screen: the transition aeroplane cannot fly");
}

void GameManager::HomeGoToIntro() {
    HomeGoShop();
}

void GameManager::OnStartGameFromHomePressed() {
    // Camera and canvas of the home screen are hidden before the load. Both the end of the
    // fly-past and SkipScene come through here.
    if (SceneObject* camera = mainCameraObject(engine()))
        camera->setActive(false);
    if (SceneObject* canvas = findActiveWithTag(engine(), "UICanvas"))
        canvas->setActive(false);
    SoundManager::PauseMusic(2.0f);
    if (loadingController)
        loadingController->LoadShopScene([this] { OnShopLoadComplete(); });
    else
        Log::error("No loading controller: the shop cannot be loaded");
}

void GameManager::OnShopLoadComplete() {
    if (!firstEnter)
        return;
    // Cleared before the question is put, so it is asked once whatever the answer. Declining has
    // no action and leaves the player in the shop.
    firstEnter = false;
    OpenWindow(
        Localization::translate("firstEnterPrompt"),
        [this] {
            isGuideLevel = true;
            ChangeScene(m_noviceGuideSceneIndex, m_currentLevel.flightIndex, m_noviceGuideMusicIndex);
        },
        nullptr, true, true);
}

// On the home screen this cuts the fly-past short and goes straight to the shop; elsewhere it
// skips the intro that is playing.
void GameManager::SkipScene() {
    if (engine().activeSceneName() == "Home") {
        // The fly-past in progress must not call back as well: the shop is on its way already.
        if (SceneObject* camera = mainCameraObject(engine()))
            camera->broadcastMessage("CancelEvents", {}, MessageOptions::DontRequireReceiver);
        OnStartGameFromHomePressed();
        return;
    }
    if (m_introManager)
        m_introManager->SkipCurrentIntro();
}

void GameManager::SwitchCameraOnShelf(float delay) {
    // Calls during a turn are ignored. cameraTowardShelf changes only when a turn is complete, so
    // it would give the wrong direction before that.
    if (m_cameraToShelfTweener.isActive())
        return;
    Camera* camera = Camera::main(engine());
    if (!camera) {
        Log::warning("No main camera to turn towards the shelf");
        return;
    }
    TweenSystem& tweens = TweenSystem::of(engine());
    // Each call turns the other way. The delay applies only to the turn back from the shelf; the
    // turn towards it starts at once.
    if (cameraTowardShelf) {
        m_cameraToShelfTweener = tweens.localRotate(camera->transform(), m_originRotate, 1.0f)
                                     .setEase(Ease::InOutQuad)
                                     .setDelay(delay)
                                     .onComplete([this] { cameraTowardShelf = false; });
    } else {
        m_cameraToShelfTweener = tweens.localRotate(camera->transform(), m_shelfRotate, 1.0f)
                                     .setEase(Ease::InOutQuad)
                                     .onComplete([this] { cameraTowardShelf = true; });
    }
}

void GameManager::PlayGuideNodeSound(int index) {
    SoundManager::PlayGuideNodeSound(index);
}

void GameManager::SetGuideLevel(int sceneIndex, int musicIndex) {
    m_noviceGuideSceneIndex = sceneIndex;
    m_noviceGuideMusicIndex = musicIndex;
}

void GameManager::EnterNoviceGuide() {
    // Set before ChangeScene, which reads it to leave the last real level in m_currentLevel.
    isGuideLevel = true;
    ChangeScene(m_noviceGuideSceneIndex, m_currentLevel.flightIndex, m_noviceGuideMusicIndex);
}

// ---- progress (kept by ProgressStore; the game manager holds the values in play)

ProgressStore GameManager::Progress() const {
    // Built afresh for each use over the engine's preferences, so no copy of the stored values is
    // kept here apart from totalScore and Item.
    return ProgressStore(engine().preferences());
}

void GameManager::InitGame() {
    Progress().Load(totalScore, Item);
}

void GameManager::SaveGame() {
    Progress().Save(totalScore, Item);
}

void GameManager::AddCrystal(int num) {
    // Summed wide: a balance near the top of int plus a reward must not wrap round to a negative
    // one. Rewards stop at 9999; nothing takes the balance below 0.
    const std::int64_t sum = std::int64_t{totalScore} + num;
    // 9990 plus 50 is 10040 and becomes 9999; 20 minus 50 is -30 and becomes 0.
    totalScore = sum >= 10000 ? 9999 : static_cast<int>(std::max<std::int64_t>(sum, 0));
    SaveGame();
}

// Only records ownership and saves it; no crystals are taken here.
void GameManager::BuyFlight(int flightIndex) {
    Item["flight" + std::to_string(flightIndex)] = 1;
    SaveGame();
}

void GameManager::BuyLevel(int levelIndex, bool delayEffect) {
    std::string key = "scene" + std::to_string(levelIndex);
    auto it = Item.find(key);
    // A level with no entry or one already open is left alone. This also keeps a repeated call
    // from raising currentLevelIndex twice for one level.
    if (it == Item.end() || it->second == 1)
        return;
    H_LevelManager::currentLevelIndex += 1;
    if (delayEffect)
        H_LevelManager::needShowUnlockIndex = levelIndex;
    // The level manager's list is updated along with the saved item, so that the level opens at
    // once and not only after the next load.
    if (H_LevelManager::instance && levelIndex < static_cast<int>(H_LevelManager::instance->levels.size()))
        H_LevelManager::instance->levels[levelIndex].isUnlocked = true;
    it->second = 1;
    SaveGame();
}

int GameManager::CurrentLevelIndex() const {
    return H_LevelManager::currentLevelIndex;
}

ScoreSystem::ScoreLevel GameManager::MinUnlockNextLevel() const {
    return H_LevelManager::instance ? H_LevelManager::instance->GetMinUnlockNextLevel()
                                    : ScoreSystem::ScoreLevel::C;
}

float GameManager::LevelSeconds() const {
    return H_LevelManager::instance ? H_LevelManager::instance->currentLevel.length : 0.0f;
}

void GameManager::PlaySfx(std::string_view name, bool loop) {
    SoundManager::PlaySfx(name, loop);
}

void GameManager::StopSfx(std::string_view name) {
    SoundManager::StopSfx(name);
}

void GameManager::SaveResult(const std::function<void()>& save) {
    // Lives until save() has returned, so all the preference writes made in it fall within one
    // batch.
    Platform::PreferenceStore::Batch result(engine().preferences());
    save();
}

bool GameManager::KeepBest(const ScoreSystem::ScoreResult& result) {
    // Guide flights, practices and failed flights never count as a best.
    if (isGuideLevel || practice || !result.success)
        return false;
    LevelBest flight;
    flight.totalScore = result.totalScore;
    flight.grade = result.scoreLevel;
    flight.completion = result.completion;
    flight.hits = result.hits;
    flight.combo = result.combo;
    flight.date = ProgressStore::BestDateToday();
    // Imported songs share one level index, so their bests are kept by song id; under the index
    // they would overwrite one another.
    if (m_currentLevel.sceneIndex == kCustomLevel)
        return customSong && Progress().KeepSongBest(customSong->id, flight);
    return Progress().KeepBest(m_currentLevel.sceneIndex, flight);
}

bool GameManager::PaysRewards() const {
    // The economy is the designers': an imported song earns no crystals and unlocks nothing.
    return isGuideLevel || m_currentLevel.sceneIndex != kCustomLevel;
}

std::optional<LevelBest> GameManager::BestOf(int levelIndex) const {
    return Progress().Best(levelIndex);
}

bool GameManager::LevelExist(int levelIndex) const {
    // True for a locked level as well: the entry exists either way, and its value says whether the
    // level is open.
    return Item.contains("scene" + std::to_string(levelIndex));
}

bool GameManager::NextLevelUnlocked() const {
    const int next = m_currentLevel.sceneIndex + 1;
    // What a start of that level will read, so that a next level offered is one that starts.
    if (H_LevelManager::instance)
        return LevelExist(next) && H_LevelManager::instance->IsUnlocked(next);
    // Without a level manager the saved item decides, where 1 means open.
    auto it = Item.find("scene" + std::to_string(next));
    return it != Item.end() && it->second == 1;
}

void GameManager::SaveSelectLevel(int levelIndex) {
    Progress().SaveSelectedLevel(levelIndex);
}

int GameManager::GetSelectedLevel() const {
    return Progress().SelectedLevel();
}

void GameManager::SaveSelectFlight(int flightIndex) {
    Progress().SaveSelectedFlight(flightIndex);
}

int GameManager::GetSelectFlight() const {
    return Progress().SelectedFlight();
}

std::string GameManager::TodayString() {
    return ProgressStore::TodayString();
}

void GameManager::CheckAdRewardDate() {
    Progress().CheckDailyCounters();
}

using Daily = ProgressStore::DailyCounter;

void GameManager::UpdateCoinRewardTimes(bool reset) {
    Progress().UpdateDailyCount(Daily::CoinReward, reset);
}
int GameManager::GetCoinRewardTimes() const {
    return Progress().DailyCount(Daily::CoinReward);
}
bool GameManager::HasCoinRewardTimes() const {
    // Strictly below the limit: with a maximum of 3, counts 0 to 2 still allow another. The two
    // checks further down work the same way.
    return GetCoinRewardTimes() < m_maxCoinAdRewardTimes;
}
void GameManager::UpdateMountAdTimes(bool reset) {
    Progress().UpdateDailyCount(Daily::MountAd, reset);
}
int GameManager::GetMountAdTimes() const {
    return Progress().DailyCount(Daily::MountAd);
}
bool GameManager::HasMountAdTimes() const {
    return GetMountAdTimes() < m_maxMountAdRewardTimes;
}
void GameManager::UpdateDoubelRewardTimes(bool reset) {
    Progress().UpdateDailyCount(Daily::DoubleReward, reset);
}
int GameManager::GetDoubelRewardTimes() const {
    return Progress().DailyCount(Daily::DoubleReward);
}
bool GameManager::HasDoubleRewardTimes() const {
    return GetDoubelRewardTimes() < m_maxDoubleAdRewardTimes;
}

} // namespace Corvane::Velomir
