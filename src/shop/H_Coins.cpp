#include "shop/H_Coins.h"

#include <string>

#include "flow/GameManager.h"
#include "platform/anim/TweenSystem.h"
#include "platform/ui/Text.h"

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
