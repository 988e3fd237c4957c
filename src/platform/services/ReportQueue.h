#pragma once
// Hands an SDK's reports from its own threads to the main thread: any thread posts, the main thread
// runs what was posted, in the order it was posted, once per frame. The game's callbacks therefore
// run on the main thread only and lock nothing.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace Corvane::Velomir::Platform {

class ReportQueue {
public:
    using Report = std::function<void()>;

    // Any thread.
    void post(Report report);
    // Main thread: runs every report posted before the call, oldest first. Reports posted while
    // they run (by the callbacks, or by other threads) wait for the next dispatch.
    void dispatch();
    std::size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Report> m_pending;
    std::vector<Report> m_running;
    bool m_dispatching = false;
};

} // namespace Corvane::Velomir::Platform
