#pragma once
// Tweens of audio: a source's volume (the song's fade-out at a level's end, music fades).
#include "platform/anim/TweenSystem.h"
#include "platform/audio/AudioSource.h"

namespace Corvane::Velomir::Platform {

// Tweens the source's volume from its current value to `to` over `duration` seconds of game time
// (setUpdate(true) on the result for real time). Dropped when the source is destroyed.
Tween tweenVolume(AudioSource& source, float to, float duration);

} // namespace Corvane::Velomir::Platform
