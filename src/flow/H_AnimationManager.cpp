/*
 * Walks animationTime in one task begun at start, waiting out each entry before the next clip;
 * without an Animation component the waits still pass but nothing plays.
 */
#include "flow/H_AnimationManager.h"

#include <string>

#include "platform/anim/Animation.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

using namespace Platform;

void H_AnimationManager::start() {
    m_animation = object().getComponent<Animation>();
    startTask(PlayInTurn());
}

Task H_AnimationManager::PlayInTurn() {
    for (std::size_t i = 0; i < animationTime.size(); ++i) {
        if (m_animation)
            m_animation->play("donghua" + std::to_string(i + 1));
        co_await Wait::seconds(animationTime[i]);
    }
}

} // namespace Corvane::Velomir
