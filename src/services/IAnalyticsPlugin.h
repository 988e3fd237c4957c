#pragma once
// One analytics back end: turns the game's events into that back end's calls.
#include <string>

#include "services/AnalyticsEventType.h"

namespace Corvane::Velomir {

class IAnalyticsPlugin {
public:
    virtual ~IAnalyticsPlugin() = default;
    virtual void PostProgressEvent(ProgressEventType type, const std::string& param) = 0;
    virtual void PostResourceEvent(ResourceEventType type, const std::string& sourceName, int amount,
                                   const std::string& sourceOrUse, const std::string& desc, int balance) = 0;
};

} // namespace Corvane::Velomir
