#pragma once
// The one modal message box as the game manager drives it: laid out for a prompt, then shown by
// activating its object. The shop's PromptWindow implements it; the game manager finds it on the
// first child of its "Canvas".
#include <functional>
#include <string>

namespace Corvane::Velomir {

class PromptView {
public:
    using Action = std::function<void()>;

    // Sets the text and the callbacks (each may be empty) and shows or hides the two buttons.
    // onCancelFinish runs whenever the window has finished closing, however it was closed.
    virtual void Build(const std::string& prompt, Action onConfirm, Action onCancel, Action onCancelFinish,
                       bool showCancel, bool showConfirm) = 0;

protected:
    ~PromptView() = default;
};

} // namespace Corvane::Velomir
