/*
 * Turns a tap on a menu control into the action its button type names. M_OnClick checks canChoose,
 * starts the bounce where one applies and calls Perform, which messages `target`, calls the game
 * manager or opens the video offer. The offer goes from a question window to the video, whose four
 * reports switch the sound, pay the reward and hide the control. Several actions clear canChoose
 * so that a second tap does nothing, and Init sets it again. BeingSmall keeps the pointer's hover
 * scaling from overwriting a running bounce.
 */
#include "shop/H_UIClick.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "flow/GameManager.h"
#include "flow/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/services/Localization.h"
#include "platform/ui/Image.h"
#include "services/AdManager.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"
#include "shop/H_Coins.h"

namespace Corvane::Velomir {

using namespace Platform;

H_UIClick::H_UIClick() {
    onMessage("Init", &H_UIClick::Init);
}

void H_UIClick::awake() {
    SceneObject& scaled = ScaleTarget();
    // The resting size is read once, before a tap or hover can change it, and each bounce starts
    // from it and returns to it.
    m_originScale = scaled.transform().localScale();
    m_targetScale = m_originScale * k_bounceScale;
    if (m_buttonType == ButtonType::PlayAd && !CrystalVideoAvailable())
        object().setActive(false);
}

// Without a separate scale target the control scales itself.
SceneObject& H_UIClick::ScaleTarget() const {
    return m_scaleTarget ? *m_scaleTarget : object();
}

void H_UIClick::Init() {
    canChoose = true;
}

void H_UIClick::M_OnClick() {
    if (!canChoose)
        return;
    // Pause and proceed act without a bounce, and so does the move to the shelf. For the others
    // the action does not wait for the bounce to end.
    if (m_buttonType != ButtonType::PauseGame && m_buttonType != ButtonType::ProceedGame) {
        if (m_buttonType == ButtonType::MoveToShelf) {
            Perform();
            return;
        }
        if (inShop) {
            // A second tap while bouncing starts the bounce over from the same size: the jump is
            // to 1.2 times the size at creation, never 1.2 times the current one.
            ScaleTarget().transform().setLocalScale(m_targetScale);
            BeingSmall = true;
            // The earlier bounce is stopped because its wait would otherwise end first and cut the
            // new one short.
            stopTask(m_bounce);
            m_bounce = startTask(Bounce());
        }
    }
    Perform();
}

Task H_UIClick::Bounce() {
    co_await Wait::seconds(k_bounceSeconds);
    if (inShop)
        ScaleTarget().transform().setLocalScale(m_originScale);
    BeingSmall = false;
}

void H_UIClick::M_OnOver() {
    // Hover sets a fixed size on the control's own transform, not on the scale target, and is
    // skipped during a bounce.
    if (inShop && !BeingSmall)
        transform().setLocalScale(glm::vec3(k_hoverScale));
}

void H_UIClick::M_OnOut() {
    if (inShop && !BeingSmall)
        transform().setLocalScale(glm::vec3(1.0f));
    // The bar is emptied even outside the shop or during a bounce, when the scale is left alone.
    ResetSelectionBar();
}

void H_UIClick::ResetSelectionBar() {
    if (selectionBar)
        selectionBar->setFillAmount(0.0f);
}

void H_UIClick::Perform() {
    GameManager* gm = GameManager::instance;
    // A target that does not handle the message is accepted silently; a control with no target at
    // all is logged.
    auto send = [this](const char* message) {
        if (target)
            target->sendMessage(message, {}, MessageOptions::DontRequireReceiver);
        else
            Log::warning("The control '" + object().name() + "' has no target for " + message);
    };
    switch (m_buttonType) {
    case ButtonType::NextPage:
        send("NextPage");
        ResetSelectionBar();
        break;
    case ButtonType::LastPage:
        send("LastPage");
        ResetSelectionBar();
        break;
    case ButtonType::Confirm: {
        send("Confirm");
        // The book starts the level's load at once when it can; then the shop is being left and
        // a second tap must not start it again.
        bool started = gm && gm->state == GameManager::GameState::InTransition;
        canChoose = !started;
        break;
    }
    case ButtonType::GoShop:
        object().setActive(false);
        if (gm)
            gm->object().sendMessage("HomeGoShop", {}, MessageOptions::DontRequireReceiver);
        // Further taps are ignored until an "Init" message arrives.
        canChoose = false;
        break;
    case ButtonType::ReturnHome:
        SoundManager::PlaySfx("SFXHit", false);
        if (gm)
            gm->ReturnHome();
        canChoose = false;
        break;
    case ButtonType::CheatDoor:
        SoundManager::PlaySfx("SFXPickup", false);
        // A tester's gift: no cap, and saved with the next purchase or reward; summed wide so that
        // a balance near the top of int stops there instead of wrapping round to a negative one.
        if (gm)
            gm->totalScore = static_cast<int>(std::min<std::int64_t>(
                std::int64_t{gm->totalScore} + k_cheatCrystals, std::numeric_limits<int>::max()));
        if (coins)
            coins->Refresh(false);
        canChoose = false;
        break;
    case ButtonType::SceneLock:
        send("UnlockLevel");
        break;
    case ButtonType::MoveToShelf:
        SoundManager::PlaySfx("SFXPickup", false);
        if (gm)
            gm->SwitchCameraOnShelf(0.0f);
        break;
    case ButtonType::PauseGame:
    case ButtonType::ProceedGame:
        if (gm)
            gm->HandleClick();
        break;
    case ButtonType::OpenSetting:
        SoundManager::PlaySfx("SFXHit", false);
        if (m_settingUI)
            m_settingUI->setActive(true);
        else
            Log::warning("The control '" + object().name() + "' has no settings panel to open");
        break;
    case ButtonType::PlayAd:
        OfferCrystalVideo();
        break;
    case ButtonType::NoviceGuide:
        canChoose = false;
        if (gm)
            gm->EnterNoviceGuide();
        break;
    }
}

// ---- the crystal video offer

bool H_UIClick::CrystalVideoAvailable() {
    GameManager* gm = GameManager::instance;
    AdManager& ads = AdManager::Instance();
    // An ad-free run offers no videos at all.
    return !ads.noAdMode && ads.RewardedLoaded() && gm && gm->HasCoinRewardTimes();
}

void H_UIClick::OfferCrystalVideo() {
    GameManager* gm = GameManager::instance;
    if (!gm)
        return;
    // The window's answer comes later, when the control may be gone, so the callback holds a Ref
    // and tests it.
    Ref<H_UIClick> self = this;
    gm->OpenWindow(
        Localization::translate("coinAdPrompt"),
        [self] {
            if (self)
                self->WatchCrystalVideo();
        },
        nullptr, true, true);
}

void H_UIClick::WatchCrystalVideo() {
    // The video may report after the shop has gone: every report checks the control still exists.
    Ref<H_UIClick> self = this;
    AdManager::Instance().AnnounceReward(k_adRewardCrystals);
    AdManager::Instance().ShowRewardedAd(
        [self] {
            if (self)
                self->OnCrystalVideoShown();
        },
        [self] {
            if (self)
                self->OnCrystalVideoClosed();
        },
        [self] {
            if (self)
                self->OnCrystalVideoFailed();
        },
        [self] {
            if (self)
                self->OnCrystalVideoRewarded();
        });
}

void H_UIClick::OnCrystalVideoShown() {
    if (m_audio)
        m_audio->setActive(false);
}

// Pays first, so the analytics event and the coin display read the balance after the reward. The
// message is only stored here; OnCrystalVideoClosed shows it.
void H_UIClick::OnCrystalVideoRewarded() {
    GameManager* gm = GameManager::instance;
    if (!gm)
        return;
    gm->AddCrystal(k_adRewardCrystals);
    AnalyticsManager::Instance().PostResourceEvent(ResourceEventType::Source, AnalyticsEvents::kCrystal,
                                                   k_adRewardCrystals, AnalyticsEvents::kCoinAdReward,
                                                   AnalyticsEvents::kCoinDesc, gm->totalScore);
    if (coins)
        coins->Refresh(false);
    gm->UpdateCoinRewardTimes(false);
    m_rewardPromptContent = Localization::format("getRewardPrompt", {std::to_string(k_adRewardCrystals)});
    m_needShowRewardPrompt = true;
}

void H_UIClick::OnCrystalVideoClosed() {
    if (m_audio)
        m_audio->setActive(true);
    // Availability is asked again after the video, so the control goes away when no further one
    // can be offered.
    bool hide = !CrystalVideoAvailable();
    if (m_needShowRewardPrompt) {
        // Cleared before the message is started, so one reward gives one message.
        m_needShowRewardPrompt = false;
        // On the game manager: the message must come even when this control hides itself now.
        if (GameManager* gm = GameManager::instance)
            gm->startTask(ShowRewardPromptLater(m_rewardPromptContent));
    }
    if (hide)
        object().setActive(false);
}

// A failed video hides the control without asking whether another is available, and no message is
// shown.
void H_UIClick::OnCrystalVideoFailed() {
    if (m_audio)
        m_audio->setActive(true);
    object().setActive(false);
}

// The text is taken by value because the task outlives the call that started it. The manager is
// looked up after the wait, not before, since it may have changed by then.
Task H_UIClick::ShowRewardPromptLater(std::string message) {
    co_await Wait::realSeconds(1.0);
    if (GameManager* gm = GameManager::instance)
        gm->OpenWindow(message, nullptr, nullptr, true, true);
}

} // namespace Corvane::Velomir
