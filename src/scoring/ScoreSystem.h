#pragma once
// The outcome of one level and the screen that shows it: completion, grade, total score and
// crystals, computed from the counters the combo counter gathered during play; the result screen
// that counts them up, pays the crystals, decides the next level and offers a reward video; and the
// revive offer of a failed level. Lives on the flight interface's result panel ("ResultUI"), which
// stays inactive while the level is flown.
//
// All arithmetic is single precision on purpose: a result has to come out the same on every device,
// down to the grade tolerance and the truncations. Everything on the screen runs on real time: the
// game's time scale is 0 while a result is up.
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "scoring/AccuracyRecord.h"
#include "scoring/NextLevelUnlockedResult.h"
#include "scoring/ScoreLevel.h"

namespace Corvane::Velomir::Platform {
class Button;
class Image;
class SceneObject;
class Text;
class Texture;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::ScoreSystem {

class AccuracyPlot;

// What a finished level earned, as the last billed result showed it.
struct ScoreResult {
    int hits = 0;
    int combo = 0;
    int addition = 0;
    bool success = false;
    int rebornCount = 0;
    float completion = 0.0f;
    ScoreLevel scoreLevel = ScoreLevel::C;
    int scoreLevelIndex = 0;
    int totalScore = 0;
    // Crystals of the result, the reward video's bonus included once it is paid.
    int crystalNum = 0;
    NextLevelUnlockedResult nextLevel = NextLevelUnlockedResult::LevelNotReached;
    // The result became the level's personal best.
    bool newBest = false;
    // The judged notes per band (Perfect, Great, Good, Miss).
    AccuracyCounts accuracy;
};

class ScoreSystem : public Platform::Component {
public:
    // Revives offered per level attempt.
    static constexpr int s_maxRebornTimes = 3;
    // The flat reward of the offer once the day's double is used up.
    static constexpr int k_flatAdReward = 100;

    ScoreSystem();

    // Hits that make 100 % of the hit part (notes of the chart minus its long notes); written at
    // level set-up.
    int MaxHits = 120;
    // Long-note segments that make 100 % of the long-note part; 0 when the chart has none.
    int LongNodeMaxAddition = 0;

    // Revives are counted per level attempt; the set-up of every level starts again from 0.
    void ResetRebornTimes() { m_rebornCount = 0; }
    int RebornCount() const { return m_rebornCount; }
    // A video is owed for a revive; the next result of any level shows it first.
    bool NeedPlayAds() const { return m_needPlayAds; }
    // Owes that video again: the debt of a game that was rebuilt (around a watched replay), which
    // lasts until a result is shown.
    void NeedPlayAds(bool owed) { m_needPlayAds = owed; }

    // The accuracy record of the level being flown: cleared at set-up with room for every note,
    // then one entry per judged note (revives keep what was recorded).
    void ResetAccuracy(std::size_t notes) { m_accuracy.Reset(notes); }
    void RecordJudgement(const JudgedNote& note) { m_accuracy.Add(note); }
    const AccuracyRecord& Accuracy() const { return m_accuracy; }

    // Clears the display, wires the buttons and records the headings' scales (once).
    void Init();
    // Clears the figures of the result screen (hidden, "0", "0%", "x0").
    void ResetUIAndData();

    // The end of a level: stores the counters and runs the result (owed video, revive offer or
    // billing).
    void DisplayResult(int hits, int combo, int addition, bool success);

    // The four calculations, in the order the result needs them; each reads what the previous one
    // stored.
    float CalcCompletion();
    // Sets the grade and returns the index of its picture.
    int CalcScoreLevel();
    int CalcTotalScore();
    int CalcCrystal();

    // --- the buttons of the screen
    void Retry();
    void NextLevel();
    void BackToShop();
    // The reward offer: a double of the result's crystals, or a flat reward once the day's double
    // is used up.
    void OpenAdPrompt();
    // The details view: the accuracy plot of the flight over the result, and back.
    void OpenAccuracy();
    void CloseAccuracy();
    bool AccuracyShown() const;
    // The revive offer.
    void Reborn();
    void Skip();

    // The result of the last billing; empty before the first.
    const std::optional<ScoreResult>& LastResult() const { return m_lastResult; }
    ScoreLevel GetScoreLevel() const { return m_scoreLevel; }
    // The revive offer is up and waiting for the player.
    bool RebornOffered() const;
    // The figures and buttons are up: the result has been billed and no video is running.
    bool ResultShown() const { return m_billed; }
    // How many results have been billed since the game started.
    int Billings() const { return m_billings; }

    // --- settings of the scene object
    float m_factorHit = 178.0f;
    float m_factorCombo = 381.0f;
    float m_factorLong = 36.0f;
    float m_factorReborn = 7999.0f;
    float m_factorCrystal = 0.0013f;
    // Grade pictures in the order SSS, SS, S, A, B, C.
    std::vector<std::shared_ptr<Platform::Texture>> m_levelSprites;
    glm::vec4 m_normalTextColor{1.0f};
    glm::vec4 m_disableTextColor{0.6f, 0.6f, 0.6f, 1.0f};

