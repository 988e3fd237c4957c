#include "services/AdManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

AdManager* AdManager::instance = nullptr;

AdManager& AdManager::Instance() {
    if (instance)
        return *instance;
    static AdManager standIn;
    return standIn;
}

void AdManager::awake() {
    if (instance && instance != this) {
        engine().destroy(object());
        return;
    }
    instance = this;
}

void AdManager::onDestroy() {
    if (instance == this)
        instance = nullptr;
    m_adPlugin = nullptr;
    m_unanswered.clear();
}

bool AdManager::RewardedLoaded() const {
    return m_adPlugin && m_adPlugin->CheckRewardedLoaded();
}

void AdManager::ShowBannerAd() {
    if (m_adPlugin)
        m_adPlugin->ShowBannerAd();
}

bool AdManager::ShowInterstitialAd(Callback onOpening, Callback onClosed) {
    return m_adPlugin && m_adPlugin->ShowInterstitialAd(std::move(onOpening), std::move(onClosed));
}

void AdManager::ShowRewardedAd(Callback onOpening, Callback onClosed, Callback onFailedToShow,
                               Callback onComplete) {
    if (m_adPlugin && m_adPlugin->CheckRewardedLoaded()) {
        m_adPlugin->ShowRewardedAd(std::move(onOpening), std::move(onClosed), std::move(onFailedToShow),
                                   std::move(onComplete));
        return;
    }
    // The plugin would drop the request without a word; the caller hears that it failed, in the
    // next frame as it would from the SDK.
    Platform::Log::info("A rewarded video was asked for while none is ready; the request fails");
    if (!onFailedToShow)
        return;
    if (!awoken()) {
        // The stand-in has no frames to wait for.
        onFailedToShow();
        return;
    }
    m_unanswered.push_back({std::move(onFailedToShow), engine().time().frameCount});
}

void AdManager::AnnounceReward(std::optional<int> crystals) {
    if (m_adPlugin)
        m_adPlugin->AnnounceReward(crystals);
}

void AdManager::Clear(AdType adType, bool resetRetry) {
    if (m_adPlugin)
        m_adPlugin->Clear(adType, resetRetry);
}

void AdManager::InitAddPlugin(IAdPlugin* plugin) {
    m_adPlugin = plugin;
}

void AdManager::update() {
    if (m_unanswered.empty())
        return;
    std::int64_t frame = engine().time().frameCount;
    // Answers run outside the list: a callback may ask again, and that request waits a frame too.
    m_answering.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_unanswered.size(); ++i) {
        if (m_unanswered[i].askedInFrame < frame)
            m_answering.push_back(std::move(m_unanswered[i]));
        else
            m_unanswered[kept++] = std::move(m_unanswered[i]);
    }
    m_unanswered.resize(kept);
    for (Unanswered& request : m_answering)
        request.onFailedToShow();
    m_answering.clear();
}

} // namespace Corvane::Velomir
