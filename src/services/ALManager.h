#pragma once
// The app-log plugin: formats events for the Java method "sendAppLogEvent" (two strings) of the
// app's Android activity. It obtains the activity when it is created but does not register itself:
// as the game is configured, only the SDK plugin reports, and a build that wants app logs adds this
// one with AnalyticsManager::AddPlugin.
#include "platform/core/Component.h"
#include "platform/services/ActivityBridge.h"
#include "services/IAnalyticsPlugin.h"

namespace Corvane::Velomir {

class ALManager : public Platform::Component, public IAnalyticsPlugin {
public:
    // "LevelStart", "LevelFailed" or "LevelComplete" with the param.
    void PostProgressEvent(ProgressEventType type, const std::string& param) override;
    // "Collect_" or "Spend_" + sourceName with
    // "Amount-<amount>_Source-<sourceOrUse>_desc-<desc>_balance-<balance>" ("_Usage-" when spent).
    void PostResourceEvent(ResourceEventType type, const std::string& sourceName, int amount,
                           const std::string& sourceOrUse, const std::string& desc, int balance) override;

protected:
    void awake() override;
    void onDestroy() override;

private:
    void Send(const std::string& eventName, const std::string& parameter);
    Platform::JavaObject m_activity;
};

} // namespace Corvane::Velomir
