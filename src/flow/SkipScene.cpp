/*
 * Skips the current scene on a double tap while a hint text pulses. The message "Skip" arrives
 * once per tap; the first only notes the time, and a second soon after stops the pulse, tells the
 * game manager and hides this object.
 */
#include "flow/SkipScene.h"

#include "flow/GameManager.h"
#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir {

using namespace Platform;

SkipScene::SkipScene() {
    onMessage("Skip", &SkipScene::Skip);
}

void SkipScene::start() {
    Text* text = object().getComponentInChildren<Text>(true);
    m_skipText = text;
    if (!text)
        return;
    glm::vec4 color = text->color();
    color.a = 0.2f;
    text->setColor(color);
    // Swings the alpha between 0.2 and 1, 1.6 seconds each way, without end, so it has to be
    // killed explicitly.
    m_loopTweener = TweenSystem::of(engine())
                        .tweenFloat(
                            text->lifeline(), [text] { return text->color().a; },
                            [text](float a) {
                                glm::vec4 c = text->color();
                                c.a = a;
                                text->setColor(c);
                            },
                            1.0f, 1.6f)
                        .setLoops(-1, LoopType::Yoyo);
}

void SkipScene::Skip() {
    float now = static_cast<float>(engine().time().time);
    // After a tap at 10.0, one at 10.4 skips, while one at 10.6 counts as a new first tap.
    if (now - m_clickTime > 0.5f) {
        // The first tap of a possible double tap.
        m_clickTime = now;
        return;
    }
    m_loopTweener.kill();
    if (GameManager::instance)
        GameManager::instance->SkipScene();
    object().setActive(false);
}

void SkipScene::onDestroy() {
    if (m_loopTweener.isActive())
        m_loopTweener.kill();
    stopAllTasks();
}

} // namespace Corvane::Velomir
