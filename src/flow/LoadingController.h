#pragma once
// Moves the player between screens: at start-up the intro (first run) or the home screen, then the
// intro's scenes, the home screen, the shop and the level scenes, each loaded asynchronously behind
// a loading indicator. Sits on the game manager's object and survives loads.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

class LoadingController : public Platform::Component {
public:
    static LoadingController* instance;

    Platform::Ref<Platform::SceneObject> simpleLoadingObject;
    bool isShopDay = true;
    bool m_isShowInterstitialAd = false;
    // Take the player through the start-up screens when the game manager starts. The boot scene's
    // creator sets it; a game manager built straight from its template (a tester's jump into a
    // level) leaves the screens to whoever built it.
    bool playStartScreens = false;

    using IntroDelegate = std::function<void()>;
    // "piantou0"; step 1 (the start of the intro) also starts the intro manager's sequence.
    void LoadIntroCaptionScene(int step, IntroDelegate callback);
    // Steps 1 to 4: "piantou1", "piantou2", "piantou_wenzi", "piantou3".
    void LoadIntroAnimationScene(int step, IntroDelegate callback);

    // A timed task for the caller to start on itself; `callback` runs once "Home" has loaded.
    Platform::Task LoadHomeScene(bool isReturningFromLevel, std::function<void()> callback);
    void LoadShopScene(std::function<void()> callback);
    // When the scene has loaded, calls GameManager::SetupGameplayAfterLevelLoaded with the same values.
    void LoadLevelScene(const std::string& sceneName, const std::string& animationName, int flightIndex,
                        int musicIndex, int sceneIndex);
    void OnInterstitialAdOpending() {}
    void OnInterstitialAdClosed() { m_isShowInterstitialAd = false; }

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    // Shows the indicator, asks for an interstitial advert when told and waits while one is up,
    // loads the scene, then calls `beforeHiding`, hides the indicator and calls `afterHiding`.
    Platform::Task LoadScene(std::string sceneName, bool askForInterstitial,
                             std::function<void()> beforeHiding, std::function<void()> afterHiding);
    void ShowLoading(bool show);
    // Shows the indicator over a screen without a camera, loads the scene, hides the indicator and
    // calls `then`.
    void LoadIntroScene(const char* sceneName, std::function<void()> then);
    Platform::Task WaitForLoad(std::shared_ptr<Platform::SceneLoad> load, std::function<void()> then);
};

} // namespace Corvane::Velomir
