#pragma once
// The facade through which the game reports progress and crystal flows. The analytics SDK of this
// build keeps the events locally (and in the log), in the order they were posted.
#include <string>
#include <vector>

namespace Corvane::Velomir {

enum class ProgressEventType { Start = 0, Fail = 1, Complete = 2 };

struct ProgressEvent {
    ProgressEventType type;
    std::string progression;
};

class AnalyticsManager {
public:
    static AnalyticsManager& Instance();

    void PostProgressEvent(ProgressEventType type, const std::string& progression);
    const std::vector<ProgressEvent>& progressEvents() const { return m_progress; }
    void clear() { m_progress.clear(); }

private:
    std::vector<ProgressEvent> m_progress;
};

} // namespace Corvane::Velomir
