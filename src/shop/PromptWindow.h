#pragma once
// The one modal message box: a prompt with confirm and cancel buttons (either may be hidden) over a
// backdrop. It grows open and shrinks closed on real time, so it works while the game is frozen;
// while it is up, the camera's RayClick routes no taps to the 3D controls behind it. Closing it,
// whichever way, reports back through onCancelFinish.
#include <functional>
#include <string>

#include "flow/PromptView.h"
#include "platform/anim/Tween.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {
class Text;
}

namespace Corvane::Velomir {

class RayClick;

class PromptWindow : public Platform::Component, public PromptView {
public:
    static constexpr float k_openSeconds = 0.4f;
    static constexpr float k_closeSeconds = 0.3f;

    // Lays the window out for one prompt; replaces the callbacks of the previous one.
    void Build(const std::string& prompt, Action onConfirm, Action onCancel, Action onCancelFinish,
               bool showCancel, bool showConfirm) override;
    // The confirm and cancel buttons (the back key cancels too): the window closes, then the
    // button's action runs, once.
    void Confirm();
    void Cancel();
    // Shrinks the window closed, unless it is still opening or already closing.
    void HideWindow();

    const std::string& prompt() const { return m_promptString; }
    bool showsCancel() const { return m_showCancel; }
    bool showsConfirm() const { return m_showConfirm; }
    // Shown: from the moment it is activated until it has shrunk closed.
    bool isOpen() const { return object().activeInHierarchy(); }
    // The open or close tween is running.
    bool isAnimating() const { return m_displayAnim.isActive(); }

    // The window's look (set by the template): the animated box, its message and its buttons.
    Platform::Ref<Platform::SceneObject> m_window;
    Platform::Ref<Platform::Text> m_prompt;
    Platform::Ref<Platform::SceneObject> m_cancelBtn;
    Platform::Ref<Platform::SceneObject> m_confirmBtn;

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    Platform::SceneObject& Box() const { return m_window ? *m_window : object(); }
    // Grows the box from its current size to full size.
    void Open();
    void OnHidden();
    // A lone button sits in the middle; two keep the places the scene gave them.
    void LayOutButtons();

    std::string m_promptString;
    Action m_onConfirm;
    Action m_onCancel;
    Action m_onCancelFinish;
    bool m_showCancel = true;
    bool m_showConfirm = true;
    Platform::Ref<RayClick> m_rayClick;
    // The camera's intercept flag as it was when the prompt opened.
    bool m_interceptBefore = false;
    Platform::Tween m_displayAnim;
    std::int64_t m_openedFrame = -1;
    bool m_disabling = false;
    bool m_closing = false;
    bool m_buttonPlaces = false;
    float m_confirmX = 0.0f;
    float m_cancelX = 0.0f;
};

} // namespace Corvane::Velomir
