#include "shop/PromptWindow.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace Corvane::Velomir {

void PromptWindow::Build(const std::string& prompt, Action onConfirm, Action onCancel, Action onCancelFinish,
                         bool showCancel, bool showConfirm) {
    m_prompt = prompt;
    m_onConfirm = std::move(onConfirm);
    m_onCancel = std::move(onCancel);
    m_onCancelFinish = std::move(onCancelFinish);
    m_showCancel = showCancel;
    m_showConfirm = showConfirm;
    m_open = true;
    if (promptText)
        promptText->setText(prompt);
    if (confirmButton)
        confirmButton->setActive(showConfirm);
    if (cancelButton)
        cancelButton->setActive(showCancel);
}

void PromptWindow::Confirm() {
    if (!m_open)
        return;
    // Take the action first: it may open another prompt.
    Action action = std::move(m_onConfirm);
    Close();
    if (action)
        action();
}

void PromptWindow::Cancel() {
    if (!m_open)
        return;
    Action action = std::move(m_onCancel);
    Close();
    if (action)
        action();
}

void PromptWindow::Close() {
    m_open = false;
    object().setActive(false);
    Action finish = std::move(m_onCancelFinish);
    if (finish)
        finish();
}

} // namespace Corvane::Velomir
