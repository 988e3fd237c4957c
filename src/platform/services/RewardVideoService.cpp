#include "platform/services/RewardVideoService.h"

#include <algorithm>
#include <chrono>
#include <queue>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"

namespace Corvane::Velomir::Platform {

// Matches the exact lower-case spelling; anything else gives no value. AdFillName() returns the
// same spellings, so the two convert both ways.
std::optional<AdFill> ParseAdFill(std::string_view text) {
    if (text == "fill")
        return AdFill::Fill;
    if (text == "none")
        return AdFill::None;
    if (text == "close-early")
        return AdFill::CloseEarly;
    if (text == "error")
        return AdFill::Error;
    if (text == "slow")
        return AdFill::Slow;
    return std::nullopt;
}

const char* AdFillName(AdFill fill) {
    switch (fill) {
    case AdFill::Fill:
        return "fill";
    case AdFill::None:
        return "none";
    case AdFill::CloseEarly:
        return "close-early";
    case AdFill::Error:
        return "error";
    case AdFill::Slow:
        return "slow";
    }
    return "fill";
}

namespace RewardVideoDetail {

// Whether the service has a thread of its own (not in the browser's build).
constexpr bool kThreads = VELOMIR_THREADS;

// The service's state and its thread. Everything here is guarded by m_mutex; the jobs run on the
// thread with the lock released and post their reports to the queue of the loader that asked.
// Without a thread the main thread runs the same jobs as they fall due: in the stepped clock's
// advance, or in each frame's step on the real clock.
class Core : public std::enable_shared_from_this<Core> {
public:
    static constexpr int kNoFillCode = 20001;

    // The generator starts from the seed alone, so the same seed and the same sequence of loads
    // give the same delays.
    explicit Core(RewardVideoOptions options) : m_options(options), m_rng(options.seed * 2654435761u + 1) {}
    ~Core() { shutdown(); }

    // Returned without the lock, which holds only as long as m_options is not written after
    // construction.
    const RewardVideoOptions& options() const { return m_options; }

    void start() {
        if constexpr (kThreads)
            m_thread = std::thread([this] { run(); });
    }

    void shutdown() {
        {
            std::lock_guard lock(m_mutex);
            // The service calls this and the destructor calls it again; the second call ends here.
            if (m_stop)
                return;
            m_stop = true;
        }
        m_wake.notify_all();
        m_idle.notify_all();
        // Joined with the mutex free, because run() must take it again after a job before it can
        // see m_stop. A job already running is finished first.
        if (m_thread.joinable())
            m_thread.join();
        // Reports not yet raised die with the service; the game's listeners go with them here, on
        // the thread that owns the game.
        std::lock_guard lock(m_mutex);
        m_jobs = {};
        m_ads.clear();
        m_video.reset();
    }

    void load(const AdSlot& slot, std::weak_ptr<ReportQueue> queue,
              std::shared_ptr<RewardVideoLoadListener> listener) {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        // Dropped ads are cleared out only when another load starts, so adCount() may still
        // include them until then.
        forgetDroppedAds();
        std::uint64_t id = ++m_lastAdId;
        Ad& ad = m_ads[id];
        ad.slot = slot;
        ad.queue = std::move(queue);
        ad.loadListener = std::move(listener);
        double now = clock();
        // CloseEarly and Error load like a normal fill and differ only once the video is shown.
        switch (m_options.fill) {
        case AdFill::None:
            schedule(now + m_options.errorSeconds + jitter(), [this, id] { loadFailed(id); });
            break;
        case AdFill::Slow: {
            // The ad is reported loaded at 60 percent of the total and cached at the end: with a
            // total of 10 seconds, at 6 and at 10.
            double total = m_options.slowLoadSeconds + jitter();
            schedule(now + total * 0.6, [this, id, at = now + total] { loaded(id, at); });
            break;
        }
        default: {
            // The caching delay counts from the load time, not from now: a load due at 3 with 2
            // seconds of caching is cached at 5, plus the jitter of both steps.
            double loadedAt = now + m_options.loadSeconds + jitter();
            double cachedAt = loadedAt + m_options.cacheSeconds + jitter();
            schedule(loadedAt, [this, id, cachedAt] { loaded(id, cachedAt); });
            break;
        }
        }
    }

