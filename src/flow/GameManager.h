#pragma once
// The one long-lived controller of a run: it owns the flight rig and the level's note manager,
// starts levels, relays hits and misses to the combo counter and the health system, ends a level
// when its length has elapsed or health runs out, and carries out what the player chooses after
// the result (retry, next level, shop, home, revive). It also keeps the player's progress.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "flow/Practice.h"
#include "flow/ProgressStore.h"
#include "guide/GuideHost.h"
#include "notes/NoteReporter.h"
#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "scoring/ComboReporter.h"
#include "scoring/ResultHost.h"

namespace Corvane::Velomir {

namespace ScoreSystem {
class Combo;
class HealthSystem;
class ScoreSystem;
} // namespace ScoreSystem
namespace InputController {
class ControlManager;
}
namespace NoviceGuide {
class Guide;
}
namespace Notes {
class H_NoteManager;
}
class LoadingController;
class IntroManager;
class PracticeResult;
class PromptView;

class GameManager : public Platform::Component,
                    public Notes::NoteReporter,
                    public ScoreSystem::ComboReporter,
                    public ScoreSystem::ResultHost,
                    public NoviceGuide::GuideHost {
public:
    enum class GameState {
        Loading = 0,
        InMainMenu = 1,
        Playing = 2,
        InShop = 3,
        InTransition = 4,
        InIntro = 5
    };

    struct LevelInfo {
        int flightIndex = 0;
        int musicIndex = 0;
        int sceneIndex = 0;
    };

    using OnAfterQuitAnim = std::function<void()>;
    using BackToShopDelegate = std::function<void()>;

    // One row of the scene table.
    struct SceneEntry {
        const char* sceneName;
        const char* animationName;
    };
    static const SceneEntry kSceneTable[10];
    // An imported song is flown in the catalogue's slot after the ten levels, as a scene of its own
    // over a route made from the song (content/CustomLevel); `customSong` says which song and over
    // which level's look while one is set up.
    static constexpr int kCustomLevel = 10;
    static const SceneEntry kCustomScene;
    struct CustomSong {
        std::string id;
        int look = 0;
    };
    std::optional<CustomSong> customSong;
    // Far clip distance for the active scene's name.
    static float FarClipForScene(const std::string& sceneName);
    // Single notes a player can hit: every note but the long ones, halved (truncated) in half-note
    // mode, where every second note is hidden.
    static int MaxHitsFor(int noteCount, int longNoteCount, bool halfNote);

    static GameManager* instance;
    static GameState CurrentState();
    static void SetCurrentState(GameState state);

    GameManager();

    GameState state = GameState::InMainMenu;
    LoadingController* loadingController = nullptr;
    IntroManager* m_introManager = nullptr;
    Platform::ObjectTemplate TTPrefab;
    Platform::ObjectTemplate noteManagerPrefab;
    Platform::Ref<Platform::SceneObject> TTObj_InScene;
    Platform::Ref<Platform::SceneObject> noteManager;
    Platform::Ref<Platform::SceneObject> m_Container;
    Platform::Ref<Platform::SceneObject> m_pauseBtn;
    Platform::Ref<ScoreSystem::Combo> m_combo;
    Platform::Ref<ScoreSystem::ScoreSystem> m_scoreSystem;
    Platform::Ref<NoviceGuide::Guide> m_guide;
    Platform::Ref<Platform::SceneObject> m_ReturnUI;
    // The pause menu's home control ("Image"); it answers "Init" by becoming choosable again.
    Platform::Ref<Platform::SceneObject> m_ReturnHomeBtn;
    Platform::Ref<InputController::ControlManager> m_controlManager;
    Platform::Ref<ScoreSystem::HealthSystem> m_healthSystem;
    Platform::Ref<Platform::SceneObject> m_FlyerPlayership;
    Platform::Ref<Platform::SceneObject> m_player;
    Platform::Ref<Platform::SceneObject> m_canvas;
    // The component on the canvas's first child that is the prompt window (a PromptView).
    Platform::Ref<Platform::Component> m_promptWindow;
    PromptView* promptWindow() const;
    bool mPromptWindowShow = false;
    LevelInfo m_currentLevel;
    bool isGuideLevel = false;
    // The practice being flown, if the level in play is one; set as a practice starts, cleared by
    // the next start of a level that is not one.
    std::optional<PracticeSettings> practice;
    // How the notes of the practice went, for its result.
    PracticeRecord practiceRecord;
    Platform::Ref<PracticeResult> m_practiceResult;
    int m_noviceGuideSceneIndex = 0;
    int m_noviceGuideMusicIndex = 0;
    bool isPaused = false;
    // Held under the quit question: the time scale and gyroscope it had, to go on with.
    bool m_flightHeld = false;
    float m_heldTimeScale = 1.0f;
    bool m_heldGyroEnabled = false;
    bool m_gameOvered = false;
    // The last level set up was refused (no notes, no music); what runs the game headless reads it
    // to stop instead of waiting for a flight that will not come.
    bool levelRefused = false;
    Platform::TaskHandle runingLevel;
    // When set the game manager is not kept across scene loads.
    bool Signed = false;
    bool firstEnter = false;
    // The shop camera facing the room and facing the aeroplane shelf (Euler angles, degrees).
    glm::vec3 m_originRotate{14.0f, -93.6f, -2.3f};
    glm::vec3 m_shelfRotate{0.0f, -154.0f, -2.3f};
    bool cameraTowardShelf = false;

    // --- progress
    int totalScore = 0;
    // The owned-item keys (the progress store's).
    static inline const std::vector<std::string>& ItemNames = ProgressStore::ItemNames;
    std::map<std::string, int> Item;
    int m_maxCoinAdRewardTimes = 3;
    int m_maxMountAdRewardTimes = 1;
    int m_maxDoubleAdRewardTimes = 1;

    // --- level lifecycle
    // Told first thing when a level (not the tutorial) is asked to start, before anything of it is
    // saved: whoever journals flights begins one here. May be empty.
    std::function<void(int sceneIndex, int flightIndex)> levelStarting;
    void ChangeScene(int sceneIndex, int flightIndex, int musicIndex);
    // Starts a practice of a level through the catalogue (refused, with `onLocked` run, for a
    // locked level, as a normal start is).
    bool StartPractice(int levelIndex, int flightIndex, const PracticeSettings& settings,
                       const std::function<void()>& onLocked);
    bool IsPractice() const { return practice.has_value(); }
    void SetupGameplayAfterLevelLoaded(const std::string& sceneName, const std::string& animationName,
                                       int flightIndex, int musicIndex, int sceneIndex);
    void ScorePlus(int scores) override;
    void LongNoteAddition(int addition, bool complete) override;
    void MissNote(int count) override;
    void NoteJudged(int noteIndex, float time, float distance, bool hit) override;
    void RestoreHealth(int value) override;
    bool IsGuideLevel() const override { return isGuideLevel; }
    void SetInvincible(bool enable, float duration) override;
    void LockAxis(bool x, bool y) override;
    void CancelAxisLock() override;
    void PlayGuideNodeSound(int index) override;
    void Trigger_3s_CallBack(const OnAfterQuitAnim& callback);
    void GameOver();
    void ConfirmGameOver() override;
    void RestorePlayer(int rate) override;
    void ShowScoreResult(bool success);
    void RetryCurrentLevel() override;
    void LoadNextLevel() override;
    void BackToShop() override;
    void ReturnHome();
    void HandleClick();
    void ShowFlyerUI(bool showPause);
    void HideFlyerUI();
    void OpenWindow(const std::string& prompt, std::function<void()> onConfirm,
                    std::function<void()> onCancel, bool showCancel, bool showConfirm) override;
    void SetGuideLevel(int sceneIndex, int musicIndex);
    void EnterNoviceGuide();
    void CheckQuit();
    // The desktop's pause keys (P, a controller's Start) press the pause button, or the pause
    // menu's continue, whichever shows.
    void CheckPauseKeys();
    // Turns the shop camera to the shelf, or back to the room after `delay` seconds; ignored
    // while a turn is running.
    void SwitchCameraOnShelf(float delay);

    // --- navigation between the screens
    // The home screen's start: the transition aeroplane flies past, then the shop loads.
    void HomeGoShop();
    void HomeGoToIntro();
    void OnStartGameFromHomePressed();
    void OnShopLoadComplete();
    // The skip button: on the home screen straight to the shop, elsewhere the intro's next step.
    void SkipScene();

    // --- progress, kept in the preference store through ProgressStore
    ProgressStore Progress() const;
    void InitGame();
    void ShowProgressNotice();
    void SaveGame();
    void AddCrystal(int num) override;
    int CrystalBalance() const override { return totalScore; }
    void BuyFlight(int flightIndex);
    void BuyLevel(int levelIndex, bool delayEffect) override;
    bool LevelExist(int levelIndex) const override;
    void SaveResult(const std::function<void()>& save) override;
    // A success of a level outside the tutorial, checked against the level's stored best.
    bool KeepBest(const ScoreSystem::ScoreResult& result) override;
    bool PaysRewards() const override;
    // The stored best of a level, or none.
    std::optional<LevelBest> BestOf(int levelIndex) const;
    bool NextLevelUnlocked() const override;
    void SaveSelectLevel(int levelIndex);
    int GetSelectedLevel() const;
    void SaveSelectFlight(int flightIndex);
    int GetSelectFlight() const;
    void CheckAdRewardDate();
    // Today as the daily counters store it ("2024:05:01").
    static std::string TodayString();
    void UpdateCoinRewardTimes(bool reset);
    int GetCoinRewardTimes() const;
    bool HasCoinRewardTimes() const;
    void UpdateMountAdTimes(bool reset);
    int GetMountAdTimes() const;
    bool HasMountAdTimes() const;
    void UpdateDoubelRewardTimes(bool reset) override;
    int GetDoubelRewardTimes() const;
    bool HasDoubleRewardTimes() const override;

    // --- what the result screen reads of the level catalogue and plays on the effect channel
    int CurrentLevelIndex() const override;
    ScoreSystem::ScoreLevel MinUnlockNextLevel() const override;
    float LevelSeconds() const override;
    void PlaySfx(std::string_view name, bool loop) override;
    void StopSfx(std::string_view name) override;

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void InitFlyer();
    void ResetFlyer();
    void LevelOverTransitionFinished();
    void UnloadNode();
    void BackToShopCallback();
    void OnPromptWindowCancelFinish();
    // A level in flight, neither paused nor over: what the pause button would pause.
    bool InFlight() const;
    // The flight waits under the quit question as under the pause menu, and goes on from the same
    // moment when the question closes without quitting.
    void HoldFlight();
    void ReleaseFlight();
    // A level whose song has nothing to fly: back to the shop, and the player is told.
    void AbandonUnplayableLevel(const std::string& reason);
    Platform::Task OnGameSceneFromShopPressed(std::string sceneName, std::string animationName,
                                              int flightIndex, int musicIndex, int sceneIndex);
    Platform::Task WaitForLevelOver(float delay);
    // A practice's part of the set-up: its notes, pace and song; false when it cannot be flown.
    bool SetUpPractice(Notes::H_NoteManager& scheduler, int music);
    void ShowPracticeResult(bool success);
    // Back to the shop after a result; a prompt, when given, opens there once it has loaded.
    void GoBackToShop(std::string prompt);
    Platform::Task StartBackToShop(std::string prompt);
    // A retry or the next level from a result; a level the catalogue refuses leads back to the shop.
    void StartFromResult(int levelIndex);

    // The song's audio source ("Audio Source" under the note manager), or nothing.
    class Platform::SceneObject* SongSourceObject() const;
    void PauseSong();
    void ResumeSong();

    // Handed from StartPractice to the level start it makes.
    std::optional<PracticeSettings> m_pendingPractice;
    // The shop camera's turn towards the shelf; a level start stops it.
    Platform::Tween m_cameraToShelfTweener;
};

} // namespace Corvane::Velomir
