/*
 * Plays a fly-past whose later steps are driven by events on the animation clip itself.
 * Feiji_guochang_EnableAnimation stores the callback, shows the mesh and plays from the start; the
 * clip then calls Trigger_3s_Code and, at its end, ResetGuoChangFeiJi, which hides the mesh again.
 */
#include "flow/Feiji_guochang.h"

#include "flow/GameManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/render/MeshRenderer.h"

namespace Corvane::Velomir {

using namespace Platform;

// The clip's events call by name, so these strings have to match those in AddEvents.
Feiji_guochang::Feiji_guochang() {
    onMessage("Feiji_guochang_EnableAnimation", &Feiji_guochang::Feiji_guochang_EnableAnimation);
    onMessage("Trigger_3s_Code", &Feiji_guochang::Trigger_3s_Code);
    onMessage("ResetGuoChangFeiJi", &Feiji_guochang::ResetGuoChangFeiJi);
    onMessage("CancelEvents", &Feiji_guochang::CancelEvents);
}

void Feiji_guochang::awake() {
    animation = object().getComponent<Animation>();
    if (auto* renderer = object().getComponentInChildren<MeshRenderer>(true)) {
        meshRendererGo = &renderer->object();
        renderer->object().setActive(false);
    }
    AddEvents();
}

void Feiji_guochang::AddEvents() {
    if (!animation || !animation->clip())
        return;
    AnimationClip& clip = *animation->clip();
    // awake and each reset both come here; two events mean they are already in place, and adding
    // them again would make each fire twice.
    if (clip.eventCount() == 2)
        return;
    // Fires at four seconds, whatever its name says.
    clip.addEvent(4.0f, "Trigger_3s_Code", true);
    clip.addEvent(clip.length(), "ResetGuoChangFeiJi", true);
}

void Feiji_guochang::Feiji_guochang_EnableAnimation(std::function<void()> callback) {
    // Replaces a callback that is still waiting; the earlier one is then not called.
    TriggerFunc = std::move(callback);
    if (meshRendererGo)
        meshRendererGo->setActive(true);
    if (!animation)
        return;
    if (AnimationState* state = animation->currentClipState())
        state->time = 0.0f;
    animation->play();
}

void Feiji_guochang::Trigger_3s_Code() {
    // Taken before the call: the callback may start the next fly-past.
    auto callback = std::move(TriggerFunc);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    TriggerFunc = nullptr;
    if (GameManager::instance)
        GameManager::instance->Trigger_3s_CallBack(callback);
    else if (callback)
        callback();
}

void Feiji_guochang::ResetGuoChangFeiJi() {
    if (animation) {
        animation->stop();
        if (AnimationState* state = animation->currentClipState())
            state->time = 0.0f;
    }
    if (meshRendererGo)
        meshRendererGo->setActive(false);
    // Puts the events back if CancelEvents has cleared them.
    AddEvents();
}

// Without its events a running flight neither calls back nor hides itself; ResetGuoChangFeiJi has
// to be called to restore them.
void Feiji_guochang::CancelEvents() {
    if (animation && animation->clip())
        animation->clip()->clearEvents();
}

} // namespace Corvane::Velomir
