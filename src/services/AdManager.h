#pragma once
// The facade through which the game shows rewarded videos: it forwards to the one ad plugin and
// does nothing (answers false) while none is registered. It lives on the game's persistent objects
// and survives scene loads; a second one destroys its own object. Callers use
// AdManager::Instance() without checking.
//
//   if (!AdManager::Instance().noAdMode && AdManager::Instance().RewardedLoaded())
//       AdManager::Instance().ShowRewardedAd(onOpening, onClosed, onFailedToShow, onComplete);
//
// A request made while no video is ready is answered: its onFailedToShow runs in the next frame
// (a caller that waits on the video, the one owed for a revive, would otherwise wait forever).
// Everything runs on the main thread, callbacks included.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "services/AdType.h"
#include "services/IAdPlugin.h"

namespace Corvane::Velomir {

class AdManager : public Platform::Component {
public:
    using Callback = IAdPlugin::Callback;

    // The facade of the run, or nothing before the persistent objects are built.
    static AdManager* instance;
    // The facade of the run (a plugin-less stand-in before there is one).
    static AdManager& Instance();

    // Ad-free mode, a setting of the run (--no-ads): callers skip videos while it is set.
    bool noAdMode = false;
    IAdPlugin* m_adPlugin = nullptr;

    // A rewarded video can be shown at once.
    bool RewardedLoaded() const;
    void ShowBannerAd();
    bool ShowInterstitialAd(Callback onOpening, Callback onClosed);
    void ShowRewardedAd(Callback onOpening, Callback onClosed, Callback onFailedToShow, Callback onComplete);
    // What the next rewarded video pays, said just before it is shown (nothing: not crystals).
    void AnnounceReward(std::optional<int> crystals);
    void Clear(AdType adType, bool resetRetry);
    void InitAddPlugin(IAdPlugin* plugin);

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    struct Unanswered {
        Callback onFailedToShow;
        std::int64_t askedInFrame;
    };
    std::vector<Unanswered> m_unanswered;
    std::vector<Unanswered> m_answering;
};

} // namespace Corvane::Velomir
