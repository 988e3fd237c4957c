#pragma once
// One advertising back end behind the ad facade. Callbacks take no arguments; any may be empty.
#include <functional>
#include <optional>

#include "services/AdType.h"

namespace Corvane::Velomir {

class IAdPlugin {
public:
    using Callback = std::function<void()>;

    virtual ~IAdPlugin() = default;
    // True when a rewarded video can be shown at once.
    virtual bool CheckRewardedLoaded() = 0;
    virtual void ShowBannerAd() = 0;
    // True if an interstitial is being shown.
    virtual bool ShowInterstitialAd(Callback onOpening, Callback onClosed) = 0;
    virtual void ShowRewardedAd(Callback onOpening, Callback onClosed, Callback onFailedToShow,
                                Callback onComplete) = 0;
    virtual void Clear(AdType adType, bool resetRetry) = 0;
    // What the next rewarded video pays, for the video's own card to show (no amount: a reward
    // that is not crystals). A back end whose videos show no card of ours ignores it.
    virtual void AnnounceReward(std::optional<int> crystals) { (void)crystals; }
};

} // namespace Corvane::Velomir
