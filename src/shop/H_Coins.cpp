#include "shop/H_Coins.h"

#include <string>

#include "flow/GameManager.h"
#include "flow/H_LevelManager.h"
#include "platform/anim/TweenSystem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shop/H_Book.h"
#include "shop/H_FlightButton.h"
#include "shop/H_UIClick.h"

namespace Corvane::Velomir {

using namespace Platform;

void H_Coins::start() {
    Refresh(true);
}

void H_Coins::onDestroy() {
    m_coinAnim.kill();
}

void H_Coins::Show(int value) {
    if (coins)
        coins->setText(std::to_string(value));
}

void H_Coins::Refresh(bool force) {
    int shown = m_currentCount;
    int balance = GameManager::instance ? GameManager::instance->totalScore : 0;
    if (!force && balance == shown)
        return;
    // A count still running ends where it is; the new one starts from what the player sees.
    m_coinAnim.kill();
    m_currentCount = shown;
    m_coinAnim = TweenSystem::of(engine()).tweenInt(
        lifeline(), [this] { return m_currentCount; },
        [this](int value) {
            m_currentCount = value;
            Show(value);
        },
        balance, k_countSeconds);
    Show(balance);
    RefreshTags(balance);
}

namespace {

// A tag's "money" text shows the balance; its slider the share of the price the balance covers.
void ShowTowards(SceneObject& tag, int balance, int price) {
    if (SceneObject* money = tag.findDeep("money"))
        if (Text* text = money->getComponent<Text>())
            text->setText(std::to_string(balance));
    if (Slider* slider = tag.getComponentInChildren<Slider>(true))
        slider->setValue(price > 0 ? static_cast<float>(balance) / static_cast<float>(price) : 1.0f);
}

} // namespace

void H_Coins::RefreshTags(int balance) {
    for (const Ref<H_FlightButton>& plane : showCoins)
        if (plane && plane->mark)
            ShowTowards(*plane->mark, balance, plane->price);
    if (!SceneLock)
        return;
    // The lock belongs to the book's open page. Its slider shows the same fraction the book sets
    // (300 of 400 is 0.75 here too), so the two never disagree.
    const H_UIClick* control = SceneLock->getComponentInChildren<H_UIClick>(true);
    const H_Book* book = control && control->target ? control->target->getComponent<H_Book>() : nullptr;
    const H_LevelManager* catalogue = H_LevelManager::instance;
    int price = 0;
    if (book && catalogue && book->choosenPage >= 0 &&
        book->choosenPage < static_cast<int>(catalogue->levels.size()))
        price = catalogue->levels[book->choosenPage].price;
    if (price > 0)
        ShowTowards(*SceneLock, balance, price);
    else if (SceneObject* money = SceneLock->findDeep("money"))
        if (Text* text = money->getComponent<Text>())
            text->setText(std::to_string(balance));
}

bool H_Coins::Spend(int count) {
    GameManager* gm = GameManager::instance;
    if (!gm || gm->totalScore < count)
        return false;
    gm->totalScore -= count;
    Refresh(false);
    return true;
}

} // namespace Corvane::Velomir
