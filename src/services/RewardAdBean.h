#pragma once
// One preloaded rewarded video of the ad plugin.
#include <cstdint>
#include <memory>

#include "platform/services/RewardVideoService.h"

namespace Corvane::Velomir {

struct RewardAdBean {
    // The SDK's handle of a loaded video, or nothing.
    std::shared_ptr<Platform::RewardVideoAd> rewardAd;
    // Downloaded: it can be shown.
    bool videoCached = false;
    // Shown and closed.
    bool alreadyPlayed = false;
    // A load request is outstanding.
    bool isLoading = false;
    // Which load request the entry waits for; reports of an earlier one are stale.
    std::uint64_t loadSerial = 0;

    void Reset() {
        rewardAd.reset();
        videoCached = false;
        alreadyPlayed = false;
        isLoading = false;
    }
};

} // namespace Corvane::Velomir
