#include "platform/audio/ClipDecoder.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Corvane::Velomir::Platform::ClipDecoder {

namespace {
std::atomic<bool> g_audible{true};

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

    void waitIdle() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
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
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    // Weak: a clip dropped before its turn is not decoded at all.
    std::deque<std::weak_ptr<const AudioClip>> m_queue;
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
    if (!clip || clip->decoded() || clip->failed() || !audible())
        return;
    worker().push(clip);
}

void waitIdle() {
    worker().waitIdle();
}

} // namespace Corvane::Velomir::Platform::ClipDecoder
