// The result screen: billing, the next-level decision, the figures counting up, the button row,
// the reward offer and the ways out.
#include <algorithm>

#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scoring/AccuracyPlot.h"
#include "scoring/ResultHost.h"
#include "scoring/ScoreSystem.h"
#include "services/AdManager.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"

namespace Corvane::Velomir::ScoreSystem {

using namespace Platform;

namespace {
// Heading slots of the recorded scales.
constexpr int k_HeadTotal = 0, k_HeadHits = 1, k_HeadCombo = 2, k_HeadCompletion = 3, k_HeadCrystal = 4;
// Lower bound for m_textOriginScale. The same slot number picks the head in Head() and its
// recorded scale, so a new slot needs both this count and a case in Head().
constexpr int k_HeadCount = 5;
// Button slots.
constexpr int k_BtnRetry = 0, k_BtnNext = 1, k_BtnShop = 2;
constexpr int k_BtnCount = 3;

// Durations and delays in seconds, apart from k_StampScale. The figures follow one another in
// steps of k_Count: hits at 0, combo at 0.8, completion at 1.6, total and crystals at 2.4, and the
// grade stamp at 3.2.
constexpr float k_HeadGrow = 0.4f;
constexpr float k_Count = 0.8f;
constexpr float k_Stamp = 0.8f;
// Counted from the start of the stamp tween, so the sound comes at about 3.7 s, roughly 0.3 s
// before the stamp reaches its final size at 4.0 s.
constexpr float k_StampSoundDelay = 0.5f;
constexpr float k_StampScale = 3.0f;
constexpr float k_ButtonGrow = 0.5f;
constexpr float k_ButtonDelay = 0.3f;
constexpr float k_LeaveShrink = 0.2f;
constexpr float k_PanelTween = 0.2f;
constexpr float k_BonusRoll = 2.0f;

// A localised format with its placeholder {0} filled in.
std::string WithArgument(std::string format, std::string_view argument) {
    // Only the first placeholder is replaced, and a format without one comes back unchanged: "Need
    // {0}" with "B" gives "Need B". The format is taken by value, so the caller's stored text
    // keeps its placeholder for the next result.
    auto at = format.find("{0}");
    if (at != std::string::npos)
        format.replace(at, 3, argument);
    return format;
}

// Null in, null out, so a reference that may be unset can be handed on to SetShown without a test
// at each call.
SceneObject* ObjectOf(Component* component) {
    return component ? &component->object() : nullptr;
}
} // namespace

// ---- set-up

void ScoreSystem::WireButtons() {
    // The listeners are added once per instance. A second pass would add them again, and one press
    // would then run its action twice.
    if (m_buttonsWired)
        return;
    m_buttonsWired = true;
    Ref<ScoreSystem> self = this;
    auto wire = [&self](const Ref<Button>& button, void (ScoreSystem::*action)()) {
        if (button)
            button->onClick.addListener([self, action] {
                if (self)
                    (self.get()->*action)();
            });
    };
    wire(m_retryBtn, &ScoreSystem::Retry);
    wire(m_nextLevelBtn, &ScoreSystem::NextLevel);
    wire(m_shopBtn, &ScoreSystem::BackToShop);
    wire(m_adBtn, &ScoreSystem::OpenAdPrompt);
    wire(m_accuracyBtn, &ScoreSystem::OpenAccuracy);
    wire(m_accuracyBackBtn, &ScoreSystem::CloseAccuracy);
    wire(m_rebornBtn, &ScoreSystem::Reborn);
    wire(m_skipBtn, &ScoreSystem::Skip);
    // Some of the revive texts sit on objects that are buttons themselves. They start the same
    // revive as m_rebornBtn, and the RebornOffered() test in Reborn() turns away a second press.
    for (const Ref<Text>& text : m_rebornBtnTexts)
        if (text)
            if (auto* button = text->object().getComponent<Button>())
                wire(button, &ScoreSystem::Reborn);
}

SceneObject* ScoreSystem::Head(int slot) const {
    switch (slot) {
    case k_HeadTotal:
        return m_totalScoreHeadText.get();
    case k_HeadHits:
        return m_hitsHeadText.get();
    case k_HeadCombo:
        return m_comboHeadText.get();
    case k_HeadCompletion:
        return m_completionHeadText.get();
    case k_HeadCrystal:
        return m_crystalHead.get();
    default:
        return nullptr;
    }
}

// Must run before PlayDetailsAnim sets the heads to zero, because the scales read here are the
// targets they grow back to. A slot without a head keeps the scale 1.
void ScoreSystem::RecordHeadScales() {
    std::size_t count = k_HeadCount;
    // The array never has fewer entries than there are slots: 3 children still give 5 entries, 7
    // children give 7. Indexing by slot therefore stays in range.
    if (m_entriesHead)
        count = std::max(count, m_entriesHead->children().size());
    m_textOriginScale.assign(count, glm::vec3(1.0f));
    for (int slot = 0; slot < k_HeadCount; ++slot)
        if (SceneObject* head = Head(slot))
            m_textOriginScale[static_cast<std::size_t>(slot)] = head->transform().localScale();
    m_btnsAnim.assign(std::max<std::size_t>(k_BtnCount, m_btns ? m_btns->children().size() : 0), Tween());
}

// ---- the panel

void ScoreSystem::onEnable() {
    // A closing tween that is still running would go on shrinking the panel and switch it off when
    // it completes, so it is stopped before the panel grows again.
    m_panelAnim.kill();
    object().transform().setLocalScale(glm::vec3(0.0f));
    m_panelAnim = TweenSystem::of(engine()).scale(object().transform(), 1.0f, k_PanelTween).setUpdate(true);
    if (ResultHost::current)
        ResultHost::current->PlaySfx("SFXHit", false);
}

void ScoreSystem::onDisable() {
    KillButtonTweens();
    KillTextTweens();
    StopRebornPulse();
    m_videoReadyCheck.reset();
    ResetUIAndData();
}

// Shrinks the panel, switches its object off and then runs the callback, which may be empty.
// Whatever the callback needs from this result should be captured beforehand, since onDisable
// resets the data.
void ScoreSystem::ClosePanel(std::function<void()> then) {
    m_panelAnim.kill();
    Ref<ScoreSystem> self = this;
    m_panelAnim = TweenSystem::of(engine())
                      .scale(object().transform(), 0.0f, k_PanelTween)
                      .setUpdate(true)
                      .onComplete([self, then = std::move(then)] {
                          if (self)
                              self->object().setActive(false);
                          if (then)
                              then();
                      });
}

// Keeps the tween where KillTextTweens can reach it. The returned reference points into
// m_textAnimStack, so chain further calls onto it at once and don't hold it across another Push.
Tween& ScoreSystem::Push(Tween tween) {
    m_textAnimStack.push_back(tween);
    return m_textAnimStack.back();
}

void ScoreSystem::KillTextTweens() {
    for (Tween& tween : m_textAnimStack)
        tween.kill();
    m_textAnimStack.clear();
}

// The entries are stopped but not removed, because m_btnsAnim is indexed by button slot. The text
// tweens have no fixed places, so their list is emptied instead.
void ScoreSystem::KillButtonTweens() {
    for (Tween& tween : m_btnsAnim)
        tween.kill();
}

// ---- the result

void ScoreSystem::DisplayResult(int hits, int combo, int addition, bool success) {
    if (!m_inited)
        Init();
    m_hits = hits;
    m_combo = combo;
    m_longNodeAddition = addition;
    m_success = success;
    // Both flags still hold the state of the previous result. Left set, m_billed would block the
    // revive offer and m_leaving would make the exit buttons do nothing.
    m_billed = false;
    m_leaving = false;
    PrepareBackdrop();
    if (m_needPlayAds) {
        if (AdManager::Instance().noAdMode) {
            // Ad-free: the debt of a revive is dropped.
            m_needPlayAds = false;
        } else {
            PlayOwedVideo();
            return;
        }
    }
    // With no video owed there is nothing left to watch. GetUnlockNextLevelResult and the
    // best-score test read this flag, so a value left from an earlier aborted video would cost
    // this result its unlock.
    m_adCompleted = true;
    if (m_success) {
        Billing();
        return;
    }
    PostFailEvent();
    OfferReborn();
}

void ScoreSystem::PrepareBackdrop() {
    if (m_background)
        m_background->sprite = m_success ? m_successBg : m_failureBg;
    SetShown(m_successTitle.get(), m_success);
    SetShown(m_failureTitle.get(), !m_success);
    SetShown(m_rebornPanel.get(), !m_success);
    if (!m_success && m_rebornBtn)
        m_rebornBtn->object().transform().setLocalScale(glm::vec3(1.0f));
    // These belong to a billed result. They stay hidden through the revive offer or an owed video
    // until PlayDetailsAnim decides on them again.
    SetShown(ObjectOf(m_adBtn.get()), false);
    SetShown(m_newBestBadge.get(), false);
    SetShown(m_accuracyPanel.get(), false);
    SetShown(ObjectOf(m_accuracyBtn.get()), false);
}

// Turns the figures into a paid and saved result, then starts the animations. ComputeResult has to
// come first, because the save pays out m_crystalNum and the unlock depends on the grade.
void ScoreSystem::Billing() {
    ComputeResult();
    ResultHost* host = ResultHost::current;
    m_newBest = false;
    // The crystals, an unlock and a new best are one save: a run cut short keeps all or none.
    auto save = [this, host] {
        if (host)
            host->AddCrystal(m_crystalNum);
        // Posted after AddCrystal so that the balance in the event already includes this reward. A
        // result of zero crystals posts nothing.
        if (m_crystalNum > 0 && host)
            AnalyticsManager::Instance().PostResourceEvent(
                ResourceEventType::Source, AnalyticsEvents::kCrystal, m_crystalNum,
                AnalyticsEvents::kLevelReward, AnalyticsEvents::LevelDesc(host->CurrentLevelIndex()),
                host->CrystalBalance());
        // Sets m_nextLevel, which is copied into the result just below, so the order matters.
        DealNextLevelUnlocked();
        m_lastResult =
            ScoreResult{m_hits,       m_combo,      m_longNodeAddition, m_success,    m_rebornCount,
                        m_completion, m_scoreLevel, m_scoreLevelIndex,  m_totalScore, m_crystalNum,
                        m_nextLevel,  false,        m_accuracy.Counts()};
        // A flight that did not earn its reward (its revive's video was not watched to the end)
        // sets no best either.
        if (host && m_success && m_adCompleted)
            m_newBest = host->KeepBest(*m_lastResult);
        // KeepBest needs the finished result to judge it, so the result is built with newBest
        // false and the answer is written in afterwards.
        m_lastResult->newBest = m_newBest;
    };
    // The animations below read m_newBest and m_nextLevelBtnVisible, which are set inside save, so
    // they may start only after it has run. Without a host the same steps run directly.
    if (host)
        host->SaveResult(save);
    else
        save();
    // From here on the details view can be opened and RebornOffered() answers false.
    m_billed = true;
    ++m_billings;
    PlayDetailsAnim();
    PlayBtnsInAnim();
}

// The order of the tests decides the answer. A next level that is already unlocked stays so even
// after a failed run, and a failed run or too low a grade gives LevelNotReached whether or not a
// video was aborted. AdAborted therefore means that the unwatched video was the one thing in the
// way.
NextLevelUnlockedResult ScoreSystem::GetUnlockNextLevelResult(ScoreLevel minimum) const {
    ResultHost* host = ResultHost::current;
    if (!host)
        return NextLevelUnlockedResult::DontExist;
    if (!host->LevelExist(host->CurrentLevelIndex() + 1))
        return NextLevelUnlockedResult::DontExist;
    if (host->NextLevelUnlocked())
        return NextLevelUnlockedResult::Unlocked;
    if (m_success && IsAtLeast(m_scoreLevel, minimum))
        return m_adCompleted ? NextLevelUnlockedResult::Success : NextLevelUnlockedResult::AdAborted;
    return NextLevelUnlockedResult::LevelNotReached;
}

void ScoreSystem::DealNextLevelUnlocked() {
    ResultHost* host = ResultHost::current;
    ScoreLevel minimum = host ? host->MinUnlockNextLevel() : ScoreLevel::C;
    // An earlier result on the last level may have hidden the button, so visibility starts from
    // true and DontExist alone takes it back.
    m_nextLevelBtnVisible = true;
    m_nextLevel = GetUnlockNextLevelResult(minimum);
    switch (m_nextLevel) {
    case NextLevelUnlockedResult::Success:
        // The host needs no test here: without one GetUnlockNextLevelResult answers DontExist, so
        // Success implies that it exists.
        host->BuyLevel(host->CurrentLevelIndex() + 1, true);
        EnableNextButton();
        break;
    case NextLevelUnlockedResult::Unlocked:
        EnableNextButton();
        break;
    case NextLevelUnlockedResult::DontExist:
        m_nextLevelBtnVisible = false;
        SetShown(ObjectOf(m_nextLevelBtn.get()), false);
        break;
    case NextLevelUnlockedResult::LevelNotReached:
        DisableNextButton(true, minimum);
        break;
    case NextLevelUnlockedResult::AdAborted:
        DisableNextButton(false, minimum);
        break;
    }
    // Names a level only when this very result unlocked it. At level index 4 a fresh unlock
    // reports 5, while a level that was open before reports -1.
    int unlockNumber =
        m_nextLevel == NextLevelUnlockedResult::Success && host ? host->CurrentLevelIndex() + 1 : -1;
    AnalyticsManager::Instance().PostProgressEvent(
        ProgressEventType::Complete, AnalyticsEvents::Outcome(m_success, m_rebornCount, m_completion,
                                                              ToString(m_scoreLevel), unlockNumber));
}

void ScoreSystem::EnableNextButton() {
    if (m_nextLevelBtn)
        m_nextLevelBtn->setInteractable(true);
    if (m_nextLevelBtnText)
        m_nextLevelBtnText->setColor(m_normalTextColor);
    SetShown(ObjectOf(m_nextLevelReasonLevel.get()), false);
    SetShown(ObjectOf(m_nextLevelReasonAd.get()), false);
}

// The button stays visible but dead, with one of two reasons beside it: the grade that is needed
// or the video that was not watched. The other reason is hidden, as it may still show from an
// earlier result.
void ScoreSystem::DisableNextButton(bool gradeReason, ScoreLevel minimum) {
    if (m_nextLevelBtn)
        m_nextLevelBtn->setInteractable(false);
    if (m_nextLevelBtnText)
        m_nextLevelBtnText->setColor(m_disableTextColor);
    const Ref<Text>& shown = gradeReason ? m_nextLevelReasonLevel : m_nextLevelReasonAd;
    const Ref<Text>& hidden = gradeReason ? m_nextLevelReasonAd : m_nextLevelReasonLevel;
    SetShown(ObjectOf(hidden.get()), false);
    if (shown) {
        shown->setColor(m_disableTextColor);
        // Only the grade reason has a placeholder to fill. The text is built from
        // m_reasonLevelContent each time, so an earlier grade does not linger in it.
        if (gradeReason)
            shown->setText(WithArgument(m_reasonLevelContent, ToString(minimum)));
        shown->object().setActive(true);
    }
}

// ---- the figures

void ScoreSystem::PlayDetailsAnim() {
    TweenSystem& tweens = TweenSystem::of(engine());
    KillTextTweens();
    for (int slot = 0; slot < k_HeadCount; ++slot)
        if (SceneObject* head = Head(slot))
            head->transform().setLocalScale(glm::vec3(0.0f));
    if (m_levelImg) {
        // An index outside the sprite list leaves the image with the sprite it had.
        if (m_scoreLevelIndex >= 0 && m_scoreLevelIndex < static_cast<int>(m_levelSprites.size()))
            m_levelImg->sprite = m_levelSprites[static_cast<std::size_t>(m_scoreLevelIndex)];
        m_levelImg->object().transform().setLocalScale(glm::vec3(k_StampScale));
    }
    Ref<ScoreSystem> self = this;
    // Grows a head to its recorded scale and switches its figure on when the growth starts, not
    // when it is scheduled. If the slot has no head, nothing here shows the figure.
    auto growHead = [&](int slot, float at, const Ref<Text>& figure) {
        SceneObject* head = Head(slot);
        if (!head)
            return;
        Ref<Text> shown = figure;
        Push(tweens.scale(head->transform(), m_textOriginScale[static_cast<std::size_t>(slot)], k_HeadGrow)
                 .setEase(Ease::OutBack)
                 .setDelay(at)
                 .setUpdate(true)
                 .onStart([shown] {
                     if (shown)
                         shown->object().setActive(true);
                 }));
    };
    auto countUp = [&](const Ref<Text>& figure, int to, float at, std::string prefix) -> Tween& {
        Ref<Text> text = figure;
        return Push(tweens
                        .tweenInt(
                            lifeline(), [] { return 0; },
                            [text, prefix](int v) {
                                if (text)
                                    text->setText(prefix + std::to_string(v));
                            },
                            to, k_Count)
                        .setDelay(at)
                        .setUpdate(true));
    };

    growHead(k_HeadHits, 0.0f, m_hitsText);
    // The counting sound starts with the first figure and is stopped when the total has finished
    // counting, about 3.2 s later.
    countUp(m_hitsText, m_hits, 0.0f, "").onStart([] {
        if (ResultHost::current)
            ResultHost::current->PlaySfx("didi", true);
    });
    growHead(k_HeadCombo, k_Count, m_comboText);
    countUp(m_comboText, m_combo, k_Count, "");
    growHead(k_HeadCompletion, 2.0f * k_Count, m_completionText);
    Ref<Text> completionText = m_completionText;
    Push(tweens
             .tweenFloat(
                 lifeline(), [] { return 0.0f; },
                 [completionText](float v) {
                     if (completionText)
                         completionText->setText(CompletionText(v));
                 },
                 m_completion, k_Count)
             .setDelay(2.0f * k_Count)
             .setUpdate(true));
    growHead(k_HeadTotal, 3.0f * k_Count, m_totalScoreText);
    countUp(m_totalScoreText, m_totalScore, 3.0f * k_Count, "").onComplete([] {
        if (ResultHost::current)
            ResultHost::current->StopSfx("didi");
    });
    if (m_success) {
        growHead(k_HeadCrystal, 3.0f * k_Count, m_crystalText);
        countUp(m_crystalText, m_crystalNum, 3.0f * k_Count, "x");
    } else {
        // A failed level pays nothing, so its crystal line stays away.
        SetShown(m_crystalHead.get(), false);
        SetShown(ObjectOf(m_crystalText.get()), false);
    }
    PrepareAdButton();
    if (m_levelImg) {
        Ref<Image> stamp = m_levelImg;
        Ref<SceneObject> badge = m_newBestBadge;
        // Copied now, because the badge appears only when the stamp starts seconds later and must
        // show the outcome of this billing.
        bool newBest = m_newBest;
        Push(tweens.scale(m_levelImg->object().transform(), 1.0f, k_Stamp)
                 .setEase(Ease::InQuart)
                 .setDelay(4.0f * k_Count)
                 .setUpdate(true)
                 .onStart([self, stamp, badge, newBest] {
                     if (stamp)
                         stamp->object().setActive(true);
                     if (badge)
                         badge->setActive(newBest);
                     if (self)
                         self->startTask(self->PlayStampSound());
                 }));
    }
    SetShown(m_detailsPanel.get(), true);
    SetShown(ObjectOf(m_accuracyBtn.get()), true);
    if (m_success)
        SetShown(m_crystalHead.get(), true);
}

Task ScoreSystem::PlayStampSound() {
    co_await Wait::realSeconds(k_StampSoundDelay);
    if (ResultHost::current)
        ResultHost::current->PlaySfx("didi_end", false);
}

// Decides between no button, a dead button and a live one. It reads m_crystalNum, so it must
// follow ComputeResult. If the video is not loaded yet, a waiting task brings the button to life
// later.
void ScoreSystem::PrepareAdButton() {
    m_videoReadyCheck.reset();
    if (!m_adBtn)
        return;
    AdManager& ads = AdManager::Instance();
    ResultHost* host = ResultHost::current;
    bool offered = m_success && !ads.noAdMode && (!host || host->PaysRewards());
    m_adBtn->object().setActive(offered);
    if (!offered)
        return;
    bool hasDouble = host && host->HasDoubleRewardTimes();
    if (m_crystalNum <= 0 && hasDouble) {
        // Doubling nothing is no offer: a result that earned no crystals (its revive video was not
        // watched) waits for the flat reward of a later day's used-up double.
        m_adBtn->setInteractable(false);
        return;
    }
    if (ads.RewardedLoaded()) {
        m_adBtn->setInteractable(true);
        return;
    }
    m_adBtn->setInteractable(false);
    m_videoReadyCheck = startTask(WaitForVideoReady());
}

Task ScoreSystem::WaitForVideoReady() {
    // The first look is immediate and the next ones come a second apart, so a video that loads
    // after 2.3 s enables the button at about 3 s.
    while (!AdManager::Instance().RewardedLoaded())
        co_await Wait::realSeconds(1.0);
    if (m_adBtn)
        m_adBtn->setInteractable(true);
}

void ScoreSystem::PlayBtnsInAnim() {
    TweenSystem& tweens = TweenSystem::of(engine());
    KillButtonTweens();
    if (m_btnsAnim.size() < k_BtnCount)
        m_btnsAnim.resize(k_BtnCount);
    Button* buttons[k_BtnCount] = {m_retryBtn.get(), m_nextLevelBtn.get(), m_shopBtn.get()};
    // The buttons go to zero before the row is shown, otherwise they would appear at full size for
    // a moment and then jump back.
    for (Button* button : buttons)
        if (button)
            button->object().transform().setLocalScale(glm::vec3(0.0f));
    auto grow = [&](int slot, float delay) {
        if (Button* button = buttons[slot])
            m_btnsAnim[static_cast<std::size_t>(slot)] =
                tweens.scale(button->object().transform(), 1.0f, k_ButtonGrow)
                    .setEase(Ease::OutBack)
                    .setDelay(delay)
                    .setUpdate(true);
    };
    grow(k_BtnRetry, 0.0f);
    SetShown(ObjectOf(buttons[k_BtnNext]), m_nextLevelBtnVisible);
    if (m_nextLevelBtnVisible)
        grow(k_BtnNext, k_ButtonDelay);
    // Shop takes the place of a hidden next button so that no gap is left: it starts at 0.6 s when
    // next is shown and at 0.3 s when it is not.
    grow(k_BtnShop, m_nextLevelBtnVisible ? 2.0f * k_ButtonDelay : k_ButtonDelay);
    SetShown(m_btns.get(), true);
}

// ---- the reward offer

void ScoreSystem::OpenAdPrompt() {
    ResultHost* host = ResultHost::current;
    if (!host)
        return;
    // Remembered so that the reward matches the prompt the player agreed to, even if the number of
    // doubles changes before the video ends.
    m_offerIsDouble = host->HasDoubleRewardTimes();
    Ref<ScoreSystem> self = this;
    host->OpenWindow(
        Localization::translate(m_offerIsDouble ? "ResultDoubleAdPrompt" : "NormalAdPrompt"),
        [self] {
            if (self)
                self->OnConfirmPlayRewardAd();
        },
        nullptr, true, true);
}

void ScoreSystem::OnConfirmPlayRewardAd() {
    SetShown(ObjectOf(m_adBtn.get()), false);
    Ref<ScoreSystem> self = this;
    AdManager::Instance().AnnounceReward(m_offerIsDouble ? m_crystalNum : k_flatAdReward);
    // Only the last callback pays. The button is already hidden by then, so one result cannot
    // start a second reward video from it.
    AdManager::Instance().ShowRewardedAd(nullptr, nullptr, nullptr, [self] {
        if (self)
            self->OnCompleteRewardAd();
    });
}

void ScoreSystem::OnCompleteRewardAd() {
    ResultHost* host = ResultHost::current;
    if (!host)
        return;
    // Worked out before m_crystalNum is raised. With 40 crystals and a double, the bonus is 40,
    // the text rolls from 40 to 80 and m_crystalNum ends at 80.
    int bonus = m_offerIsDouble ? m_crystalNum : k_flatAdReward;
    host->AddCrystal(bonus);
    AnalyticsManager::Instance().PostResourceEvent(
        ResourceEventType::Source, AnalyticsEvents::kCrystal, bonus, AnalyticsEvents::kBillingAdReward,
        AnalyticsEvents::LevelDesc(host->CurrentLevelIndex()), host->CrystalBalance());
    int from = m_crystalNum;
    Ref<Text> text = m_crystalText;
    Push(TweenSystem::of(engine())
             .tweenInt(
                 lifeline(), [from] { return from; },
                 [text](int v) {
                     if (text)
                         text->setText("x" + std::to_string(v));
                 },
                 from + bonus, k_BonusRoll)
             .setUpdate(true));
    m_crystalNum += bonus;
    if (m_lastResult)
        m_lastResult->crystalNum = m_crystalNum;
    host->UpdateDoubelRewardTimes(false);
}

// ---- the details view

void ScoreSystem::OpenAccuracy() {
    // Before billing, the figures of this result are not settled, and during leaving the panel is
    // already on its way out.
    if (!m_accuracyPanel || !m_billed || m_leaving)
        return;
    if (m_accuracyPlot)
        m_accuracyPlot->SetRecord(m_accuracy,
                                  ResultHost::current ? ResultHost::current->LevelSeconds() : 0.0f);
    m_accuracyPanel->setActive(true);
    SetShown(ObjectOf(m_accuracyBtn.get()), false);
}

void ScoreSystem::CloseAccuracy() {
    if (!AccuracyShown())
        return;
    SetShown(m_accuracyPanel.get(), false);
    // The button changes places with the panel, but it is not brought back while the screen is
    // leaving.
    SetShown(ObjectOf(m_accuracyBtn.get()), m_billed && !m_leaving);
}

bool ScoreSystem::AccuracyShown() const {
    return m_accuracyPanel && m_accuracyPanel->activeSelf();
}

// ---- leaving

void ScoreSystem::Retry() {
    LeaveResult([] { ResultHost::current->RetryCurrentLevel(); });
}

void ScoreSystem::NextLevel() {
    LeaveResult([] { ResultHost::current->LoadNextLevel(); });
}

void ScoreSystem::BackToShop() {
    LeaveResult([] { ResultHost::current->BackToShop(); });
}

// Common way out: the visible buttons shrink, the panel closes, and then the action runs.
// m_leaving lets the first press through and drops the later ones.
void ScoreSystem::LeaveResult(std::function<void()> leave) {
    if (m_leaving || !ResultHost::current)
        return;
    m_leaving = true;
    // A button still growing in would otherwise work against the shrink tween on the same scale.
    KillButtonTweens();
    TweenSystem& tweens = TweenSystem::of(engine());
    Ref<ScoreSystem> self = this;
    // Captured now, because the panel is already switched off and its data reset when the value is
    // used.
    bool failed = !m_success;
    auto close = [self, leave = std::move(leave), failed] {
        if (!self)
            return;
        self->ClosePanel([leave, failed] {
            if (!ResultHost::current)
                return;
            leave();
            if (failed)
                ResultHost::current->ConfirmGameOver();
        });
    };
    Tween last;
    for (Button* button : {m_retryBtn.get(), m_nextLevelBtn.get(), m_shopBtn.get()})
        if (button && button->object().activeInHierarchy())
            last = tweens.scale(button->object().transform(), 0.0f, k_LeaveShrink).setUpdate(true);
    // The shrink tweens start together and last equally long, so waiting for the last one covers
    // them all. With no button active there is no tween to wait for, and the panel closes at once.
    if (last)
        last.onComplete(close);
    else
        close();
}

} // namespace Corvane::Velomir::ScoreSystem
