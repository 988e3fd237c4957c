/*
 * Takes one aeroplane from a tap to being owned and chosen. A tap on an owned plane chooses it;
 * otherwise the price is paid through the coin counter and UnLock runs, or, when that fails,
 * OfferVideo opens a window. A watched video pays in OnComplete, which leaves a message for
 * OnVideoClosed to show. The model's material follows isUnlocked and isChoosen, and choosing one
 * plane releases those listed in others.
 */
#include "shop/H_FlightButton.h"

#include "flow/GameManager.h"
#include "flow/SoundManager.h"
#include "platform/render/Renderer.h"
#include "platform/services/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdManager.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"
#include "shop/H_Coins.h"
#include "shop/H_ShopGameSetting.h"
#include "shop/H_UIClick.h"
#include "shop/PlanePriceAnimationManager.h"

namespace Corvane::Velomir {

using namespace Platform;

void H_FlightButton::awake() {
    if (!isUnlocked)
        SetMaterial(lockedMaterial);
}

void H_FlightButton::start() {
    if (!mark)
        return;
    if (SceneObject* need = mark->find("need money"))
        if (Text* text = need->getComponent<Text>())
            text->setText("/" + std::to_string(price));
}

void H_FlightButton::SetMaterial(const MaterialPtr& material) {
    // A missing material leaves the model with the one it has.
    if (m_renderer && material)
        m_renderer->setMaterial(material);
}

void H_FlightButton::ShowStateMaterial() {
    // Locked is tested first, so a locked plane never shows as selected, whatever isChoosen says.
    SetMaterial(!isUnlocked ? lockedMaterial : isChoosen ? choosenMaterial : unChoosenMaterial);
}

void H_FlightButton::M_OnClick() {
    if (isUnlocked) {
        SoundManager::PlaySfx("SFXPickup", false);
        ChooseMe();
        return;
    }
    GameManager* gm = GameManager::instance;
    // With 250 crystals and a price of 300 nothing is taken and the tap goes on to OfferVideo, as
    // it does when there is no coin counter.
    if (coins && coins->Spend(price)) {
        SoundManager::PlaySfx("unlock", false);
        UnLock();
        AnalyticsManager::Instance().PostResourceEvent(
            ResourceEventType::Sink, AnalyticsEvents::kCrystal, price, AnalyticsEvents::kMountUnlock,
            AnalyticsEvents::MountDesc(flightIndex), gm ? gm->totalScore : 0);
        return;
    }
    OfferVideo();
}

void H_FlightButton::OfferVideo() {
    GameManager* gm = GameManager::instance;
    if (!gm)
        return;
    AdManager& ads = AdManager::Instance();
    bool offer = !ads.noAdMode && ads.RewardedLoaded() && gm->HasMountAdTimes();
    // With no video to offer, the window explains the price only and gets no action to run.
    if (!offer) {
        gm->OpenWindow(Localization::translate("MountAdPrompt"), nullptr, nullptr, true, true);
        return;
    }
    Ref<H_FlightButton> self = this;
    gm->OpenWindow(
        Localization::translate("MountAdPrompt") + Localization::translate("NormalAdPrompt"),
        [self] {
            if (self)
                self->WatchVideo();
        },
        nullptr, true, true);
}

void H_FlightButton::WatchVideo() {
    // Reports may come after the shop has gone: each checks the aeroplane still exists.
    Ref<H_FlightButton> self = this;
    AdManager::Instance().AnnounceReward(k_videoRewardCrystals);
    AdManager::Instance().ShowRewardedAd(
        nullptr,
        [self] {
            if (self)
                self->OnVideoClosed();
        },
        nullptr,
        [self] {
            if (self)
                self->OnComplete();
        });
}

void H_FlightButton::OnComplete() {
    GameManager* gm = GameManager::instance;
    if (!gm)
        return;
    // Paid before the event and the counter refresh, as both read the balance afterwards.
    gm->AddCrystal(k_videoRewardCrystals);
    AnalyticsManager::Instance().PostResourceEvent(ResourceEventType::Source, AnalyticsEvents::kCrystal,
                                                   k_videoRewardCrystals, AnalyticsEvents::kMountAdReward,
                                                   AnalyticsEvents::MountDesc(flightIndex), gm->totalScore);
    if (coins)
        coins->Refresh(false);
    gm->UpdateMountAdTimes(false);
    m_rewardPromptContent = Localization::format("getRewardPrompt", {std::to_string(k_videoRewardCrystals)});
    // The message is only stored here; OnVideoClosed shows it.
    m_needShowRewardPrompt = true;
}

void H_FlightButton::OnVideoClosed() {
    // A video closed without a reward ends here. Clearing the flag below keeps one reward from
    // being announced twice.
    if (!m_needShowRewardPrompt)
        return;
    m_needShowRewardPrompt = false;
    // On the game manager, which outlives the shop, so the message comes whatever happens here.
    if (GameManager* gm = GameManager::instance)
        gm->startTask(H_UIClick::ShowRewardPromptLater(m_rewardPromptContent));
}

void H_FlightButton::UnLock() {
    if (GameManager* gm = GameManager::instance)
        gm->BuyFlight(flightIndex);
    // Set before ChooseMe, because Unchoosen and the hover and state materials treat a plane as
    // locked until this is true.
    isUnlocked = true;
    SetMaterial(choosenMaterial);
    ChooseMe();
    if (m_planePrice)
        m_planePrice->PlayPriceAnimation();
    if (m_unlockEffect)
        m_unlockEffect->setActive(true);
}

void H_FlightButton::ChooseMe() {
    isChoosen = true;
    if (gameSetting)
        gameSetting->ChoseAFlight(flightIndex);
    SetMaterial(choosenMaterial);
    // The list may contain this plane itself, which must not release its own choice.
    for (const Ref<H_FlightButton>& other : others)
        if (other && other.get() != this)
            other->Unchoosen();
    if (GameManager* gm = GameManager::instance)
        gm->SwitchCameraOnShelf(1.0f);
}

void H_FlightButton::Unchoosen() {
    // A locked plane keeps its locked material when another one is chosen.
    if (!isUnlocked)
        return;
    isChoosen = false;
    SetMaterial(unChoosenMaterial);
}

void H_FlightButton::M_OnOver() {
    if (isUnlocked && !isChoosen)
        SetMaterial(aimMaterial);
}

void H_FlightButton::M_OnOut() {
    // Works the material out from the state instead of restoring an earlier one, so a plane chosen
    // while hovered stays shown as selected.
    ShowStateMaterial();
    if (selectionBar)
        selectionBar->setFillAmount(0.0f);
}

} // namespace Corvane::Velomir