    void setInteraction(std::uint64_t id, std::shared_ptr<RewardAdInteractionListener> listener) {
        std::lock_guard lock(m_mutex);
        if (auto it = m_ads.find(id); it != m_ads.end())
            it->second.interaction = std::move(listener);
    }

    void show(std::uint64_t id) {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        auto it = m_ads.find(id);
        if (m_video) {
            Log::warning(
                "Rewarded video: a video is already showing; the request to show another was ignored");
            return;
        }
        double now = clock();
        // Being loaded is not enough: only the Cached state may play. The error goes through a
        // job, so the listener hears of it from its queue and not inside this call.
        if (it == m_ads.end() || it->second.state != Ad::State::Cached) {
            Log::warning("Rewarded video: a video was shown before it was cached");
            schedule(now, [this, id] {
                interaction(id, [](RewardAdInteractionListener& l) { l.OnVideoError(); });
            });
            return;
        }
        Video video;
        // Jobs that end a video carry its serial, so one left over from an earlier video cannot
        // touch a later one, even when the same ad is shown again.
        video.serial = ++m_lastSerial;
        video.adId = id;
        video.start = now;
        video.duration = m_options.videoSeconds;
        video.rewardName = it->second.slot.rewardName;
        video.rewardAmount = it->second.slot.rewardAmount;
        m_video = video;
        std::uint64_t serial = video.serial;
        // Scheduled before the job that ends the video, so OnAdShow comes first even if both fall
        // due at the same time.
        schedule(now, [this, id] { interaction(id, [](RewardAdInteractionListener& l) { l.OnAdShow(); }); });
        // For a video of 30 seconds, CloseEarly closes at 12 and Error fails at 9, both without a
        // reward; the other fills finish at 30.
        switch (m_options.fill) {
        case AdFill::CloseEarly:
            // The viewer leaves before the reward.
            schedule(now + video.duration * 0.4, [this, serial] { close(serial); });
            break;
        case AdFill::Error:
            schedule(now + video.duration * 0.3, [this, serial] { fail(serial); });
            break;
        default:
            schedule(now + video.duration, [this, serial] { finish(serial); });
            break;
        }
    }

    void requestClose() {
        std::lock_guard lock(m_mutex);
        // A video can be closed by request only after it has finished, and further requests before
        // the close job runs do nothing.
        if (!m_video || !m_video->finished || m_video->closeRequested)
            return;
        m_video->closeRequested = true;
        std::uint64_t serial = m_video->serial;
        schedule(clock(), [this, serial] { close(serial); });
    }

    std::optional<VideoView> current() const {
        std::lock_guard lock(m_mutex);
        if (!m_video)
            return std::nullopt;
        VideoView view;
        view.serial = m_video->serial;
        view.adId = m_video->adId;
        view.duration = m_video->duration;
        // The clock runs on while a finished video waits to be closed, so elapsed is held at the
        // duration.
        view.elapsed = std::clamp(clock() - m_video->start, 0.0, m_video->duration);
        view.closeable = m_video->finished;
        view.rewardName = m_video->rewardName;
        view.rewardAmount = m_video->rewardAmount;
        return view;
    }

    std::size_t adCount() const {
        std::lock_guard lock(m_mutex);
        return m_ads.size();
    }

    void advanceTo(double seconds) {
        std::unique_lock lock(m_mutex);
        if (m_stop || !m_options.stepped)
            return;
        m_now = std::max(m_now, seconds);
        if constexpr (kThreads) {
            // Most frames nothing falls due: waking the service's thread only to find that out
            // would cost two thread switches a frame.
            if (!m_busy && !dueLocked())
                return;
            m_wake.notify_all();
            m_idle.wait(lock, [this] { return m_stop || (!m_busy && !dueLocked()); });
        } else {
            runAllDue(lock);
        }
    }

