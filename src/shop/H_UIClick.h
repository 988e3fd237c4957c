#pragma once
// The all-purpose 3D menu control: tapped through the camera's RayClick, its button type decides
// what it does (turn a page of the book, start the level, go to the shop, pause, open the
// settings, watch a video for crystals, start the tutorial...). In the shop it bounces when tapped
// and grows while the pointer is over it.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/input/PointerEvents.h"
#include "shop/ButtonType.h"

namespace Corvane::Velomir::Platform {
class Image;
}

namespace Corvane::Velomir {

class H_Coins;

class H_UIClick : public Platform::Component,
                  public Platform::PointerEnterHandler,
                  public Platform::PointerExitHandler {
public:
    // How much a tap bounces the control, and for how long (game time).
    static constexpr float k_bounceScale = 1.2f;
    static constexpr float k_bounceSeconds = 0.2f;
    // The size of a control under the pointer.
    static constexpr float k_hoverScale = 1.3f;
    // The cheat control's gift, and the crystal video's reward.
    static constexpr int k_cheatCrystals = 8888;
    static constexpr int k_adRewardCrystals = 50;

    H_UIClick();

    ButtonType m_buttonType = ButtonType::NextPage;
    Platform::Ref<Platform::SceneObject> target;
    bool canChoose = true;
    bool inShop = true;
    bool BeingSmall = false;
    Platform::Ref<Platform::SceneObject> m_scaleTarget;
    glm::vec3 m_originScale{1.0f};
    glm::vec3 m_targetScale{k_bounceScale};
    Platform::Ref<Platform::Image> selectionBar;
    Platform::Ref<H_Coins> coins;
    Platform::Ref<Platform::SceneObject> m_settingUI;
    Platform::Ref<Platform::SceneObject> m_audio;
    bool m_needShowRewardPrompt = false;
    std::string m_rewardPromptContent;

    void M_OnClick();
    void M_OnOver();
    void M_OnOut();
    // Makes the control clickable again after an action that left the scene disabled it.
    void Init();

    // A reward's message, a second (real time) after its video closed. Run it on the game manager,
    // which outlives the shop's controls: it touches nothing of them.
    static Platform::Task ShowRewardPromptLater(std::string message);
    // A video can be shown now and today's crystal videos are not used up.
    static bool CrystalVideoAvailable();

    void onPointerEnter(Platform::PointerEventData&) override { M_OnOver(); }
    void onPointerExit(Platform::PointerEventData&) override { M_OnOut(); }

protected:
    void awake() override;

private:
    Platform::SceneObject& ScaleTarget() const;
    Platform::Task Bounce();
    void ResetSelectionBar();
    void Perform();

    // The crystal video offer.
    void OfferCrystalVideo();
    void WatchCrystalVideo();
    void OnCrystalVideoShown();
    void OnCrystalVideoClosed();
    void OnCrystalVideoFailed();
    void OnCrystalVideoRewarded();

    Platform::TaskHandle m_bounce;
};

} // namespace Corvane::Velomir
