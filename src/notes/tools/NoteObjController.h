#pragma once
// A note of the chart preview. It shows itself from its creation time until 11 seconds after it on
// the flight path's animation (checked every 200 frames, which is plenty for a preview), and when
// something tagged "Player" flies into it, it bursts, plays its clip and goes.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

namespace Corvane::Velomir::Platform {
class Animation;
class AnimationState;
class AudioSource;
class MeshRenderer;
class ParticleSystem;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Notes {

// On the parent of the preview notes: the animation their times are on.
class NoteObjControllerHolder : public Platform::Component {
public:
    Platform::Ref<Platform::Animation> animation;
};

class NoteObjController : public Platform::Component, public Platform::TriggerHandler {
public:
    Platform::Ref<Platform::ParticleSystem> ps;
    float radius = 15.0f;
    glm::vec2 localPosition{0.0f};
    std::string noteString;
    float time = 0.0f;
    float startTime = 0.0f;
    bool isHitted = false;
    Platform::Ref<Platform::AudioSource> audioSource;
    Platform::AnimationState* animationState = nullptr;
    Platform::Ref<Platform::MeshRenderer> meshRenderer;

    float createTime() const { return startTime + time; }
    // Hit: once only, hide, burst, sound, and go when the burst is over.
    void SthHitMe();
    void DestroyThis();
    void onTriggerEnter(Platform::Collider& other) override;

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    Platform::Ref<Platform::Animation> m_animation;
};

} // namespace Corvane::Velomir::Notes
