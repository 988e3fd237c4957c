#pragma once
// Moves the player between screens: loads the home screen, the shop and the level scenes
// asynchronously behind a loading indicator. Sits on the game manager's object and survives loads.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

class LoadingController : public Platform::Component {
public:
    static LoadingController* instance;

    Platform::Ref<Platform::SceneObject> simpleLoadingObject;
    bool isShopDay = true;
    bool m_isShowInterstitialAd = false;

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
    void onDestroy() override;

private:
    // Shows the indicator, waits for any advert, loads the scene, then calls `beforeHiding`, hides
    // the indicator and calls `afterHiding`.
    Platform::Task LoadScene(std::string sceneName, std::function<void()> beforeHiding,
                             std::function<void()> afterHiding);
    void ShowLoading(bool show);
};

} // namespace Corvane::Velomir
