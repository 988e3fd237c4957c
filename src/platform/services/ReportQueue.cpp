#include "platform/services/ReportQueue.h"

#include "platform/core/Log.h"

namespace Corvane::Velomir::Platform {

void ReportQueue::post(Report report) {
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(report));
}

void ReportQueue::dispatch() {
    // A callback that dispatches again (a nested frame in a test) must not run reports twice.
    if (m_dispatching)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_running.swap(m_pending);
    }
    m_dispatching = true;
    // Each report runs outside the lock: a callback may call the SDK, which posts again.
    for (std::size_t i = 0; i < m_running.size(); ++i) {
        Report report = std::move(m_running[i]);
        if (report)
            report();
    }
    m_running.clear();
    m_dispatching = false;
}

std::size_t ReportQueue::pending() const {
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}

} // namespace Corvane::Velomir::Platform
