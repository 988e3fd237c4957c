#pragma once
// The level book on the shop's desk: one page per level, turned with the previous and next
// controls and an animated page turn. A locked level's page carries a lock with its price and a
// slider towards it; a tap on the lock buys the level. The page states the grade this level needs
// to unlock the next and the player's best on it, and confirming starts the level with the chosen aeroplane.
// After a result unlocked a level the book opens on it and plays the unlock effect.
//
// Its controls send "NextPage", "LastPage", "Confirm" and "UnlockLevel"; the turn animations send
// "changeImages" when the new page should show, the lock's animation "HideLock".
#include <vector>

#include "flow/Practice.h"

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"

namespace Corvane::Velomir::Platform {
class Animator;
class Image;
class ParticleSystem;
class Renderer;
class Text;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir {

class H_Coins;
class H_ShopGameSetting;
class H_UIClick;

class H_Book : public Platform::Component {
public:
    // Seconds (game time) after a result's unlock before the lock opens, and the effect's length.
    static constexpr float k_unlockDelay = 1.0f;
    static constexpr float k_lockEffectSeconds = 2.0f;
    static constexpr float k_hideLockDelay = 1.6f;

    H_Book();

    int choosenPage = 0;
    // One page picture per level; their count is the number of pages.
    std::vector<Platform::MaterialPtr> materials;
    Platform::Ref<Platform::Renderer> meshRenderer;
    Platform::Ref<Platform::Animator> m_animator;
    Platform::Ref<Platform::SceneObject> pageLock;
    Platform::Ref<H_UIClick> lockButton;
    Platform::Ref<Platform::Text> moneyNeed;
    Platform::Ref<H_Coins> coins;
    Platform::Ref<H_ShopGameSetting> gameSetting;
    Platform::Ref<Platform::SceneObject> lastButton, lastLight, nextButton, nextLight;
    Platform::Ref<Platform::Image> selectionBar;
    Platform::Ref<Platform::ParticleSystem> LockEffect;
    Platform::Ref<Platform::Text> m_ratingText;
    // The open level's personal best under the requirement; empty while the level has none.
    Platform::Ref<Platform::Text> m_bestText;
    // The open page's heading ("Level 4"), re-localised with the rating text.
    Platform::Ref<Platform::Text> m_pageTitle;
    bool isChangingScene = false;
    // The control that opens the practice panel; shown on the pages of unlocked levels only.
    Platform::Ref<Platform::SceneObject> practiceButton;

    void NextPage();
    void LastPage();
    void Confirm();
    // Starts a practice of the open page's level with the chosen aeroplane; false (and the camera
    // shakes) when the level is locked.
    bool Practice(const PracticeSettings& settings);
    void UnlockLevel();
    void changeImages();
    void RefreshUnlockPrompt();
    void RefreshBest();
    bool IsChangingPage() const;
    void StartHideLock();

protected:
    void start() override;
    void onDestroy() override;

private:
    int PageCount() const { return static_cast<int>(materials.size()); }
    void Turn(int step, const char* state);
    Platform::Task PlayTurn(const char* state);
    Platform::Task ShowUnlockLater(int level);
    // The level's lock stays up until its unlock effect has played.
    bool AwaitsUnlockEffect(int level) const;
    Platform::Task HideLock();
    void PlayLockEffect();
    Platform::Task HideLockEffectLater(int page);
    void HandleCameraShake();
    Platform::Task ShakeCamera();
    void PlayAnyBookPageSfx();
    void SetLockShown(bool shown);
    void SetPracticeShown(bool shown);

    int m_localizeListener = -1;
    // The level a result unlocked whose effect is waiting to play; -1 for none.
    int m_unlockEffectLevel = -1;
    Platform::TaskHandle m_shake;
};

} // namespace Corvane::Velomir
