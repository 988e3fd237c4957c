#include "shop/PromptWindow.h"

#include "platform/anim/TweenSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shop/RayClick.h"

namespace Corvane::Velomir {

using namespace Platform;

void PromptWindow::Build(const std::string& prompt, Action onConfirm, Action onCancel, Action onCancelFinish,
                         bool showCancel, bool showConfirm) {
    m_promptString = prompt;
    m_onConfirm = std::move(onConfirm);
    m_onCancel = std::move(onCancel);
    m_onCancelFinish = std::move(onCancelFinish);
    m_showCancel = showCancel;
    m_showConfirm = showConfirm;
    if (m_prompt)
        m_prompt->setText(prompt);
    if (m_confirmBtn)
        m_confirmBtn->setActive(showConfirm);
    if (m_cancelBtn)
        m_cancelBtn->setActive(showCancel);
    LayOutButtons();
    // A new prompt while the last one is still shrinking: the window stays up and grows again,
    // rather than closing under the new prompt and taking its callbacks with it.
    if (m_closing && object().activeInHierarchy()) {
        m_displayAnim.kill();
        m_closing = false;
        Open();
    }
}

void PromptWindow::LayOutButtons() {
    auto* confirm = m_confirmBtn ? m_confirmBtn->getComponent<RectTransform>() : nullptr;
    auto* cancel = m_cancelBtn ? m_cancelBtn->getComponent<RectTransform>() : nullptr;
    if (!confirm || !cancel)
        return;
    // Where the scene put the pair, read once: a lone button then moves to the middle of the box and
    // the pair returns to its places for the next prompt.
    if (!m_buttonPlaces) {
        m_buttonPlaces = true;
        m_confirmX = confirm->anchoredPosition.x;
        m_cancelX = cancel->anchoredPosition.x;
    }
    float middle = (m_confirmX + m_cancelX) * 0.5f;
    bool both = m_showConfirm && m_showCancel;
    confirm->anchoredPosition.x = both ? m_confirmX : middle;
    cancel->anchoredPosition.x = both ? m_cancelX : middle;
}

void PromptWindow::onEnable() {
    m_openedFrame = engine().time().frameCount;
    // Taps meant for the window must not also reach the 3D controls behind it.
    m_rayClick.reset();
    if (Camera* camera = Camera::main(engine()))
        if (auto* rayClick = camera->object().getComponent<RayClick>()) {
            m_rayClick = rayClick;
            // The settings panel may be up under the prompt: it keeps the taps held when the
            // prompt goes.
            m_interceptBefore = rayClick->interceptRaycast;
            rayClick->interceptRaycast = true;
        }
    Box().transform().setLocalScale(glm::vec3(0.0f));
    Open();
}

void PromptWindow::Open() {
    m_displayAnim = TweenSystem::of(engine())
                        .scale(Box().transform(), glm::vec3(1.0f), k_openSeconds)
                        .setEase(Ease::OutBack)
                        .setUpdate(true);
}

void PromptWindow::onDisable() {
    // A tween cut short ends where it was going, so the box is never left half grown.
    m_disabling = true;
    m_displayAnim.kill(true);
    m_displayAnim.reset();
    m_disabling = false;
    m_closing = false;
    if (m_rayClick)
        m_rayClick->interceptRaycast = m_interceptBefore;
    m_rayClick.reset();
}

void PromptWindow::update() {
    // The back key that opened the quit prompt must not cancel it in the same frame.
    if (engine().time().frameCount == m_openedFrame)
        return;
    auto* input = engine().subsystem<InputSystem>();
    if (input && input->backPressed())
        Cancel();
}

void PromptWindow::Confirm() {
    HideWindow();
    Action action = std::move(m_onConfirm);
    m_onConfirm = nullptr;
    if (action)
        action();
}

void PromptWindow::Cancel() {
    HideWindow();
    Action action = std::move(m_onCancel);
    m_onCancel = nullptr;
    if (action)
        action();
}

void PromptWindow::HideWindow() {
    if (m_displayAnim.isActive() || !object().activeInHierarchy())
        return;
    m_closing = true;
    m_displayAnim = TweenSystem::of(engine())
                        .scale(Box().transform(), glm::vec3(0.0f), k_closeSeconds)
                        .setEase(Ease::InBack)
                        .setUpdate(true)
                        .onComplete([this] { OnHidden(); });
}

void PromptWindow::OnHidden() {
    m_displayAnim.reset();
    m_closing = false;
    if (m_onCancelFinish) {
        // Kept: every close of this prompt reports, however it was closed.
        Action finish = m_onCancelFinish;
        finish();
    }
    if (!m_disabling)
        object().setActive(false);
}

} // namespace Corvane::Velomir
