#pragma once
// The analytics plugin over the analytics SDK (the platform's AnalyticsClient). It initialises the
// SDK when it is created (the SDK reads its own settings; no keys live in the game) and registers
// with the analytics manager when it starts.
#include "platform/core/Component.h"
#include "services/IAnalyticsPlugin.h"

namespace Corvane::Velomir {
namespace Platform {
class AnalyticsClient;
}

class GAManager : public Platform::Component, public IAnalyticsPlugin {
public:
    // One SDK progression event: status Start, Fail or Complete, the param as its only string.
    void PostProgressEvent(ProgressEventType type, const std::string& param) override;
    // One SDK resource event: Source or Sink (any other value: the SDK's undefined flow type),
    // the amount as a float, item id = desc + "_balance-" + balance.
    void PostResourceEvent(ResourceEventType type, const std::string& sourceName, int amount,
                           const std::string& sourceOrUse, const std::string& desc, int balance) override;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    Platform::AnalyticsClient* m_client = nullptr;
};

} // namespace Corvane::Velomir
