#pragma once
// Keeps a song and an animation on one scene object in step, and fades the song out at a fixed
// time. The animation follows the song's clock: every other frame or so the gap between them is
// measured and, when it grows beyond synchrTolerate, the animation jumps to the song's position.
// A song shorter than its animation is restarted and its earlier passes counted in.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {
class Animation;
class AudioSource;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir {

class FlyerController : public Platform::Component {
public:
    FlyerController();

    bool autoSynchronousTime = true;
    float finishedTime = 145.0f;
    float finishedSpeed = 0.5f;
    float synchrTolerate = 0.1f;

    // Called once each time a fade-out ends; every controller adds its own GameFinished when it
    // starts. Shared by all controllers, so one fade-out stops them all.
    static std::vector<std::function<void()>> OnGameFinishedActionEvent;

    Platform::Ref<Platform::AudioSource> audioSource;
    Platform::Ref<Platform::Animation> animation;
    std::string animationClipStr;
    float audioSourcePlayedTimeOffset = 0.0f;
    bool finished = false;

    void StartMusic();
    void GameFinished();
    // Delayed calls by name.
    void synchronousTime();
    void DoFinish();

protected:
    void awake() override;
    void start() override;

private:
    Platform::Task SynchronousTime();
    Platform::Task Finish();
    void Synchronise();
};

} // namespace Corvane::Velomir
