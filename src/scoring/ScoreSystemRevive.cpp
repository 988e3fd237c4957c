// The revive offer of a failed level and the video a revive owes.
#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scoring/ResultHost.h"
#include "scoring/ScoreSystem.h"
#include "services/AdManager.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"

namespace Corvane::Velomir::ScoreSystem {

using namespace Platform;

namespace {
// The pulse runs between 1 and 0.9, one second each way, so a full beat takes two seconds.
constexpr float k_PulseScale = 0.9f;
constexpr float k_PulseSeconds = 1.0f;
} // namespace

void ScoreSystem::PostFailEvent() {
    AnalyticsManager::Instance().PostProgressEvent(ProgressEventType::Fail,
                                                   AnalyticsEvents::Reborn(m_rebornCount));
}

// Once the revives are used up there is nothing to offer and the failure is billed directly. With
// a limit of 1, the first failure brings the offer and the second goes to Skip.
void ScoreSystem::OfferReborn() {
    if (m_rebornCount >= s_maxRebornTimes) {
        Skip();
        return;
    }
    CheckRebornEnable();
}

// True only while a revive can really be taken. The panel alone is no proof, since PrepareBackdrop
// shows it for a failure even while an owed video is still pending.
bool ScoreSystem::RebornOffered() const {
    return !m_billed && !m_leaving && !m_videoPending && m_rebornPanel &&
           m_rebornPanel->activeInHierarchy() && object().activeInHierarchy();
}

void ScoreSystem::CheckRebornEnable() {
    AdManager& ads = AdManager::Instance();
    // Readiness is looked at once, when the offer is made.
    bool enable = ads.noAdMode || ads.RewardedLoaded();
    // Stops the old pulse and restores the scale to 1, so that the new one starts from full size
    // and two never run together.
    StopRebornPulse();
    if (m_rebornBtn) {
        m_rebornBtn->setInteractable(enable);
        if (enable)
            m_rebornBtnAnim = TweenSystem::of(engine())
                                  .scale(m_rebornBtn->object().transform(), k_PulseScale, k_PulseSeconds)
                                  .setLoops(-1, LoopType::Yoyo)
                                  .setUpdate(true);
    }
    for (std::size_t i = 0; i < m_rebornBtnTexts.size(); ++i) {
        const Ref<Text>& text = m_rebornBtnTexts[i];
        if (!text)
            continue;
        if (auto* button = text->object().getComponent<Button>())
            button->setInteractable(enable);
        // The first keeps the visibility the scene gave it; the others are the video hints.
        if (i > 0)
            text->object().setActive(!ads.noAdMode);
    }
}

void ScoreSystem::StopRebornPulse() {
    m_rebornBtnAnim.kill();
    if (m_rebornBtn)
        m_rebornBtn->object().transform().setLocalScale(glm::vec3(1.0f));
}

void ScoreSystem::Reborn() {
    if (!RebornOffered() || !ResultHost::current)
        return;
    // The revive is given now and paid for later: DisplayResult finds this flag at the next result
    // and plays the video, or drops the debt in ad-free mode.
    m_needPlayAds = true;
    SetShown(m_rebornPanel.get(), false);
    StopRebornPulse();
    ClosePanel(nullptr);
    ResultHost::current->RestorePlayer(100);
    ++m_rebornCount;
}

void ScoreSystem::Skip() {
    SetShown(m_rebornPanel.get(), false);
    StopRebornPulse();
    Billing();
}

void ScoreSystem::PlayOwedVideo() {
    // Stays false unless the video is watched to the end. Until then the result counts as
    // unearned, which blocks a new unlock and a new best.
    m_adCompleted = false;
    m_videoPending = true;
    Ref<ScoreSystem> self = this;
    // The revive is already flown: this video pays no crystals.
    AdManager::Instance().AnnounceReward(std::nullopt);
    AdManager::Instance().ShowRewardedAd(
        nullptr,
        [self] {
            if (!self)
                return;
            ScoreSystem& s = *self.get();
            s.m_needPlayAds = false;
            s.m_videoPending = false;
            // The last callback sets m_adCompleted and this one reads it, so completion has to be
            // reported before this callback runs. After a failure, a new revive is offered only if
            // the video was completed and the limit is not reached.
            if (s.m_success) {
                s.Billing();
                return;
            }
            s.PostFailEvent();
            if (s.m_adCompleted && s.m_rebornCount < s_maxRebornTimes)
                s.CheckRebornEnable();
            else
                s.Skip();
        },
        [self] {
            if (!self)
                return;
            ScoreSystem& s = *self.get();
            // The debt is cleared here too, otherwise the next result would ask for the same video
            // again.
            s.m_needPlayAds = false;
            s.m_videoPending = false;
            // No video, no new offer: the result is billed as it stands.
            if (s.m_success)
                s.Billing();
            else
                s.Skip();
        },
        [self] {
            if (self)
                self->m_adCompleted = true;
        });
}

} // namespace Corvane::Velomir::ScoreSystem
