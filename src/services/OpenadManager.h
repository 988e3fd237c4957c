#pragma once
// The ad plugin over the rewarded-video SDK (the platform's RewardVideoService). It keeps two
// videos preloaded so that one is usually ready, shows the first cached one on request, and turns
// the SDK's reports into the caller's callbacks. Only rewarded videos are served: banners do
// nothing and interstitials are never available.
//
// The SDK raises its reports on its own thread; they wait in the loader's queue and run here, in
// the per-frame tick, in the order they were raised. Everything of this class therefore runs on
// the main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/services/RewardVideoService.h"
#include "services/IAdPlugin.h"
#include "services/RewardAdBean.h"

namespace Corvane::Velomir {

class OpenadManager : public Platform::Component, public IAdPlugin {
public:
    static constexpr int s_maxRewardAdsCount = 2;

    // The slot id of the deployment (a nine-digit number).
    std::string codeId = "945000001";

    std::shared_ptr<Platform::AdNative> m_adNative;
    Platform::AdSlot m_adSlot;
    std::vector<RewardAdBean> m_rewardAds;
    Callback m_onOpening, m_onClosed, m_onFailedToShow, m_onComplete;

    bool CheckRewardedLoaded() override;
    void ShowBannerAd() override {}
    bool ShowInterstitialAd(Callback onOpening, Callback onClosed) override;
    void AnnounceReward(std::optional<int> crystals) override;
    void ShowRewardedAd(Callback onOpening, Callback onClosed, Callback onFailedToShow,
                        Callback onComplete) override;
    void Clear(AdType adType, bool resetRetry) override;

    // The SDK's reports of entry `index` (run from the report queue).
    void OnLoadError(int index, std::uint64_t loadSerial, int code, const std::string& message);
    void OnVideoLoaded(int index, std::uint64_t loadSerial, std::shared_ptr<Platform::RewardVideoAd> ad);
    void OnVideoCached(int index, std::uint64_t loadSerial);
    void OnAdShow();
    void OnAdClose(int index, const Platform::RewardVideoAd* ad);
    void OnVideoError(int index, const Platform::RewardVideoAd* ad);
    void OnRewardVerify(bool verified, int amount, const std::string& name);

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void LoadAd(int index);
    // The entry still holds this very video (it was not reset and reloaded in the meantime).
    bool Holds(int index, const Platform::RewardVideoAd* ad) const;
    static void Call(const Callback& callback);

    std::uint64_t m_lastLoadSerial = 0;
};

} // namespace Corvane::Velomir
