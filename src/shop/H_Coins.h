#pragma once
// The crystal counter of the shop: shows the balance and counts up or down to a new one.
// It keeps the shelf's price tags and the level book's lock in step with the balance: each shows
// the balance and a slider filling towards its price.
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class Text;
}

namespace Corvane::Velomir {

class H_FlightButton;

class H_Coins : public Platform::Component {
public:
    // Seconds (game time) the count takes to reach a new balance.
    static constexpr float k_countSeconds = 0.6f;

    Platform::Ref<Platform::Text> coins;
    // The level book's lock: child "money" (text), a slider, and the lock's control whose target
    // is the book.
    Platform::Ref<Platform::SceneObject> SceneLock;
    // The aeroplanes whose price tags show the balance.
    std::vector<Platform::Ref<H_FlightButton>> showCoins;
    // The balance last displayed.
    int m_currentCount = 0;

    // Shows the balance; unless forced, only when it differs from what is shown.
    void Refresh(bool force);
    // Spends crystals when the balance allows it. Spending is saved by the purchase that follows.
    bool Spend(int count);

protected:
    void start() override;
    void onDestroy() override;

private:
    void Show(int value);
    void RefreshTags(int balance);

    Platform::Tween m_coinAnim;
};

} // namespace Corvane::Velomir
