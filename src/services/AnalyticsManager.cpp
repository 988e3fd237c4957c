#include "services/AnalyticsManager.h"

#include "platform/core/Log.h"

namespace Corvane::Velomir {

AnalyticsManager& AnalyticsManager::Instance() {
    static AnalyticsManager manager;
    return manager;
}

void AnalyticsManager::PostProgressEvent(ProgressEventType type, const std::string& progression) {
    static constexpr const char* kNames[] = {"Start", "Fail", "Complete"};
    m_progress.push_back({type, progression});
    Platform::Log::info(std::string("Analytics progress ") + kNames[static_cast<int>(type)] + " " +
                        progression);
}

} // namespace Corvane::Velomir