    // The service's share of a frame on the real clock: without a thread to raise the reports,
    // every job due by now (each takes microseconds: it posts a report).
    void frame() {
        std::unique_lock lock(m_mutex);
        if (!kThreads && !m_options.stepped)
            runAllDue(lock);
    }

private:
    struct Ad {
        // An ad moves through these in order; loaded() and cached() make the two changes.
        enum class State { Loading, Loaded, Cached };
        State state = State::Loading;
        AdSlot slot;
        // Weak, so an ad does not keep its queue alive; once the queue is gone, post() discards
        // the reports.
        std::weak_ptr<ReportQueue> queue;
        std::shared_ptr<RewardVideoLoadListener> loadListener;
        std::shared_ptr<RewardAdInteractionListener> interaction;
        // The handle given to the game once loaded: when the game has let go of it, so does the service.
        std::weak_ptr<RewardVideoAd> handle;
        // An unset weak handle also counts as expired, so without this flag an ad still loading
        // would be erased as dropped.
        bool handedOut = false;
    };
    // Holds its own copy of the reward, taken from the slot when the video starts.
    struct Video {
        std::uint64_t serial = 0;
        std::uint64_t adId = 0;
        double start = 0.0;
        double duration = 0.0;
        bool finished = false;
        bool closeRequested = false;
        std::string rewardName;
        int rewardAmount = 0;
    };
    struct Job {
        double due;
        std::uint64_t order;
        std::function<void()> work;
        // The earliest due first; jobs due together keep the order they were scheduled in.
        bool operator>(const Job& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    // The service's time: the stepped clock, or the real one.
    double clock() const { return m_options.stepped ? m_now : realClockSeconds(); }
    // The top job has the earliest due time, so checking it alone is enough.
    bool dueLocked() const { return !m_jobs.empty() && m_jobs.top().due <= clock(); }

    // Called with the lock held. The wake-up lets a sleeping thread work out its wait again, since
    // the new job may be due before the one it was waiting for.
    void schedule(double due, std::function<void()> work) {
        m_jobs.push(Job{due, ++m_lastOrder, std::move(work)});
        m_wake.notify_all();
    }

    // A little spread in load times, as a network has; from the run's seed.
    double jitter() {
        // Advances the generator and maps its upper bits to a delay from 0 to just under 0.2
        // seconds: a remainder of 500 gives 0.1.
        m_rng = m_rng * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>((m_rng >> 33) % 1000) / 1000.0 * 0.2;
    }

    // Videos whose handles the game has dropped can never be shown again (lock held).
    void forgetDroppedAds() {
        for (auto it = m_ads.begin(); it != m_ads.end();) {
            // An ad on screen is kept even without a handle, because its listener and queue are
            // still needed for the reports that end the video.
            bool onScreen = m_video && m_video->adId == it->first;
            if (it->second.handedOut && it->second.handle.expired() && !onScreen)
                it = m_ads.erase(it);
            else
                ++it;
        }
    }

    // Runs the earliest job if it is due, with the lock (held on entry and on return) released
    // meanwhile; false when none is due. On the service's thread, or the main thread without one.
    bool runDue(std::unique_lock<std::mutex>& lock) {
        if (m_stop || !dueLocked())
            return false;
        Job job = m_jobs.top();
        m_jobs.pop();
        m_busy = true;
        lock.unlock();
        job.work();
        job.work = nullptr;
        lock.lock();
        m_busy = false;
        return true;
    }

    // A job may schedule another for the same moment (a show's first report): it runs here too.
    void runAllDue(std::unique_lock<std::mutex>& lock) {
        while (runDue(lock)) {
        }
    }

    // The service's thread.
    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (runDue(lock))
                continue;
            m_idle.notify_all();
            if (m_options.stepped || m_jobs.empty()) {
                m_wake.wait(lock);
            } else {
                double wait = m_jobs.top().due - clock();
                m_wake.wait_for(lock, std::chrono::duration<double>(std::max(wait, 0.0)));
            }
        }
    }

    // The jobs: they run with the lock released and take it themselves.
    void post(const std::weak_ptr<ReportQueue>& queue, ReportQueue::Report report) {
        if (auto q = queue.lock())
            q->post(std::move(report));
    }

    void loadFailed(std::uint64_t id) {
        std::lock_guard lock(m_mutex);
        auto it = m_ads.find(id);
        if (it == m_ads.end())
            return;
        auto listener = it->second.loadListener;
        // The report holds its own reference to the listener, so erasing the ad on the next line
        // does not take it away.
        post(it->second.queue, [listener] { listener->OnError(kNoFillCode, "no ad to show"); });
        m_ads.erase(it);
    }

