#pragma once
// The rewarded-video SDK of this build. It behaves like the advertising SDK it stands for: a loader
// (`AdNative`) loads a video for a slot description and caches it on the service's own thread, with
// a latency; a loaded video (`RewardVideoAd`) is shown full screen and reports shown, closed,
// completed, video error and reward verified. Nothing of the game runs on the service's thread:
// every report is posted to the loader's report queue and runs on the main thread when the loader
// dispatches it (once per frame, in the order the service raised them).
//
// While a video shows, the application is paused as a phone pauses it under the SDK's activity:
// game and unscaled time hold, and taps and keys do not reach the game. In a window the video is a
// real full-screen overlay (VideoOverlay) with a countdown and a close button that appears when the
// countdown ends; without the overlay (headless) the video plays for a fixed time and closes itself.
//
// How the service behaves is chosen per run (`--ads`): every load fills, none does, videos close
// before their reward, videos fail while showing, or loads take several seconds.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/ReportQueue.h"

namespace Corvane::Velomir::Platform {

enum class AdFill {
    Fill,       // loads succeed and videos pay their reward
    None,       // every load fails
    CloseEarly, // videos close before their reward
    Error,      // videos fail while showing
    Slow        // loads succeed, but take several seconds
};
// "fill", "none", "close-early", "error", "slow"; nothing for any other text.
std::optional<AdFill> ParseAdFill(std::string_view text);
const char* AdFillName(AdFill fill);

enum class AdOrientation { Vertical = 1, Horizontal = 2 };

// What to load.
struct AdSlot {
    std::string codeId;
    bool supportDeepLink = false;
    glm::ivec2 imageAcceptedSize{0};
    std::string rewardName;
    int rewardAmount = 0;
    std::string userId;
    AdOrientation orientation = AdOrientation::Vertical;
};

class RewardVideoAd;

// Reports of a load; they run on the main thread.
class RewardVideoLoadListener {
public:
    virtual ~RewardVideoLoadListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) = 0;
    virtual void OnRewardVideoCached() = 0;
};

// Reports of a shown video; they run on the main thread.
class RewardAdInteractionListener {
public:
    virtual ~RewardAdInteractionListener() = default;
    virtual void OnAdShow() = 0;
    virtual void OnAdVideoBarClick() = 0;
    virtual void OnAdClose() = 0;
    virtual void OnVideoComplete() = 0;
    virtual void OnVideoError() = 0;
    virtual void OnRewardVerify(bool rewardVerify, int rewardAmount, const std::string& rewardName) = 0;
};

struct RewardVideoOptions {
    AdFill fill = AdFill::Fill;
    // Stepped: the service's clock is the engine's real clock, stepped once per frame, and every
    // report due by then is raised before the frame goes on, so a headless run repeats exactly.
    // Otherwise the service keeps wall-clock time and raises reports whenever they are due.
    bool stepped = true;
    // A real overlay is drawn and its close button ends the video; without it the video closes
    // itself `closeSeconds` after its reward.
    bool overlay = false;
    double loadSeconds = 0.5;     // request to "loaded"
    double cacheSeconds = 0.7;    // "loaded" to "cached"
    double slowLoadSeconds = 6.0; // the same two steps together, for AdFill::Slow
    double errorSeconds = 0.8;    // request to the load error, for AdFill::None
    double videoSeconds = 3.0;    // the countdown of one video
    double closeSeconds = 0.5;    // without an overlay: reward to close
    std::uint64_t seed = 1;       // the small jitter of load times
};

// What the overlay draws of the video being shown.
struct VideoView {
    std::uint64_t serial = 0;
    std::uint64_t adId = 0; // RewardVideoAd::id() of the video
    double elapsed = 0.0;
    double duration = 0.0;
    // The countdown is over: the close button shows.
    bool closeable = false;
    // The slot's reward, as the SDK reports it.
    std::string rewardName;
    int rewardAmount = 0;
    // The crystals the game said it pays for this video, if it pays crystals.
    std::optional<int> paidCrystals;
};

namespace RewardVideoDetail {
class Core;
}

// A loaded video.
class RewardVideoAd {
public:
    RewardVideoAd(std::shared_ptr<RewardVideoDetail::Core> core, std::weak_ptr<ReportQueue> queue,
                  std::uint64_t id);
    // Main thread. Later reports of this video go to this listener.
    void SetRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> listener);
    // Main thread. Shows the video full screen (once it is cached; otherwise it reports a video error).
    void ShowRewardVideoAd();
    std::uint64_t id() const { return m_id; }

private:
    std::shared_ptr<RewardVideoDetail::Core> m_core;
    std::weak_ptr<ReportQueue> m_queue;
    std::uint64_t m_id;
};

// The loader. Its reports wait in its queue until dispatchReports() runs them.
class AdNative {
public:
    explicit AdNative(std::shared_ptr<RewardVideoDetail::Core> core);
    // Main thread.
    void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<RewardVideoLoadListener> listener);
    // Main thread, once per frame: runs the reports raised since the last call, oldest first.
    void dispatchReports() { m_queue->dispatch(); }
    std::size_t pendingReports() const { return m_queue->pending(); }

private:
    std::shared_ptr<RewardVideoDetail::Core> m_core;
    std::shared_ptr<ReportQueue> m_queue;
};

class RewardVideoService final : public Subsystem {
public:
    // The engine's service; added on first use with the default behaviour (loads fill, stepped
    // clock headless, no overlay). The app adds it with the run's options at start-up.
    static RewardVideoService& of(Engine& engine);
    // The behaviour the app chose for a run (from the command line): used by of() when it adds one.
    static void setDefaultOptions(const RewardVideoOptions& options);

    RewardVideoService(Engine& engine, RewardVideoOptions options);
    ~RewardVideoService() override;
    RewardVideoService(const RewardVideoService&) = delete;
    RewardVideoService& operator=(const RewardVideoService&) = delete;

    const RewardVideoOptions& options() const;
    std::shared_ptr<AdNative> createAdNative();

    // The videos the service keeps: loading, or loaded and still held by the game.
    std::size_t adCount() const;
    // Main thread: the video on screen, if any.
    std::optional<VideoView> currentVideo() const;
    bool showing() const { return currentVideo().has_value(); }
    // Main thread: what the game pays for the videos shown from now on, as the video's card shows it
    // (crystals, or none for a reward of another kind). The slot's own reward, which the reward
    // report carries, stays as the slot describes it.
    void announceReward(std::optional<int> crystals) { m_paidCrystals = crystals; }
    // Main thread: the player pressed the close button (ignored before the countdown ends).
    void requestClose();
    // Main thread, stepped clock only: the service's clock moves to `seconds` and every report due
    // by then is raised before this returns (the frame loop calls it).
    void advanceTo(double seconds);

    void pollInput(Engine& engine) override;
    void afterClocks(Engine& engine) override;

private:
    Engine& m_engine;
    std::shared_ptr<RewardVideoDetail::Core> m_core;
    bool m_holding = false;
    std::optional<int> m_paidCrystals;
};

} // namespace Corvane::Velomir::Platform
