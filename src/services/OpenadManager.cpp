/*
 * Keeps a small set of rewarded videos loaded and plays one on request. An entry goes from LoadAd
 * to OnVideoLoaded, which stores the handle, and then to OnVideoCached, which makes it showable;
 * after a failure or a showing it is emptied and loaded again. The listeners carry the entry's
 * index with the load serial or the video, so a late report can be told from a current one.
 * Reports run inside update, and the four stored callbacks belong to the latest ShowRewardedAd.
 */
#include "services/OpenadManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "services/AdManager.h"

namespace Corvane::Velomir {

using namespace Platform;

namespace {

// The reports of one load request of one entry. They run from the loader's report queue, which the
// plugin itself dispatches, so the plugin is alive whenever they run.
class LoadListener final : public RewardVideoLoadListener {
public:
    LoadListener(OpenadManager& owner, int index, std::uint64_t serial)
        : m_owner(owner), m_index(index), m_serial(serial) {}
    void OnError(int code, const std::string& message) override {
        m_owner.OnLoadError(m_index, m_serial, code, message);
    }
    void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) override {
        m_owner.OnVideoLoaded(m_index, m_serial, std::move(ad));
    }
    void OnRewardVideoCached() override { m_owner.OnVideoCached(m_index, m_serial); }

private:
    OpenadManager& m_owner;
    int m_index;
    std::uint64_t m_serial;
};

// The reports of one video while it is shown. Clicks and the end of playback are ignored: the
// reward hangs on OnRewardVerify and the entry's upkeep on OnAdClose.
class InteractionListener final : public RewardAdInteractionListener {
public:
    InteractionListener(OpenadManager& owner, int index, const RewardVideoAd* ad)
        : m_owner(owner), m_index(index), m_ad(ad) {}
    void OnAdShow() override { m_owner.OnAdShow(); }
    void OnAdVideoBarClick() override {}
    void OnAdClose() override { m_owner.OnAdClose(m_index, m_ad); }
    void OnVideoComplete() override {}
    void OnVideoError() override { m_owner.OnVideoError(m_index, m_ad); }
    void OnRewardVerify(bool verified, int amount, const std::string& name) override {
        m_owner.OnRewardVerify(verified, amount, name);
    }

private:
    OpenadManager& m_owner;
    int m_index;
    // Only compared in Holds, never dereferenced here, so the listener has no share in keeping the
    // video alive.
    const RewardVideoAd* m_ad;
};

// The render target's size comes first, then the input system's; the fixed size serves an engine
// that has neither.
glm::ivec2 screenPixels(Engine& engine) {
    if (auto* render = engine.subsystem<RenderSystem>())
        return render->targetSize();
    if (auto* input = engine.subsystem<InputSystem>())
        return input->screenSize();
    return {1280, 720};
}

} // namespace

void OpenadManager::awake() {
    m_adNative = RewardVideoService::of(engine()).createAdNative();
    // The slot has to be complete before the loop below, since LoadAd hands it to the loader with
    // each request.
    m_adSlot.codeId = codeId;
    m_adSlot.supportDeepLink = true;
    m_adSlot.imageAcceptedSize = screenPixels(engine());
    m_adSlot.rewardName = "水晶";
    m_adSlot.rewardAmount = 1;
    m_adSlot.userId = "";
    m_adSlot.orientation = AdOrientation::Horizontal;
    m_rewardAds.clear();
    for (int i = 0; i < s_maxRewardAdsCount; ++i) {
        m_rewardAds.emplace_back();
        LoadAd(i);
    }
}

void OpenadManager::start() {
    AdManager::Instance().InitAddPlugin(this);
}

void OpenadManager::update() {
    if (m_adNative)
        m_adNative->dispatchReports();
}

void OpenadManager::onDestroy() {
    Clear(AdType::Rewarded, false);
    // Another plugin may have registered since; only this one's own registration is withdrawn.
    if (AdManager::Instance().m_adPlugin == this)
        AdManager::Instance().InitAddPlugin(nullptr);
    // Reports still queued die with the loader.
    m_adNative.reset();
}

void OpenadManager::LoadAd(int index) {
    if (!m_adNative)
        return;
    RewardAdBean& entry = m_rewardAds[static_cast<std::size_t>(index)];
    // A fresh serial for each request makes every report of an earlier one stale. The listener
    // gets the same number, so it must be drawn before the request is made.
    entry.loadSerial = ++m_lastLoadSerial;
    m_adNative->LoadRewardVideoAd(m_adSlot, std::make_shared<LoadListener>(*this, index, entry.loadSerial));
    entry.isLoading = true;
}

bool OpenadManager::Holds(int index, const RewardVideoAd* ad) const {
    // The range test comes first because it guards the indexing. The null test matters as well: an
    // emptied entry holds no handle and would otherwise match a null ad.
    return index >= 0 && index < static_cast<int>(m_rewardAds.size()) &&
           m_rewardAds[static_cast<std::size_t>(index)].rewardAd.get() == ad && ad != nullptr;
}

void OpenadManager::Call(const Callback& callback) {
    // A copy: the callback may make a new request, which replaces the stored ones.
    if (Callback copy = callback)
        copy();
}