    void loaded(std::uint64_t id, double cachedAt) {
        std::lock_guard lock(m_mutex);
        auto it = m_ads.find(id);
        if (it == m_ads.end())
            return;
        it->second.state = Ad::State::Loaded;
        // The handle shares ownership of the Core, so it can still be called after the service is
        // destroyed; show() then returns at the stop flag.
        auto ad = std::make_shared<RewardVideoAd>(shared_from_this(), it->second.queue, id);
        it->second.handle = ad;
        it->second.handedOut = true;
        auto listener = it->second.loadListener;
        // The report owns the handle until it has run. If the game keeps no copy of it by then,
        // the ad counts as dropped.
        post(it->second.queue, [listener, ad] { listener->OnRewardVideoAdLoad(ad); });
        schedule(cachedAt, [this, id] { cached(id); });
    }

    void cached(std::uint64_t id) {
        std::lock_guard lock(m_mutex);
        auto it = m_ads.find(id);
        // The ad may be gone already: if the game drops the handle after loading and starts
        // another load, the ad is erased and no cached report follows.
        if (it == m_ads.end())
            return;
        it->second.state = Ad::State::Cached;
        auto listener = it->second.loadListener;
        post(it->second.queue, [listener] { listener->OnRewardVideoCached(); });
    }

    template <class F> void interaction(std::uint64_t id, F report) {
        std::lock_guard lock(m_mutex);
        interactionLocked(id, std::move(report));
    }
    // For callers that already hold the lock, such as finish() and close(). The listener is looked
    // up when the event happens, so one set during playback receives the later events; with none
    // set, the event is dropped.
    template <class F> void interactionLocked(std::uint64_t id, F report) {
        auto it = m_ads.find(id);
        if (it == m_ads.end() || !it->second.interaction)
            return;
        auto listener = it->second.interaction;
        post(it->second.queue, [listener, report] { report(*listener); });
    }

    void finish(std::uint64_t serial) {
        std::lock_guard lock(m_mutex);
        if (!m_video || m_video->serial != serial)
            return;
        m_video->finished = true;
        std::string name = m_video->rewardName;
        int amount = m_video->rewardAmount;
        std::uint64_t id = m_video->adId;
        // Completion is posted before the reward, and the queue keeps that order.
        interactionLocked(id, [](RewardAdInteractionListener& l) { l.OnVideoComplete(); });
        interactionLocked(
            id, [name, amount](RewardAdInteractionListener& l) { l.OnRewardVerify(true, amount, name); });
        // With an overlay the video stays until requestClose(). Otherwise it closes at a time
        // counted from its start: start 100, duration 30 and a closing delay of 2 give 132.
        if (!m_options.overlay)
            schedule(m_video->start + m_video->duration + m_options.closeSeconds,
                     [this, serial] { close(serial); });
    }

    void close(std::uint64_t serial) {
        std::lock_guard lock(m_mutex);
        if (!m_video || m_video->serial != serial)
            return;
        std::uint64_t id = m_video->adId;
        // Cleared before the report is posted, so by the time OnAdClose runs another cached video
        // can be shown from inside the callback.
        m_video.reset();
        interactionLocked(id, [](RewardAdInteractionListener& l) { l.OnAdClose(); });
    }

    // Ends the video with OnVideoError alone; neither the reward nor OnAdClose is reported.
    void fail(std::uint64_t serial) {
        std::lock_guard lock(m_mutex);
        if (!m_video || m_video->serial != serial)
            return;
        std::uint64_t id = m_video->adId;
        m_video.reset();
        interactionLocked(id, [](RewardAdInteractionListener& l) { l.OnVideoError(); });
    }

