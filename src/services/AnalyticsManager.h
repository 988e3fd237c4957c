#pragma once
// The single entry point through which the game reports progress (levels started, failed and
// completed, tutorial steps) and every change of the crystal balance. Each event goes to every
// registered plugin, one after the other, on the caller's thread (the main thread). The manager
// catches nothing: a plugin that fails stops the delivery and the failure reaches the poster.
//
// The manager lives on the game's persistent objects and survives scene loads; a second one
// destroys its own object. Posters call AnalyticsManager::Instance() without checking; before the
// persistent objects exist that is a stand-in with no plugins, so an early event is kept in the
// record below but reaches no back end.
//
//   AnalyticsManager::Instance().PostProgressEvent(ProgressEventType::Start, "Level-" + ...);
//   AnalyticsManager::Instance().PostResourceEvent(ResourceEventType::Source, "Crystal", 50,
//                                                  "CoinAdReward", "Coin", gm.totalScore);
//
// The texts of the events are built with the helpers of services/AnalyticsEvents.h.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "services/AnalyticsEventType.h"
#include "services/IAnalyticsPlugin.h"

namespace Corvane::Velomir {

struct ProgressEvent {
    ProgressEventType type;
    std::string progression;
};

struct ResourceEvent {
    ResourceEventType type;
    std::string sourceName;
    int amount = 0;
    std::string sourceOrUse;
    std::string desc;
    int balance = 0;
};

class AnalyticsManager : public Platform::Component {
public:
    // The manager of the run, or nothing before the persistent objects are built.
    static AnalyticsManager* instance;
    // The manager of the run (the plugin-less stand-in before there is one).
    static AnalyticsManager& Instance();

    // Adding a plugin that is already there has no effect.
    void AddPlugin(IAnalyticsPlugin* plugin);
    // A plugin that goes away leaves the set (it must not be called once destroyed).
    void RemovePlugin(IAnalyticsPlugin* plugin);
    std::size_t PluginCount() const { return m_plugins.size(); }

    void PostProgressEvent(ProgressEventType type, const std::string& param);
    void PostResourceEvent(ResourceEventType type, const std::string& sourceName, int amount,
                           const std::string& sourceOrUse, const std::string& desc, int balance);

    // Every event posted through this manager, oldest first (the run's own record; tests read it).
    const std::vector<ProgressEvent>& progressEvents() const { return m_progress; }
    const std::vector<ResourceEvent>& resourceEvents() const { return m_resources; }
    void clear();

protected:
    void awake() override;
    void onDestroy() override;

private:
    std::vector<IAnalyticsPlugin*> m_plugins;
    std::vector<ProgressEvent> m_progress;
    std::vector<ResourceEvent> m_resources;
};

} // namespace Corvane::Velomir
