#include "flow/LoadingController.h"

#include "flow/GameManager.h"
#include "flow/IntroManager.h"
#include "flow/ProgressStore.h"
#include "flow/SoundManager.h"
#include "platform/anim/CameraFader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "services/AdManager.h"

namespace Corvane::Velomir {

using namespace Platform;

LoadingController* LoadingController::instance = nullptr;

void LoadingController::awake() {
    if (!instance) {
        instance = this;
        return;
    }
    if (instance != this)
        engine().destroy(object());
}

void LoadingController::start() {
    if (!playStartScreens)
        return;
    IntroManager* intro = object().getComponent<IntroManager>();
    bool forceIntro = intro && intro->forceIntroOn;
    if (ProgressStore(engine().preferences()).HasPlayedIntro() && !forceIntro) {
        startTask(LoadHomeScene(false, nullptr));
        return;
    }
    LoadIntroCaptionScene(1, nullptr);
    if (GameManager::instance)
        GameManager::instance->firstEnter = true;
}

void LoadingController::onDestroy() {
    if (instance == this)
        instance = nullptr;
}

void LoadingController::ShowLoading(bool show) {
    if (simpleLoadingObject)
        simpleLoadingObject->setActive(show);
}

Task LoadingController::LoadScene(std::string sceneName, bool askForInterstitial,
                                  std::function<void()> beforeHiding, std::function<void()> afterHiding) {
    ShowLoading(true);
    co_await Wait::nextFrame();
    // The advert service of this game serves no interstitials, so the answer is no and the load goes
    // on; one that did show would hold the load until it closes.
    if (askForInterstitial)
        m_isShowInterstitialAd = AdManager::Instance().ShowInterstitialAd(
            [this] { OnInterstitialAdOpending(); }, [this] { OnInterstitialAdClosed(); });
    while (m_isShowInterstitialAd)
        co_await Wait::nextFrame();
    std::shared_ptr<SceneLoad> load = engine().loadSceneAsync(sceneName);
    if (!load) {
        ShowLoading(false);
        co_return;
    }
    while (!load->isDone)
        co_await Wait::nextFrame();
    // Another load took the player elsewhere while this one was under way: what was to follow this
    // scene does not belong on that one.
    if (load->replaced) {
        ShowLoading(false);
        co_return;
    }
    if (beforeHiding)
        beforeHiding();
    ShowLoading(false);
    if (afterHiding)
        afterHiding();
}

Task LoadingController::WaitForLoad(std::shared_ptr<SceneLoad> load, std::function<void()> then) {
    while (!load->isDone)
        co_await Wait::nextFrame();
    ShowLoading(false);
    if (then && !load->replaced)
        then();
}

void LoadingController::LoadIntroScene(const char* sceneName, std::function<void()> then) {
    // The screen being left goes dark at once; the indicator shows over it until the scene is up.
    if (Camera* camera = Camera::main(engine()))
        camera->object().setActive(false);
    ShowLoading(true);
    std::shared_ptr<SceneLoad> load = engine().loadSceneAsync(sceneName);
    if (!load) {
        ShowLoading(false);
        return;
    }
    startTask(WaitForLoad(std::move(load), std::move(then)));
}

void LoadingController::LoadIntroCaptionScene(int step, IntroDelegate callback) {
    LoadIntroScene("piantou0", [step, callback] {
        if (step == 1) {
            GameManager::SetCurrentState(GameManager::GameState::InIntro);
            if (GameManager::instance)
                if (IntroManager* intro = GameManager::instance->m_introManager)
                    intro->StartIntroCaption();
        }
        if (callback)
            callback();
    });
}

void LoadingController::LoadIntroAnimationScene(int step, IntroDelegate callback) {
    static constexpr const char* kScenes[] = {"piantou1", "piantou2", "piantou_wenzi", "piantou3"};
    if (step < 1 || step > 4) {
        Log::error("Critical Error");
        return;
    }
    // Written as the last scene starts loading: a player who quits during it has seen the intro.
    if (step == 4)
        ProgressStore(engine().preferences()).MarkIntroPlayed();
    LoadIntroScene(kScenes[step - 1], std::move(callback));
}

Task LoadingController::LoadHomeScene(bool isReturningFromLevel, std::function<void()> callback) {
    // The caller's callback runs before the indicator goes; then the view and the music come back.
    co_await LoadScene("Home", isReturningFromLevel, std::move(callback), [this] {
        if (Camera* camera = Camera::main(engine()))
            if (auto* fader = camera->object().getComponent<CameraFader>())
                fader->fadeIn(fader->defaultDuration, true);
        SoundManager::PlayMusic("adventures_in_magical");
    });
}

void LoadingController::LoadShopScene(std::function<void()> callback) {
    std::string scene = (!isShopDay && callback) ? "Shop_rian" : "Shop";
    isShopDay = !isShopDay;
    startTask(LoadScene(scene, true, nullptr, [callback] {
        GameManager::SetCurrentState(GameManager::GameState::InShop);
        SoundManager::PlayMusic2("kashmir");
        if (callback)
            callback();
    }));
}

void LoadingController::LoadLevelScene(const std::string& sceneName, const std::string& animationName,
                                       int flightIndex, int musicIndex, int sceneIndex) {
    startTask(LoadScene(sceneName, false, nullptr, [=] {
        GameManager::instance->SetupGameplayAfterLevelLoaded(sceneName, animationName, flightIndex,
                                                             musicIndex, sceneIndex);
    }));
}

} // namespace Corvane::Velomir
