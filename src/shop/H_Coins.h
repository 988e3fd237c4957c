#pragma once
// The crystal counter of the shop: shows the balance and counts up or down to a new one.
#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class Text;
}

namespace Corvane::Velomir {

class H_Coins : public Platform::Component {
public:
    // Seconds (game time) the count takes to reach a new balance.
    static constexpr float k_countSeconds = 0.6f;

    Platform::Ref<Platform::Text> coins;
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

    Platform::Tween m_coinAnim;
};

} // namespace Corvane::Velomir
