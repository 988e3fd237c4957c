/*
 * Sets the animator's speed to zero on waking and to one in PlayPriceAnimation; without an
 * animator neither does anything.
 */
#include "shop/PlanePriceAnimationManager.h"

#include "platform/anim/Animator.h"

namespace Corvane::Velomir {

void PlanePriceAnimationManager::awake() {
    if (anim)
        anim->setSpeed(0.0f);
}

void PlanePriceAnimationManager::PlayPriceAnimation() {
    if (anim)
        anim->setSpeed(1.0f);
}

} // namespace Corvane::Velomir
