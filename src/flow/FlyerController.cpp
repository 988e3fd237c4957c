/*
 * Runs two tasks, both begun by delayed calls from start: one keeps correcting the animation to
 * the song's clock, the other fades the song out and then tells all registered controllers. They
 * share the finished flag, which the fade sets and which ends the correcting loop.
 */
#include "flow/FlyerController.h"

#include <cmath>

#include "platform/anim/Animation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

using namespace Platform;

std::vector<std::function<void()>> FlyerController::OnGameFinishedActionEvent;

// invoke in start finds the delayed calls by these names, so the strings have to match.
FlyerController::FlyerController() {
    onMessage("synchronousTime", &FlyerController::synchronousTime);
    onMessage("DoFinish", &FlyerController::DoFinish);
    onMessage("StartMusic", &FlyerController::StartMusic);
    onMessage("GameFinished", &FlyerController::GameFinished);
}

void FlyerController::awake() {
    audioSource = object().getComponent<AudioSource>();
    animation = object().getComponent<Animation>();
    if (animation && animation->clip())
        animationClipStr = animation->clip()->name();
}

void FlyerController::start() {
    // The list outlives scenes; a controller that is gone by the time a fade ends is skipped.
    OnGameFinishedActionEvent.push_back([self = Ref<FlyerController>(this)] {
        if (self)
            self->GameFinished();
    });
    invoke("synchronousTime", 0.5);
    // finishedTime is read here once, so changing it later does not move the fade.
    invoke("DoFinish", finishedTime);
}

void FlyerController::StartMusic() {
    if (audioSource)
        audioSource->play();
}

void FlyerController::GameFinished() {
    if (audioSource)
        audioSource->stop();
    if (animation)
        animation->stop();
}

void FlyerController::synchronousTime() {
    startTask(SynchronousTime());
}

void FlyerController::DoFinish() {
    startTask(Finish());
}

Task FlyerController::SynchronousTime() {
    // After measuring on frame 39 the loop measures on 40 at once, then on 42. Once the condition
    // fails the task ends; setting autoSynchronousTime again does not revive it.
    while (autoSynchronousTime && !finished) {
        // Measuring costs little, but a jump is visible: only every other frame, and on the frames
        // that are multiples of 20 at once.
        if (engine().time().frameCount % 20 != 0)
            co_await Wait::nextFrame();
        Synchronise();
        // Also keeps a frame that is a multiple of 20 from being measured endlessly without giving
        // up control.
        co_await Wait::nextFrame();
    }
}

void FlyerController::Synchronise() {
    if (!audioSource || !animation)
        return;
    AnimationState* state = animation->findState(animationClipStr);
    // Falls back to the current clip when no state has the remembered name.
    if (!state)
        state = animation->currentClipState();
    if (!state)
        return;
    // Until the animation passes 10 seconds, a silent song is left alone. Later it counts as
    // having run out: a 60 second song restarts with an offset of 60, so its position 2 means 62
    // on the animation.
    if (!audioSource->isPlaying() && state->time > 10.0f && audioSource->clip()) {
        audioSource->play();
        audioSourcePlayedTimeOffset += static_cast<float>(audioSource->clip()->length());
    }
    const float songTime = audioSourcePlayedTimeOffset + static_cast<float>(audioSource->time());
    // With a tolerance of 0.1, an animation at 60.25 against a song at 60 jumps back to 60, while
    // one at 60.05 is left alone.
    if (std::abs(songTime - state->time) > synchrTolerate) {
        Log::info("同步声音动画");
        state->time = songTime;
    }
}

Task FlyerController::Finish() {
    while (!finished && audioSource) {
        // finishedSpeed is volume per second: from 1 at 0.5 the fade takes about 2 seconds.
        audioSource->setVolume(audioSource->volume() - finishedSpeed * engine().time().deltaTime);
        if (audioSource->volume() <= 0.0f) {
            // Set before the callbacks stop the song, because Synchronise would otherwise take the
            // silence for a song that ran out and play it again.
            finished = true;
            if (!OnGameFinishedActionEvent.empty()) {
                Log::info("GameFinished");
                // Copied: a callback may start or destroy controllers.
                auto callbacks = OnGameFinishedActionEvent;
                for (auto& callback : callbacks)
                    if (callback)
                        callback();
            }
            // Leaves without reading a member again, since a callback may have destroyed this
            // controller.
            co_return;
        }
        co_await Wait::nextFrame();
    }
}

} // namespace Corvane::Velomir
