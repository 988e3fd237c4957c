/*
 * Turns progress and resource events into a name and one parameter string, which Send hands to the
 * Android activity. The activity is fetched in awake, so that has to run before an event is
 * posted. Events arrive from AnalyticsManager once the plugin has been added there, and onDestroy
 * takes it out again.
 */
#include "services/ALManager.h"

#include "services/AnalyticsManager.h"

namespace Corvane::Velomir {

void ALManager::awake() {
    m_activity = Platform::ActivityBridge::currentActivity();
}

void ALManager::onDestroy() {
    // Registered or not, it must not be called once gone.
    AnalyticsManager::Instance().RemovePlugin(this);
}

void ALManager::PostProgressEvent(ProgressEventType type, const std::string& param) {
    std::string name;
    switch (type) {
    case ProgressEventType::Start:
        name = "LevelStart";
        break;
    case ProgressEventType::Fail:
        name = "LevelFailed";
        break;
    case ProgressEventType::Complete:
        name = "LevelComplete";
        break;
    }
    Send(name, param);
}

void ALManager::PostResourceEvent(ResourceEventType type, const std::string& sourceName, int amount,
                                  const std::string& sourceOrUse, const std::string& desc, int balance) {
    std::string name;
    // The parameter grows left to right: 50 crystals from "CoinAdReward", described as "Coin" and
    // leaving 120, give "Amount-50_Source-CoinAdReward_desc-Coin_balance-120".
    std::string parameter = "Amount-" + std::to_string(amount);
    if (type == ResourceEventType::Source) {
        name = "Collect_" + sourceName;
        parameter += "_Source-" + sourceOrUse;
    } else if (type == ResourceEventType::Sink) {
        name = "Spend_" + sourceName;
        parameter += "_Usage-" + sourceOrUse;
    }
    parameter += "_desc-" + desc + "_balance-" + std::to_string(balance);
    Send(name, parameter);
}

void ALManager::Send(const std::string& eventName, const std::string& parameter) {
    m_activity.call("sendAppLogEvent", {eventName, parameter});
}

} // namespace Corvane::Velomir
