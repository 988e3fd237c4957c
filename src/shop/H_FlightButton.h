#pragma once
// One aeroplane on the shop's shelf. A tap selects an owned aeroplane, buys one the balance
// covers, and otherwise explains the price, offering a rewarded video worth 100 crystals once a
// day when one is ready. Its model shows one of four materials: owned, selected, hovered, locked.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/input/PointerEvents.h"
#include "platform/render/Material.h"
#include "shop/RayClickable.h"

namespace Corvane::Velomir::Platform {
class Image;
class Renderer;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir {

class H_Coins;
class H_ShopGameSetting;
class PlanePriceAnimationManager;

class H_FlightButton : public Platform::Component,
                       public RayClickable,
                       public Platform::PointerEnterHandler,
                       public Platform::PointerExitHandler {
public:
    // The crystals a plane video pays.
    static constexpr int k_videoRewardCrystals = 100;

    int flightIndex = 0;
    int price = 0;
    bool isUnlocked = false;
    bool isChoosen = false;
    // The price tag: children "need money" and "money" (texts), and a slider.
    Platform::Ref<Platform::SceneObject> mark;
    Platform::Ref<Platform::Renderer> m_renderer;
    Platform::MaterialPtr unChoosenMaterial, choosenMaterial, aimMaterial, lockedMaterial;
    Platform::Ref<PlanePriceAnimationManager> m_planePrice;
    Platform::Ref<Platform::SceneObject> m_unlockEffect;
    std::vector<Platform::Ref<H_FlightButton>> others;
    Platform::Ref<Platform::Image> selectionBar;
    Platform::Ref<H_ShopGameSetting> gameSetting;
    Platform::Ref<H_Coins> coins;
    bool m_needShowRewardPrompt = false;
    std::string m_rewardPromptContent;

    void M_OnClick() override;
    void M_OnOver();
    void M_OnOut();
    void onPointerEnter(Platform::PointerEventData&) override { M_OnOver(); }
    void onPointerExit(Platform::PointerEventData&) override { M_OnOut(); }

    void ChooseMe();
    void UnLock();
    void Unchoosen();
    // The plane video's reward.
    void OnComplete();
    // The material of its state: locked, selected or owned.
    void ShowStateMaterial();

protected:
    void awake() override;
    void start() override;

private:
    void SetMaterial(const Platform::MaterialPtr& material);
    void OfferVideo();
    void WatchVideo();
    void OnVideoClosed();
};

} // namespace Corvane::Velomir
