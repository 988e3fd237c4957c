#pragma once
// The one modal message box: a prompt with a confirm and an optional cancel button. Closing it,
// whichever way, reports back through onCancelFinish.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class Text;
}

namespace Corvane::Velomir {

class PromptWindow : public Platform::Component {
public:
    using Action = std::function<void()>;

    void Build(const std::string& prompt, Action onConfirm, Action onCancel, Action onCancelFinish,
               bool showCancel, bool showConfirm);
    // The buttons' actions.
    void Confirm();
    void Cancel();

    const std::string& prompt() const { return m_prompt; }
    bool showsCancel() const { return m_showCancel; }
    bool showsConfirm() const { return m_showConfirm; }
    bool isOpen() const { return m_open; }

    // The window's look: its message and its two buttons (set by the template).
    Platform::Ref<Platform::Text> promptText;
    Platform::Ref<Platform::SceneObject> confirmButton;
    Platform::Ref<Platform::SceneObject> cancelButton;

private:
    void Close();

    std::string m_prompt;
    Action m_onConfirm;
    Action m_onCancel;
    Action m_onCancelFinish;
    bool m_showCancel = true;
    bool m_showConfirm = true;
    bool m_open = false;
};

} // namespace Corvane::Velomir
