/*
 * Keeps one piece of state, choosenPage, and draws the open page from it: changeImages sets the
 * picture, lock, practice control, texts and turn controls together. A turn moves choosenPage
 * first and hides what belongs to the old page, and the turn animation then sends the message that
 * runs changeImages. Levels open either by a purchase in UnlockLevel or through a result left in
 * H_LevelManager::needShowUnlockIndex, whose lock stays up until its effect is due. The delayed
 * lock steps look at the page again after their wait, since it may have been turned meanwhile.
 */
#include "shop/H_Book.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "flow/SoundManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/services/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"
#include "shop/H_Coins.h"
#include "shop/H_ShopGameSetting.h"
#include "shop/H_UIClick.h"

namespace Corvane::Velomir {

using namespace Platform;

H_Book::H_Book() {
    onMessage("NextPage", &H_Book::NextPage);
    onMessage("LastPage", &H_Book::LastPage);
    onMessage("Confirm", &H_Book::Confirm);
    onMessage("UnlockLevel", &H_Book::UnlockLevel);
    onMessage("changeImages", &H_Book::changeImages);
    // HideLock is a coroutine that has to be given to startTask, so the message goes to
    // StartHideLock instead.
    onMessage("HideLock", &H_Book::StartHideLock);
}

void H_Book::start() {
    const std::string& scene = engine().activeSceneName();
    if (scene == "Shop" || scene == "Shop_rian") {
        // Back from an imported song (the slot after the ten levels) the book opens on the level
        // last chosen in it.
        const int flown = H_LevelManager::currentLevelIndex;
        choosenPage = flown == GameManager::kCustomLevel && GameManager::instance
                          ? GameManager::instance->GetSelectedLevel()
                          : flown;
        changeImages();
    }
    if (H_LevelManager::needShowUnlockIndex >= 0) {
        // Taking the index and leaving -1 behind makes the effect run once. changeImages above ran
        // while the index was still in H_LevelManager, and later calls find it in
        // m_unlockEffectLevel, which is why AwaitsUnlockEffect checks both places.
        m_unlockEffectLevel = std::exchange(H_LevelManager::needShowUnlockIndex, -1);
        startTask(ShowUnlockLater(m_unlockEffectLevel));
    }
    Ref<H_Book> self = this;
    m_localizeListener = Localization::addLocalizeListener([self] {
        if (self)
            self->RefreshUnlockPrompt();
    });
}

void H_Book::onDestroy() {
    if (m_localizeListener >= 0)
        Localization::removeLocalizeListener(m_localizeListener);
    m_localizeListener = -1;
}

Task H_Book::ShowUnlockLater(int level) {
    co_await Wait::seconds(k_unlockDelay);
    // Cleared first, so that a page drawn from now on no longer holds the lock up for this level.
    m_unlockEffectLevel = -1;
    // The effect belongs to the level the result unlocked, whatever page is open by now: a page
    // turned to in the meantime keeps its own lock, and the unlocked one shows open when it is
    // turned back to.
    if (H_LevelManager* catalogue = H_LevelManager::instance)
        if (level >= 0 && level < static_cast<int>(catalogue->levels.size()))
            catalogue->levels[level].isUnlocked = true;
    // While a page is turning, the lock and practice control are left to changeImages, which sets
    // them from isUnlocked when the new page shows.
    if (choosenPage != level || IsChangingPage())
        co_return;
    SetLockShown(false);
    SetPracticeShown(true);
    SoundManager::PlaySfx("unlock", false);
    PlayLockEffect();
}

bool H_Book::AwaitsUnlockEffect(int level) const {
    return level == m_unlockEffectLevel || level == H_LevelManager::needShowUnlockIndex;
}

void H_Book::SetLockShown(bool shown) {
    if (pageLock)
        pageLock->setActive(shown);
}

void H_Book::SetPracticeShown(bool shown) {
    if (practiceButton)
        practiceButton->setActive(shown);
}

void H_Book::changeImages() {
    if (choosenPage >= 0 && choosenPage < PageCount() && meshRenderer)
        meshRenderer->setMaterial(materials[choosenPage]);
    // Confirm and Practice take their level from gameSetting when there is one, so it has to hear
    // of each page shown.
    if (gameSetting)
        gameSetting->ChoseALevel(choosenPage);
    // An unforced refresh returns early while the balance is unchanged, so it does not update the
    // lock for a newly opened page. The price and slider are therefore set below.
    if (coins)
        coins->Refresh(false);

    const H_LevelManager* catalogue = H_LevelManager::instance;
    const Level* level =
        catalogue && choosenPage >= 0 && choosenPage < static_cast<int>(catalogue->levels.size())
            ? &catalogue->levels[choosenPage]
            : nullptr;
    // An owned level is still drawn as locked while its unlock effect is pending. Without a
    // catalogue entry neither branch runs, and the lock and practice control stay as they were.
    if (level && level->isUnlocked && !AwaitsUnlockEffect(choosenPage)) {
        SetLockShown(false);
        SetPracticeShown(true);
    } else if (level) {
        SetLockShown(true);
        SetPracticeShown(false);
        if (pageLock)
            if (SceneObject* suo = pageLock->find("suo"))
                if (Animation* idle = suo->getComponent<Animation>())
                    idle->play("idle");
        if (moneyNeed) {
            moneyNeed->setText("/" + std::to_string(level->price));
            if (level->price > 0)
                if (SceneObject* holder = moneyNeed->object().parent())
                    if (Slider* slider = holder->getComponentInChildren<Slider>(true)) {
                        int balance = GameManager::instance ? GameManager::instance->totalScore : 0;
                        // The casts keep the fraction: a balance of 150 against a price of 600
                        // gives 0.25, where integer division would give 0.
                        slider->setValue(static_cast<float>(balance) / static_cast<float>(level->price));
                    }
        }
    }
    RefreshUnlockPrompt();

    auto show = [](const Ref<SceneObject>& o, bool shown) {
        if (o)
            o->setActive(shown);
    };
    // With ten pages, page 0 hides the previous control and page 9 the next one. A book with one
    // page or none hides both.
    bool first = choosenPage <= 0;
    bool last = choosenPage >= PageCount() - 1;
    show(lastButton, !first);
    show(lastLight, !first);
    show(nextButton, !last);
    show(nextLight, !last);
    if ((first || last) && selectionBar)
        selectionBar->setFillAmount(0.0f);
}

// Rewrites every localised text of the page, so changeImages and the language listener can share
// it. Pages count from 0 and the heading from 1, so page 3 is headed as level 4.
void H_Book::RefreshUnlockPrompt() {
    if (m_pageTitle)
        m_pageTitle->setText(Localization::format("shopLevel", {std::to_string(choosenPage + 1)}));
    RefreshBest();
    if (!m_ratingText)
        return;
    const H_LevelManager* catalogue = H_LevelManager::instance;
    int levelCount = catalogue ? static_cast<int>(catalogue->levels.size()) : 0;
    // The last level has no next one to unlock: with ten levels, page 8 still states a grade and
    // page 9 states none. A missing catalogue counts as zero levels and also ends here, so the
    // pointer is not null below.
    if (choosenPage < 0 || choosenPage >= levelCount - 1) {
        m_ratingText->setText("");
        return;
    }
    std::string grade(ScoreSystem::ToString(catalogue->GetMinUnlockNextLevel(choosenPage)));
    m_ratingText->setText(Localization::format("unlockPrompt", {grade}));
}

void H_Book::RefreshBest() {
    if (!m_bestText)
        return;
    std::optional<LevelBest> best;
    if (GameManager::instance && choosenPage >= 0)
        best = GameManager::instance->BestOf(choosenPage);
    if (!best) {
        m_bestText->setText("");
        return;
    }
    char completion[32];
    // The stored completion is printed without scaling, so 97.5 reads "97.50%".
    std::snprintf(completion, sizeof completion, "%.2f%%", static_cast<double>(best->completion));
    m_bestText->setText(
        Localization::format("bookBest", {std::to_string(best->totalScore),
                                          std::string(ScoreSystem::ToString(best->grade)), completion}));
}

// A book without an animator never counts as turning; with one, any state but "Idle" on layer 0
// does.
bool H_Book::IsChangingPage() const {
    return m_animator && !m_animator->currentStateIs(0, "Idle");
}

void H_Book::NextPage() {
    Turn(+1, "xiayiye");
}

void H_Book::LastPage() {
    Turn(-1, "shangyiye");
}

void H_Book::Turn(int step, const char* state) {
    // Tested before IsChangingPage, so a tap past either end gives the crash sound even while a
    // page is still moving.
    bool atEnd = step > 0 ? choosenPage >= PageCount() - 1 : choosenPage <= 0;
    if (atEnd) {
        SoundManager::PlaySfx("SFXCrash", false);
        return;
    }
    if (IsChangingPage())
        return;
    PlayAnyBookPageSfx();
    // The page number moves at once but the picture only with changeImages. The lock, practice
    // control and texts are hidden in between, or they would show the old page's details under the
    // new number.
    choosenPage += step;
    SetLockShown(false);
    SetPracticeShown(false);
    if (m_ratingText)
        m_ratingText->setText("");
    if (m_bestText)
        m_bestText->setText("");
    // Hidden here because HideLockEffectLater leaves the effect alone once choosenPage has
    // changed.
    if (LockEffect)
        LockEffect->object().setActive(false);
    if (m_animator)
        m_animator->play("Idle", 0.0f);
    startTask(PlayTurn(state));
}

// The one-frame wait separates the switch to "Idle" made in Turn from the start of the turn state.
// From there the animation's own message brings up the new page.
Task H_Book::PlayTurn(const char* state) {
    co_await Wait::nextFrame();
    if (m_animator)
        m_animator->play(state, 0.0f);
    else
        changeImages(); // a book without its animation shows the new page at once
}

void H_Book::PlayAnyBookPageSfx() {
    int page = engine().random().range(1, 6);
    SoundManager::PlaySfx("book" + std::to_string(page), false);
}

void H_Book::Confirm() {
    H_LevelManager* catalogue = H_LevelManager::instance;
    GameManager* gm = GameManager::instance;
    if (!catalogue || !gm)
        return;
    int level = gameSetting ? gameSetting->choosenLevel : choosenPage;
    int flight = gameSetting ? gameSetting->choosenFlight : gm->GetSelectFlight();
    Ref<H_Book> self = this;
    // Holds the result of StartLevel, so a refused start leaves it false, while a successful one
    // makes Practice turn down further requests.
    isChangingScene = catalogue->StartLevel(level, flight, 0, [self] {
        if (self)
            self->HandleCameraShake();
    });
}

bool H_Book::Practice(const PracticeSettings& settings) {
    GameManager* gm = GameManager::instance;
    // These cases return false without a shake, as StartPractice is not called.
    if (!gm || isChangingScene)
        return false;
    int level = gameSetting ? gameSetting->choosenLevel : choosenPage;
    int flight = gameSetting ? gameSetting->choosenFlight : gm->GetSelectFlight();
    Ref<H_Book> self = this;
    isChangingScene = gm->StartPractice(level, flight, settings, [self] {
        if (self)
            self->HandleCameraShake();
    });
    return isChangingScene;
}

void H_Book::UnlockLevel() {
    H_LevelManager* catalogue = H_LevelManager::instance;
    GameManager* gm = GameManager::instance;
    if (!catalogue || !gm || choosenPage < 0 || choosenPage >= static_cast<int>(catalogue->levels.size()))
        return;
    // A level already owned is never paid for again: its lock is only still up for the unlock
    // effect a result started.
    if (catalogue->IsUnlocked(choosenPage))
        return;
    int price = catalogue->levels[choosenPage].price;
    // Spend checks and takes the price in one step, so a refusal leaves both the balance and the
    // level untouched. A book without a coin counter cannot sell.
    if (!coins || !coins->Spend(price)) {
        HandleCameraShake();
        return;
    }
    // Has to follow Spend, which lowers the balance but leaves saving it to the purchase.
    gm->BuyLevel(choosenPage, false);
    // changeImages reads this flag, so without it the lock would return when the page is turned
    // back to.
    catalogue->levels[choosenPage].isUnlocked = true;
    SetLockShown(false);
    SetPracticeShown(true);
    SoundManager::PlaySfx("unlock", false);
    PlayLockEffect();
    // Reports the balance after payment: 500 crystals less a price of 300 is sent as 200.
    AnalyticsManager::Instance().PostResourceEvent(ResourceEventType::Sink, AnalyticsEvents::kCrystal, price,
                                                   AnalyticsEvents::kLevelUnlock,
                                                   AnalyticsEvents::LevelDesc(choosenPage), gm->totalScore);
}

void H_Book::PlayLockEffect() {
    if (!LockEffect)
        return;
    // Turn and HideLockEffectLater switch the object off, so it is switched on again before
    // playing.
    LockEffect->object().setActive(true);
    LockEffect->play();
    startTask(HideLockEffectLater(choosenPage));
}

Task H_Book::HideLockEffectLater(int page) {
    co_await Wait::seconds(k_lockEffectSeconds);
    // A timer from an earlier page must not cut short an effect started on another one.
    if (LockEffect && choosenPage == page)
        LockEffect->object().setActive(false);
}

void H_Book::HandleCameraShake() {
    SoundManager::PlaySfx("SFXCrash", false);
    stopTask(m_shake);
    m_shake = startTask(ShakeCamera());
}

Task H_Book::ShakeCamera() {
    Camera* camera = Camera::main(engine());
    if (!camera)
        co_return;
    // The camera's rig when it has one, else the camera itself.
    Transform* rig = camera->transform().parent() ? camera->transform().parent() : &camera->transform();
    const glm::vec3 home = rig->localPosition();
    glm::vec3 offset(0.0f);
    Random& random = engine().random();
    // The offsets add up: three steps of at most 0.1 per axis stay within 0.3 of the start, over
    // about 0.06 seconds.
    for (int i = 0; i < 3; ++i) {
        offset += glm::vec3(random.range(-0.1f, 0.1f), random.range(-0.1f, 0.1f), random.range(-0.1f, 0.1f));
        rig->setLocalPosition(home + offset);
        co_await Wait::seconds(0.02);
    }
    rig->setLocalPosition(home);
}

void H_Book::StartHideLock() {
    startTask(HideLock());
}

Task H_Book::HideLock() {
    co_await Wait::seconds(k_hideLockDelay);
    if (lockButton)
        lockButton->Init();
    const H_LevelManager* catalogue = H_LevelManager::instance;
    // Checked after the wait, so the page open by then is judged by its own level and a locked one
    // keeps its lock.
    if (catalogue && choosenPage >= 0 && choosenPage < static_cast<int>(catalogue->levels.size()) &&
        catalogue->levels[choosenPage].isUnlocked)
        SetLockShown(false);
}

} // namespace Corvane::Velomir
