#include "platform/audio/ClipDecoder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/WallClock.h"

namespace Corvane::Velomir::Platform::ClipDecoder {

namespace {
std::atomic<bool> g_audible{true};

// Whether the decoding has a thread of its own (not in the browser's build).
constexpr bool kThreads = VELOMIR_THREADS;
// Frames one stream is given in a turn, so that several streams and the whole decodes take turns.
constexpr std::int64_t kStreamTurn = 4096;
// How often a full window is looked at again: the voice cannot call (it never locks), and a few
// seconds of window are far more than this.
constexpr auto kStreamPoll = std::chrono::milliseconds(10);
// Without a thread, the main thread's share of a frame: pieces of work go on until it is spent, so
// a frame is held by at most this and the piece that crosses it (a short clip, a round of turns).
constexpr double kSliceSeconds = 0.004;

// The decoding work and whoever does it: a thread of its own, or the main thread a slice a frame.
// Both run the same pieces (`work`), in the same order.
class Worker {
public:
    // Only a thread left running by an owner that never went (a leak) is still here at exit.
    ~Worker() { stop(); }

    void own() {
        std::lock_guard owning(m_owning);
        std::lock_guard lock(m_mutex);
        ++m_owners;
        startLocked();
    }

    void disown() {
        std::lock_guard owning(m_owning);
        {
            std::lock_guard lock(m_mutex);
            if (--m_owners > 0)
                return;
        }
        stop();
    }

    void push(const std::shared_ptr<const AudioClip>& clip) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(clip);
            startLocked();
        }
        m_wake.notify_one();
    }

    void push(ClipStream& stream) {
        bool owned = false;
        {
            std::lock_guard lock(m_mutex);
            if (std::find(m_streams.begin(), m_streams.end(), &stream) == m_streams.end())
                m_streams.push_back(&stream);
            startLocked();
            owned = m_owners > 0;
        }
        m_wake.notify_one();
        // The thread has a new stream's first frames within a millisecond or so: without it, a
        // voice started now must not wait a frame for them. One turn, the same as the thread's.
        if (!kThreads && owned)
            stream.fill(kStreamTurn);
    }

    // Without a thread no turn is ever under way here, and the wait is over at once.
    void cancel(ClipStream& stream) {
        std::unique_lock lock(m_mutex);
        std::erase(m_streams, &stream);
        m_turnOver.wait(lock, [&] { return m_turn != &stream; });
    }

    void waitIdle() {
        std::unique_lock lock(m_mutex);
        if constexpr (kThreads) {
            m_idle.wait(lock, [this] { return !m_running || (m_queue.empty() && !m_busy); });
        } else {
            // Nobody else would do it: what is queued is decoded here and now.
            while (m_owners > 0 && decodeNext(lock)) {
            }
        }
    }

    // The main thread's share of a frame, when there is no thread to do the work.
    void slice() {
        if constexpr (!kThreads) {
            std::unique_lock lock(m_mutex);
            if (m_owners == 0)
                return;
            const WallClock& clock = WallClock::current();
            const double started = clock.seconds();
            while (work(lock) && clock.seconds() - started < kSliceSeconds) {
            }
        }
    }

private:
    // One piece of the work, with the lock held on entry and on return (released while decoding):
    // the next whole decode, or else a turn for each stream. False when it found nothing to do.
    bool work(std::unique_lock<std::mutex>& lock) { return decodeNext(lock) || streamTurns(lock) > 0; }

    bool decodeNext(std::unique_lock<std::mutex>& lock) {
        if (m_queue.empty())
            return false;
        std::shared_ptr<const AudioClip> clip = m_queue.front().lock();
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        if (clip)
            clip->decodeNow();
        clip.reset();
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
        return true;
    }

    // A turn for each stream, in the order they came; the frames decoded. The list may change while
    // a turn is on (a stream cancelled, one added): at worst a stream waits a round.
    std::int64_t streamTurns(std::unique_lock<std::mutex>& lock) {
        std::int64_t decoded = 0;
        for (std::size_t i = 0; i < m_streams.size() && !m_stop; ++i) {
            ClipStream* stream = m_streams[i];
            m_turn = stream;
            lock.unlock();
            decoded += stream->fill(kStreamTurn);
            lock.lock();
            m_turn = nullptr;
            m_turnOver.notify_all();
        }
        return decoded;
    }

    // With an owner and something to do, the thread runs (at most one). Without threads the slices
    // of the frames to come take it up.
    void startLocked() {
        if (kThreads && m_owners > 0 && !m_running && (!m_queue.empty() || !m_streams.empty())) {
            m_running = true;
            m_thread = std::thread([this] { run(); });
        }
    }

    // Stops the thread after what it is doing and joins it; the queue and the streams stay for the
    // next owner. Under `m_owning` (or at exit), so no owner starts it again meanwhile.
    void stop() {
        std::thread thread;
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            thread = std::move(m_thread);
        }
        m_wake.notify_all();
        if (thread.joinable())
            thread.join();
        std::lock_guard lock(m_mutex);
        m_stop = false;
        m_running = false;
        m_idle.notify_all();
    }

    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (work(lock) || m_stop || !m_queue.empty())
                continue;
            // Every window is full: look again after a while, or at once when a decode comes.
            const auto more = [this] { return m_stop || !m_queue.empty(); };
            if (m_streams.empty())
                m_wake.wait(lock, [&] { return more() || !m_streams.empty(); });
            else
                m_wake.wait_for(lock, kStreamPoll, more);
        }
    }

    std::mutex m_owning; // one owner coming or going at a time
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle, m_turnOver;
    int m_owners = 0;
    // Weak: a clip dropped before its turn is not decoded at all.
    std::deque<std::weak_ptr<const AudioClip>> m_queue;
    // Plain: each stream takes itself off (cancel) before it goes.
    std::vector<ClipStream*> m_streams;
    ClipStream* m_turn = nullptr; // the stream being filled, outside the lock
    bool m_busy = false;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
};

Worker& worker() {
    static Worker instance;
    return instance;
}
} // namespace

Owner::Owner() {
    worker().own();
}

Owner::~Owner() {
    worker().disown();
}

void setAudible(bool audible) {
    g_audible.store(audible, std::memory_order_relaxed);
}

bool audible() {
    return g_audible.load(std::memory_order_relaxed);
}

void request(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || clip->streamed() || clip->decoded() || clip->failed() || !audible())
        return;
    worker().push(clip);
}

void stream(ClipStream& stream) {
    if (audible())
        worker().push(stream);
}

void cancel(ClipStream& stream) {
    worker().cancel(stream);
}

void runSlice() {
    worker().slice();
}

void waitIdle() {
    worker().waitIdle();
}

} // namespace Corvane::Velomir::Platform::ClipDecoder