    RewardVideoOptions m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // the thread: a job was scheduled, the clock moved, or stop
    std::condition_variable m_idle; // the main thread: nothing more is due
    std::thread m_thread;
    bool m_stop = false;
    bool m_busy = false;
    // Read only in stepped mode, and moved only by advanceTo().
    double m_now = 0.0;
    std::uint64_t m_rng;
    std::uint64_t m_lastAdId = 0;
    std::uint64_t m_lastSerial = 0;
    std::uint64_t m_lastOrder = 0;
    // std::greater turns the queue around so that the top is the smallest job by Job's ordering,
    // the earliest due.
    std::priority_queue<Job, std::vector<Job>, std::greater<Job>> m_jobs;
    std::map<std::uint64_t, Ad> m_ads;
    std::optional<Video> m_video;
};

} // namespace RewardVideoDetail

using RewardVideoDetail::Core;

RewardVideoAd::RewardVideoAd(std::shared_ptr<Core> core, std::weak_ptr<ReportQueue> queue, std::uint64_t id)
    : m_core(std::move(core)), m_queue(std::move(queue)), m_id(id) {}

void RewardVideoAd::SetRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> listener) {
    m_core->setInteraction(m_id, std::move(listener));
}

void RewardVideoAd::ShowRewardVideoAd() {
    m_core->show(m_id);
}

// Each AdNative has its own queue, and the reports of the ads it loads go there.
AdNative::AdNative(std::shared_ptr<Core> core)
    : m_core(std::move(core)), m_queue(std::make_shared<ReportQueue>()) {}

void AdNative::LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<RewardVideoLoadListener> listener) {
    // Refused here because the load jobs call the listener without checking it for null.
    if (!listener) {
        Log::warning("Rewarded video: a load without a listener was ignored");
        return;
    }
    m_core->load(slot, m_queue, std::move(listener));
}

namespace {
RewardVideoOptions& defaultOptions() {
    static RewardVideoOptions options;
    return options;
}
} // namespace

// Affects only services that of() creates afterwards; an existing one keeps its own copy.
void RewardVideoService::setDefaultOptions(const RewardVideoOptions& options) {
    defaultOptions() = options;
}

RewardVideoService& RewardVideoService::of(Engine& engine) {
    if (auto* service = engine.subsystem<RewardVideoService>())
        return *service;
    RewardVideoOptions options = defaultOptions();
    // A headless engine always gets the stepped clock, whatever the default options say.
    options.stepped = options.stepped || engine.headless();
    return engine.addSubsystem<RewardVideoService>(engine, options);
}

RewardVideoService::RewardVideoService(Engine& engine, RewardVideoOptions options)
    : m_engine(engine), m_core(std::make_shared<Core>(options)) {
    m_core->start();
}

RewardVideoService::~RewardVideoService() {
    // Stopped explicitly, because ad handles and AdNative objects may keep the Core alive after
    // the service is gone.
    m_core->shutdown();
    // Lifts the pause only if this service is holding it, so a video cut short by shutdown does
    // not leave the game paused.
    if (m_holding)
        m_engine.time().paused = false;
}

const RewardVideoOptions& RewardVideoService::options() const {
    return m_core->options();
}

std::shared_ptr<AdNative> RewardVideoService::createAdNative() {
    return std::make_shared<AdNative>(m_core);
}

std::size_t RewardVideoService::adCount() const {
    return m_core->adCount();
}

std::optional<VideoView> RewardVideoService::currentVideo() const {
    std::optional<VideoView> view = m_core->current();
    if (view)
        view->paidCrystals = m_paidCrystals;
    return view;
}

void RewardVideoService::requestClose() {
    m_core->requestClose();
}

void RewardVideoService::advanceTo(double seconds) {
    m_core->advanceTo(seconds);
}

void RewardVideoService::pollInput(Engine& engine) {
    // The video covers the game as the SDK's activity covers it on a phone: the game is paused.
    bool showing = m_core->current().has_value();
    // Pause and input are touched only when a video appears or goes away, so a pause set by other
    // code is not overwritten on every frame.
    if (showing == m_holding)
        return;
    m_holding = showing;
    engine.time().paused = showing;
    if (auto* input = engine.subsystem<InputSystem>())
        input->setSuspended(showing);
}

void RewardVideoService::afterClocks(Engine& engine) {
    if (m_core->options().stepped)
        m_core->advanceTo(engine.time().realtimeSinceStartup);
    else
        m_core->frame();
}

} // namespace Corvane::Velomir::Platform
