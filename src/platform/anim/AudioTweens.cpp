/*
 * Tweens an audio source's volume through tweenFloat; the source's lifeline goes along because the
 * getter and setter hold only a raw pointer.
 */
#include "platform/anim/AudioTweens.h"

#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

Tween tweenVolume(AudioSource& source, float to, float duration) {
    AudioSource* s = &source;
    return TweenSystem::of(source.engine())
        .tweenFloat(
            source.lifeline(), [s] { return s->volume(); }, [s](float v) { s->setVolume(v); }, to, duration);
}

} // namespace Corvane::Velomir::Platform
