#include "platform/audio/ClipDecoder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Corvane::Velomir::Platform::ClipDecoder {

namespace {
std::atomic<bool> g_audible{true};

// Frames one stream is given in a turn, so that several streams and the whole decodes take turns.
constexpr std::int64_t kStreamTurn = 4096;
// How often a full window is looked at again: the voice cannot call (it never locks), and a few
// seconds of window are far more than this.
constexpr auto kStreamPoll = std::chrono::milliseconds(10);

class Worker {
public:
    ~Worker() {
        {
            std::lock_guard lock(m_mutex);
            m_queue.clear();
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void push(const std::shared_ptr<const AudioClip>& clip) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(clip);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
    }

    void push(const std::shared_ptr<ClipStream>& stream) {
        {
            std::lock_guard lock(m_mutex);
            m_streams.push_back(stream);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
    }

    void waitIdle() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    void run() {
        std::vector<std::weak_ptr<ClipStream>> turn;
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_stop)
                return;
            if (!m_queue.empty()) {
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
                continue;
            }
            // The streams still held by somebody get a turn each; the rest are forgotten.
            std::erase_if(m_streams, [](const std::weak_ptr<ClipStream>& w) { return w.expired(); });
            turn.assign(m_streams.begin(), m_streams.end());
            lock.unlock();
            std::int64_t decoded = 0;
            for (const auto& weak : turn) {
                // Held only for its own turn, and skipped once its voice has let go of it: a stream
                // nobody will hear is not worth a read (nor a warning about a file gone since).
                std::shared_ptr<ClipStream> s = weak.lock();
                if (s && s.use_count() > 1)
                    decoded += s->fill(kStreamTurn);
            }
            lock.lock();
            if (decoded == 0 && !m_stop && m_queue.empty()) {
                if (m_streams.empty())
                    m_wake.wait(lock, [this] { return m_stop || !m_queue.empty() || !m_streams.empty(); });
                else
                    m_wake.wait_for(lock, kStreamPoll);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    // Weak: a clip dropped before its turn is not decoded at all.
    std::deque<std::weak_ptr<const AudioClip>> m_queue;
    std::vector<std::weak_ptr<ClipStream>> m_streams;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

Worker& worker() {
    static Worker instance;
    return instance;
}
} // namespace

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

void stream(const std::shared_ptr<ClipStream>& stream) {
    if (stream && audible())
        worker().push(stream);
}

void waitIdle() {
    worker().waitIdle();
}

} // namespace Corvane::Velomir::Platform::ClipDecoder