bool OpenadManager::CheckRewardedLoaded() {
    bool loaded = false;
    // The loop goes on after a cached video is found, so that an idle entry is put to loading
    // while the other one can still be shown.
    for (int i = 0; i < static_cast<int>(m_rewardAds.size()); ++i) {
        RewardAdBean& entry = m_rewardAds[static_cast<std::size_t>(i)];
        if (entry.videoCached)
            loaded = true;
        else if (!entry.isLoading)
            LoadAd(i); // asking also restarts a load that failed
    }
    return loaded;
}

bool OpenadManager::ShowInterstitialAd(Callback, Callback) {
    return false;
}

void OpenadManager::ShowRewardedAd(Callback onOpening, Callback onClosed, Callback onFailedToShow,
                                   Callback onComplete) {
    // Stored before the video starts, because its reports reach the caller only through these
    // members. A new request replaces the callbacks of the one before.
    m_onOpening = std::move(onOpening);
    m_onClosed = std::move(onClosed);
    m_onFailedToShow = std::move(onFailedToShow);
    m_onComplete = std::move(onComplete);
    // With nothing cached this returns without calling anything back; AdManager asks
    // CheckRewardedLoaded first and answers the caller itself in that case.
    for (RewardAdBean& entry : m_rewardAds)
        if (entry.videoCached && entry.rewardAd) {
            entry.rewardAd->ShowRewardVideoAd();
            return;
        }
}

void OpenadManager::AnnounceReward(std::optional<int> crystals) {
    RewardVideoService::of(engine()).announceReward(crystals);
}

// Drops the handles and forgets outstanding loads without starting new ones; the next
// CheckRewardedLoaded does that. The retry flag has no effect here.
void OpenadManager::Clear(AdType adType, bool) {
    if (adType != AdType::Rewarded)
        return;
    for (RewardAdBean& entry : m_rewardAds)
        entry.Reset();
}

void OpenadManager::OnLoadError(int index, std::uint64_t loadSerial, int code, const std::string& message) {
    RewardAdBean& entry = m_rewardAds[static_cast<std::size_t>(index)];
    // Reset leaves the serial alone but ends isLoading, so both are tested: the serial catches a
    // newer request, the flag a request that was given up.
    if (entry.loadSerial != loadSerial || !entry.isLoading)
        return;
    Log::info("Rewarded video " + std::to_string(index) + " did not load (" + std::to_string(code) + ": " +
              message + ")");
    // No retry now: the next question whether a video is ready loads it again.
    entry.Reset();
}

void OpenadManager::OnVideoLoaded(int index, std::uint64_t loadSerial, std::shared_ptr<RewardVideoAd> ad) {
    RewardAdBean& entry = m_rewardAds[static_cast<std::size_t>(index)];
    if (entry.loadSerial != loadSerial || !entry.isLoading || !ad)
        return;
    // The raw pointer is taken before the handle is moved into the entry. The video is not
    // showable yet; that waits for OnVideoCached.
    ad->SetRewardAdInteractionListener(std::make_shared<InteractionListener>(*this, index, ad.get()));
    entry.rewardAd = std::move(ad);
}

void OpenadManager::OnVideoCached(int index, std::uint64_t loadSerial) {
    RewardAdBean& entry = m_rewardAds[static_cast<std::size_t>(index)];
    // A video cached for a request the entry no longer waits for has no handle here to show.
    if (entry.loadSerial != loadSerial || !entry.isLoading || !entry.rewardAd)
        return;
    entry.videoCached = true;
    entry.isLoading = false;
    // A fresh video is ready: the played ones make room for new ones.
    for (int i = 0; i < static_cast<int>(m_rewardAds.size()); ++i) {
        // Example: entry 0 was played while entry 1 was still loading; when 1 is cached, 0 is
        // emptied and requested again.
        if (i == index || !m_rewardAds[static_cast<std::size_t>(i)].alreadyPlayed)
            continue;
        m_rewardAds[static_cast<std::size_t>(i)].Reset();
        LoadAd(i);
    }
}

void OpenadManager::OnAdShow() {
    Call(m_onOpening);
}

// A played entry is replaced at once only if another is cached. Otherwise it keeps its video and
// its cached flag until OnVideoCached of another entry replaces it.
void OpenadManager::OnAdClose(int index, const RewardVideoAd* ad) {
    if (Holds(index, ad)) {
        m_rewardAds[static_cast<std::size_t>(index)].alreadyPlayed = true;
        bool otherCached = false;
        for (int i = 0; i < static_cast<int>(m_rewardAds.size()); ++i)
            if (i != index && m_rewardAds[static_cast<std::size_t>(i)].videoCached)
                otherCached = true;
        if (otherCached) {
            m_rewardAds[static_cast<std::size_t>(index)].Reset();
            LoadAd(index);
        }
    }
    // Outside the test above, so the caller hears of the close even if the entry was emptied
    // meanwhile; and after it, so a callback that asks for a video sees the entries up to date.
    Call(m_onClosed);
}

void OpenadManager::OnVideoError(int index, const RewardVideoAd* ad) {
    // The entry is only emptied; the next CheckRewardedLoaded requests a new video for it.
    if (Holds(index, ad))
        m_rewardAds[static_cast<std::size_t>(index)].Reset();
    Call(m_onFailedToShow);
}

void OpenadManager::OnRewardVerify(bool, int, const std::string&) {
    // The reward is granted on the report alone; the verified flag plays no part.
    Call(m_onComplete);
}

} // namespace Corvane::Velomir
