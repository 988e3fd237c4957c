#include "services/AnalyticsManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir {

AnalyticsManager* AnalyticsManager::instance = nullptr;

AnalyticsManager& AnalyticsManager::Instance() {
    if (instance)
        return *instance;
    static AnalyticsManager standIn;
    return standIn;
}

void AnalyticsManager::awake() {
    if (instance && instance != this) {
        engine().destroy(object());
        return;
    }
    instance = this;
}

void AnalyticsManager::onDestroy() {
    // A duplicate being destroyed must not unset the manager that is in use.
    if (instance == this)
        instance = nullptr;
}

void AnalyticsManager::AddPlugin(IAnalyticsPlugin* plugin) {
    // A plugin listed twice would receive each event twice.
    if (plugin && std::find(m_plugins.begin(), m_plugins.end(), plugin) == m_plugins.end())
        m_plugins.push_back(plugin);
}

void AnalyticsManager::RemovePlugin(IAnalyticsPlugin* plugin) {
    m_plugins.erase(std::remove(m_plugins.begin(), m_plugins.end(), plugin), m_plugins.end());
}

void AnalyticsManager::clear() {
    m_progress.clear();
    m_resources.clear();
}

// A plugin may add or remove plugins while it handles an event: the delivery walks a copy.
void AnalyticsManager::PostProgressEvent(ProgressEventType type, const std::string& param) {
    // Recorded before delivery, so the event stays in the record even if a plugin throws.
    m_progress.push_back({type, param});
    std::vector<IAnalyticsPlugin*> plugins = m_plugins;
    // The second lookup skips a plugin that an earlier one removed during this event, whose
    // pointer may no longer be valid. A plugin added meanwhile first hears the next event.
    for (IAnalyticsPlugin* plugin : plugins)
        if (std::find(m_plugins.begin(), m_plugins.end(), plugin) != m_plugins.end())
            plugin->PostProgressEvent(type, param);
}

void AnalyticsManager::PostResourceEvent(ResourceEventType type, const std::string& sourceName, int amount,
                                         const std::string& sourceOrUse, const std::string& desc,
                                         int balance) {
    m_resources.push_back({type, sourceName, amount, sourceOrUse, desc, balance});
    std::vector<IAnalyticsPlugin*> plugins = m_plugins;
    for (IAnalyticsPlugin* plugin : plugins)
        if (std::find(m_plugins.begin(), m_plugins.end(), plugin) != m_plugins.end())
            plugin->PostResourceEvent(type, sourceName, amount, sourceOrUse, desc, balance);
}

} // namespace Corvane::Velomir
