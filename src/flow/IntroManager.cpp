/*
 * Runs the intro as a chain of named, delayed steps: a step loads a scene, and the callback given
 * to the loader schedules the step after it, until the home scene is loaded. There are two
 * entries, StartIntroCaption and StartIntroCaptionOne, which share the last step. The first chain
 * keeps the name of its waiting step in m_currentInvokeMethod, and SkipCurrentIntro uses that name
 * to bring the step forward.
 */
#include "flow/IntroManager.h"

#include "flow/LoadingController.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir {

using namespace Platform;

// Steps are invoked and cancelled by name, so a string used with Schedule or invoke below has to
// match one registered here.
IntroManager::IntroManager() {
    onMessage("OnSceneOneIntroEnded", &IntroManager::OnSceneOneIntroEnded);
    onMessage("OnSceneTwoIntroEnded", &IntroManager::OnSceneTwoIntroEnded);
    onMessage("OnSceneThreeIntroEnded", &IntroManager::OnSceneThreeIntroEnded);
    onMessage("OnSceneFourIntroEnded", &IntroManager::OnSceneFourIntroEnded);
    onMessage("TransitionToHomeScene", &IntroManager::TransitionToHomeScene);
    onMessage("TransitionToIntroAnimationOne", &IntroManager::TransitionToIntroAnimationOne);
    onMessage("TransitionToIntroAnimationTwo", &IntroManager::TransitionToIntroAnimationTwo);
    onMessage("TransitionToIntroAnimationThree", &IntroManager::TransitionToIntroAnimationThree);
    onMessage("TransitionToIntroAnimationFour", &IntroManager::TransitionToIntroAnimationFour);
    onMessage("StartIntroCaption", &IntroManager::StartIntroCaption);
    onMessage("StartIntroCaptionOne", &IntroManager::StartIntroCaptionOne);
}

// A loader on the same object wins over the shared instance; the result can still be null, so
// callers test it.
LoadingController* IntroManager::Loader() const {
    if (auto* own = object().getComponent<LoadingController>())
        return own;
    return LoadingController::instance;
}

// Records the name along with the delay, which is what makes this wait skippable.
void IntroManager::Schedule(const char* method, int seconds) {
    m_currentInvokeMethod = method;
    invoke(method, seconds);
}

void IntroManager::LoadAnimation(int step, IntroDelegate callback) {
    // The step has run: until the next scene is up there is nothing to skip, and a second skip must
    // not load the scene twice.
    m_currentInvokeMethod.clear();
    // Copied before the move below, which may leave callback empty.
    introDelegate = callback;
    if (LoadingController* loader = Loader())
        loader->LoadIntroAnimationScene(step, std::move(callback));
    else
        Log::error("No loading controller: the intro cannot go on");
}

// From here the chain alternates waiting and loading: after animationOneDuration scene 1 loads,
// its callback waits animationTwoDuration, then scene 2 loads, and so on up to scene 4 and home.
void IntroManager::StartIntroCaption() {
    Schedule("OnSceneOneIntroEnded", animationOneDuration);
}

void IntroManager::OnSceneOneIntroEnded() {
    LoadAnimation(1, [this] { OnSceneTwoLoadEnded(); });
}

void IntroManager::OnSceneTwoLoadEnded() {
    Schedule("OnSceneTwoIntroEnded", animationTwoDuration);
}

void IntroManager::OnSceneTwoIntroEnded() {
    LoadAnimation(2, [this] { OnSceneThreeLoadEnded(); });
}

void IntroManager::OnSceneThreeLoadEnded() {
    Schedule("OnSceneThreeIntroEnded", animationThreeDuration);
}

void IntroManager::OnSceneThreeIntroEnded() {
    LoadAnimation(3, [this] { OnSceneFourLoadEnded(); });
}

void IntroManager::OnSceneFourLoadEnded() {
    Schedule("OnSceneFourIntroEnded", captionOneDuration);
}

void IntroManager::OnSceneFourIntroEnded() {
    LoadAnimation(4, [this] { OnSceneFiveLoadEnded(); });
}

void IntroManager::OnSceneFiveLoadEnded() {
    Schedule("TransitionToHomeScene", animationFourDuration);
}

// Both chains end here; clearing the name makes a further skip do nothing while the home scene
// loads.
void IntroManager::TransitionToHomeScene() {
    m_currentInvokeMethod.clear();
    introDelegate = nullptr;
    if (LoadingController* loader = Loader())
        startTask(loader->LoadHomeScene(false, nullptr));
    else
        Log::error("No loading controller: the home screen cannot be loaded");
}

// ---- the second entry: caption durations first, nothing recorded for a skip

void IntroManager::StartIntroCaptionOne() {
    invoke("TransitionToIntroAnimationOne", captionOneDuration);
}

// Each load in this chain passes a callback that starts the next wait, so a scene's time counts
// from the callback and not from the request to load.
void IntroManager::TransitionToIntroAnimationOne() {
    if (LoadingController* loader = Loader())
        loader->LoadIntroAnimationScene(
            1, [this] { invoke("TransitionToIntroAnimationTwo", animationOneDuration); });
}

void IntroManager::TransitionToIntroAnimationTwo() {
    if (LoadingController* loader = Loader())
        loader->LoadIntroAnimationScene(
            2, [this] { invoke("TransitionToIntroAnimationThree", animationTwoDuration); });
}

void IntroManager::TransitionToIntroAnimationThree() {
    if (LoadingController* loader = Loader())
        loader->LoadIntroAnimationScene(
            3, [this] { invoke("TransitionToIntroAnimationFour", animationThreeDuration); });
}

void IntroManager::TransitionToIntroAnimationFour() {
    if (LoadingController* loader = Loader())
        loader->LoadIntroAnimationScene(4,
                                        [this] { invoke("TransitionToHomeScene", animationFourDuration); });
}

// Does nothing when no step is waiting, as during a scene load.
void IntroManager::SkipCurrentIntro() {
    if (m_currentInvokeMethod.empty())
        return;
    // A copy, because the step clears the member when it runs.
    std::string method = m_currentInvokeMethod;
    // The pending call has to go first, or the step would run now and again when its original
    // delay ends, loading its scene twice.
    cancelInvoke(method);
    invoke(method, 0.0);
}

} // namespace Corvane::Velomir
