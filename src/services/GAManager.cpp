/*
 * Translates the game's events into calls on the platform's AnalyticsClient. The client is fetched
 * in awake, registration follows in start, and onDestroy unregisters before it drops the client.
 * Outside that span the post methods return without sending.
 */
#include "services/GAManager.h"

#include "platform/core/Engine.h"
#include "platform/services/AnalyticsClient.h"
#include "services/AnalyticsManager.h"

namespace Corvane::Velomir {

using namespace Platform;

void GAManager::awake() {
    m_client = &AnalyticsClient::of(engine());
    // The client is obtained from the engine and may already have been initialised elsewhere, so
    // this happens only when needed.
    if (!m_client->initialized())
        m_client->initialize();
}

void GAManager::start() {
    AnalyticsManager::Instance().AddPlugin(this);
}

void GAManager::onDestroy() {
    AnalyticsManager::Instance().RemovePlugin(this);
    m_client = nullptr;
}

void GAManager::PostProgressEvent(ProgressEventType type, const std::string& param) {
    if (!m_client)
        return;
    ProgressionStatus status = ProgressionStatus::Undefined;
    switch (type) {
    case ProgressEventType::Start:
        status = ProgressionStatus::Start;
        break;
    case ProgressEventType::Fail:
        status = ProgressionStatus::Fail;
        break;
    case ProgressEventType::Complete:
        status = ProgressionStatus::Complete;
        break;
    }
    m_client->addProgressionEvent(status, param);
}

void GAManager::PostResourceEvent(ResourceEventType type, const std::string& sourceName, int amount,
                                  const std::string& sourceOrUse, const std::string& desc, int balance) {
    if (!m_client)
        return;
    ResourceFlowType flow = ResourceFlowType::Undefined;
    if (type == ResourceEventType::Source)
        flow = ResourceFlowType::Source;
    else if (type == ResourceEventType::Sink)
        flow = ResourceFlowType::Sink;
    // The balance travels inside the item id: "Coin" with 120 left becomes "Coin_balance-120".
    m_client->addResourceEvent(flow, sourceName, static_cast<float>(amount), sourceOrUse,
                               desc + "_balance-" + std::to_string(balance));
}

} // namespace Corvane::Velomir