    // --- scene references of the result screen
    Platform::Ref<Platform::Image> m_background;
    std::shared_ptr<Platform::Texture> m_successBg;
    std::shared_ptr<Platform::Texture> m_failureBg;
    Platform::Ref<Platform::SceneObject> m_successTitle;
    Platform::Ref<Platform::SceneObject> m_failureTitle;
    Platform::Ref<Platform::SceneObject> m_detailsPanel;
    // The headings: their container sizes the recorded scales.
    Platform::Ref<Platform::SceneObject> m_entriesHead;
    Platform::Ref<Platform::SceneObject> m_hitsHeadText;
    Platform::Ref<Platform::SceneObject> m_comboHeadText;
    Platform::Ref<Platform::SceneObject> m_completionHeadText;
    Platform::Ref<Platform::SceneObject> m_totalScoreHeadText;
    Platform::Ref<Platform::SceneObject> m_crystalHead;
    // The grade stamp.
    Platform::Ref<Platform::Image> m_levelImg;
    // The five figures.
    Platform::Ref<Platform::Text> m_totalScoreText;
    Platform::Ref<Platform::Text> m_hitsText;
    Platform::Ref<Platform::Text> m_comboText;
    Platform::Ref<Platform::Text> m_completionText;
    Platform::Ref<Platform::Text> m_crystalText;
    // The reward-video offer.
    Platform::Ref<Platform::Button> m_adBtn;
    // The button row: retry, next level, shop.
    Platform::Ref<Platform::SceneObject> m_btns;
    Platform::Ref<Platform::Button> m_retryBtn;
    Platform::Ref<Platform::Button> m_nextLevelBtn;
    Platform::Ref<Platform::Button> m_shopBtn;
    Platform::Ref<Platform::Text> m_nextLevelBtnText;
    // Why the next button is disabled: the grade is too low / the video was not watched.
    // "New best", shown with the grade stamp when the result set one.
    Platform::Ref<Platform::SceneObject> m_newBestBadge;
    // The details view, opened from the result panel: its cover, the plot, its button back.
    Platform::Ref<Platform::Button> m_accuracyBtn;
    Platform::Ref<Platform::SceneObject> m_accuracyPanel;
    Platform::Ref<AccuracyPlot> m_accuracyPlot;
    Platform::Ref<Platform::Button> m_accuracyBackBtn;
    Platform::Ref<Platform::Text> m_nextLevelReasonLevel;
    Platform::Ref<Platform::Text> m_nextLevelReasonAd;

    // --- the revive offer
    Platform::Ref<Platform::SceneObject> m_rebornPanel;
    Platform::Ref<Platform::Button> m_rebornBtn;
    Platform::Ref<Platform::Button> m_skipBtn;
    // Further revive controls; every one after the first is a video hint, hidden in ad-free mode.
    std::vector<Platform::Ref<Platform::Text>> m_rebornBtnTexts;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class ScoreSystemTestPeer;

    void ComputeResult();
    void PrepareBackdrop();
    // The owed video at a result; its outcome continues the result.
    void PlayOwedVideo();
    void OfferReborn();
    void CheckRebornEnable();
    void StopRebornPulse();
    void Billing();
    void DealNextLevelUnlocked();
    NextLevelUnlockedResult GetUnlockNextLevelResult(ScoreLevel minimum) const;
    void EnableNextButton();
    void DisableNextButton(bool gradeReason, ScoreLevel minimum);
    void PlayDetailsAnim();
    void PrepareAdButton();
    Platform::Task WaitForVideoReady();
    Platform::Task PlayStampSound();
    void PlayBtnsInAnim();
    void KillButtonTweens();
    void KillTextTweens();
    void OnConfirmPlayRewardAd();
    void OnCompleteRewardAd();
    // Shrinks the buttons, closes the panel, then runs `leave`.
    void LeaveResult(std::function<void()> leave);
    // Shrinks the panel and deactivates it.
    void ClosePanel(std::function<void()> then);
    void PostFailEvent();
    void LoadReasonLevelContent();
    void RecordHeadScales();
    Platform::SceneObject* Head(int slot) const;
    Platform::Tween& Push(Platform::Tween tween);
    void WireButtons();
    static void SetValueText(const Platform::Ref<Platform::Text>& text, std::string value);
    static void SetShown(Platform::SceneObject* object, bool shown);
    static std::string CompletionText(float completion);

    int m_hits = 0;
    int m_combo = 0;
    int m_longNodeAddition = 0;
    bool m_success = false;
    int m_rebornCount = 0;
    bool m_needPlayAds = false;
    bool m_adCompleted = false;
    float m_completion = 0.0f;
    ScoreLevel m_scoreLevel = ScoreLevel::C;
    int m_scoreLevelIndex = 0;
    int m_totalScore = 0;
    int m_crystalNum = 0;
    NextLevelUnlockedResult m_nextLevel = NextLevelUnlockedResult::LevelNotReached;
    bool m_newBest = false;
    bool m_inited = false;
    bool m_buttonsWired = false;
    bool m_billed = false;
    int m_billings = 0;
    // The owed video is being shown; the revive offer waits for its outcome.
    bool m_videoPending = false;
    // A leaving button was pressed: the screen is on its way out.
    bool m_leaving = false;
    bool m_nextLevelBtnVisible = true;
    bool m_offerIsDouble = false;
    // The "levelReached" format for the reason under a locked next-level button.
    std::string m_reasonLevelContent;
    std::optional<ScoreResult> m_lastResult;
    AccuracyRecord m_accuracy;

    // The headings' scales as built: total score, hits, combo, completion, crystal icon.
    std::vector<glm::vec3> m_textOriginScale;
    // Every tween of the figure animation, so that leaving stops them all at once.
    std::vector<Platform::Tween> m_textAnimStack;
    // Retry, next level, shop.
    std::vector<Platform::Tween> m_btnsAnim;
    Platform::Tween m_rebornBtnAnim;
    Platform::Tween m_panelAnim;
    Platform::TaskHandle m_videoReadyCheck;
};

} // namespace Corvane::Velomir::ScoreSystem
