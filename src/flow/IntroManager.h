#pragma once
// Plays the intro's cut scenes one after another: each scene stays on screen for its duration, then
// the next one loads; after the last one the home screen loads. Each wait is a delayed call by name,
// so a skip can bring the pending step forward. Sits on the game manager's object and survives
// loads.
#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace Corvane::Velomir {

class LoadingController;

class IntroManager : public Platform::Component {
public:
    using IntroDelegate = std::function<void()>;

    IntroManager();

    // Play the intro even when it has been played; set with the template.
    bool forceIntroOn = false;
    // Seconds each intro scene stays on screen; set with the template. The live sequence shows
    // "piantou0" for animationOneDuration, "piantou1" for animationTwoDuration, "piantou2" for
    // animationThreeDuration, "piantou_wenzi" for captionOneDuration and "piantou3" for
    // animationFourDuration.
    int captionOneDuration = 0;
    int animationOneDuration = 0;
    int captionTwoDuration = 0;
    int animationTwoDuration = 0;
    int captionThreeDuration = 0;
    int animationThreeDuration = 0;
    int captionFourDuration = 0;
    int animationFourDuration = 0;
    IntroDelegate introDelegate;
    // The pending delayed step that a skip runs at once; empty when there is none to skip.
    std::string m_currentInvokeMethod;

    // The live sequence, from "piantou0" on screen.
    void StartIntroCaption();
    // The same five scenes with the caption durations first; it records no step, so it cannot be
    // skipped.
    void StartIntroCaptionOne();
    // Runs the pending step in the next frame; nothing when no step is pending.
    void SkipCurrentIntro();

private:
    void Schedule(const char* method, int seconds);
    LoadingController* Loader() const;
    void LoadAnimation(int step, IntroDelegate callback);

    void OnSceneOneIntroEnded();
    void OnSceneTwoLoadEnded();
    void OnSceneTwoIntroEnded();
    void OnSceneThreeLoadEnded();
    void OnSceneThreeIntroEnded();
    void OnSceneFourLoadEnded();
    void OnSceneFourIntroEnded();
    void OnSceneFiveLoadEnded();
    void TransitionToHomeScene();

    void TransitionToIntroAnimationOne();
    void TransitionToIntroAnimationTwo();
    void TransitionToIntroAnimationThree();
    void TransitionToIntroAnimationFour();
};

} // namespace Corvane::Velomir
