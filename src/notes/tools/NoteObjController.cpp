/*
 * Shows or hides a note's mesh by the clock of its parent's animation and, on the first hit, plays
 * a burst and a sound before destroying the object. awake finds the parts, start takes the
 * animation state from the parent's holder, and update compares that state's time with
 * createTime(). A trigger contact and the SthHitMe message both end in SthHitMe, after which
 * isHitted keeps update from showing the mesh again.
 */
#include "notes/tools/NoteObjController.h"

#include <algorithm>

#include "platform/anim/Animation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Corvane::Velomir::Notes {

void NoteObjController::awake() {
    onMessage("DestroyThis", &NoteObjController::DestroyThis);
    onMessage("SthHitMe", &NoteObjController::SthHitMe);
    if (!meshRenderer)
        meshRenderer = object().getComponentInChildren<Platform::MeshRenderer>(true);
    if (!ps)
        ps = object().getComponentInChildren<Platform::ParticleSystem>(true);
}

void NoteObjController::start() {
    if (Platform::SceneObject* parent = object().parent())
        if (auto* holder = parent->getComponent<NoteObjControllerHolder>())
            if (Platform::Animation* animation = holder->animation.get()) {
                m_animation = animation;
                animationState = animation->currentClipState();
            }
}

void NoteObjController::update() {
    if (isHitted || engine().time().frameCount % 200 != 0)
        return;
    // The state belongs to the animation: read it only while that lives.
    if (!m_animation || !animationState)
        return;
    Platform::MeshRenderer* mesh = meshRenderer.get();
    if (!mesh)
        return;
    // With createTime() at 30 the mesh is on for times above 20, up to and including 41. This is
    // decided afresh at each check, so rewinding the animation can bring a note back.
    const float now = animationState->time;
    if (now > createTime() + 11.0f)
        mesh->setEnabled(false);
    else
        mesh->setEnabled(now + 10.0f > createTime());
}

void NoteObjController::onTriggerEnter(Platform::Collider& other) {
    if (other.tag() != "Player")
        return;
    Platform::Log::info("哟呵呵？");
    SthHitMe();
}

void NoteObjController::SthHitMe() {
    if (isHitted)
        return;
    isHitted = true;
    if (Platform::MeshRenderer* mesh = meshRenderer.get())
        mesh->setEnabled(false);
    // Destruction waits for the longest-lived particle: a lifetime range of 0.5 to 2 gives a delay
    // of 2. Without a particle system the delay stays 0.
    float lifetime = 0.0f;
    if (Platform::ParticleSystem* burst = ps.get()) {
        burst->play();
        lifetime = std::max(burst->startLifetime.min, burst->startLifetime.max);
    }
    if (Platform::AudioSource* source =
            audioSource ? audioSource.get() : object().getComponent<Platform::AudioSource>())
        source->play();
    invoke("DestroyThis", lifetime);
}

void NoteObjController::DestroyThis() {
    engine().destroy(object());
}

} // namespace Corvane::Velomir::Notes
