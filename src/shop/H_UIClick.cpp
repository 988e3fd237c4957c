#include "shop/H_UIClick.h"

#include "flow/GameManager.h"
#include "flow/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "shop/H_Coins.h"

namespace Corvane::Velomir {

using namespace Platform;

H_UIClick::H_UIClick() {
    onMessage("Init", &H_UIClick::Init);
}

void H_UIClick::awake() {
    SceneObject& scaled = ScaleTarget();
    m_originScale = scaled.transform().localScale();
    m_targetScale = m_originScale * k_bounceScale;
    if (m_buttonType == ButtonType::PlayAd && !CrystalVideoAvailable())
        object().setActive(false);
}

SceneObject& H_UIClick::ScaleTarget() const {
    return m_scaleTarget ? *m_scaleTarget : object();
}

void H_UIClick::Init() {
    canChoose = true;
}

void H_UIClick::M_OnClick() {
    if (!canChoose)
        return;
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
    if (inShop && !BeingSmall)
        transform().setLocalScale(glm::vec3(k_hoverScale));
}

void H_UIClick::M_OnOut() {
    if (inShop && !BeingSmall)
        transform().setLocalScale(glm::vec3(1.0f));
    ResetSelectionBar();
}

void H_UIClick::ResetSelectionBar() {
    if (selectionBar)
        selectionBar->setFillAmount(0.0f);
}

void H_UIClick::Perform() {
    GameManager* gm = GameManager::instance;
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
        // A tester's gift: no cap, and saved with the next purchase or reward.
        if (gm)
            gm->totalScore += k_cheatCrystals;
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

bool H_UIClick::CrystalVideoAvailable() const {
    return false;
}

void H_UIClick::OfferCrystalVideo() {}
void H_UIClick::WatchCrystalVideo() {}
void H_UIClick::OnCrystalVideoShown() {}
void H_UIClick::OnCrystalVideoClosed() {}
void H_UIClick::OnCrystalVideoFailed() {}
void H_UIClick::OnCrystalVideoRewarded() {}
Task H_UIClick::ShowRewardPromptLater(std::string) {
    co_return;
}

} // namespace Corvane::Velomir
