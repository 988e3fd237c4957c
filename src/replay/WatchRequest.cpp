/*
 * Holds one pending watch request and the journaling flag as state shared by the whole process.
 */
#include "replay/WatchRequest.h"

namespace Corvane::Velomir::Replay {

namespace {
// Main thread only, like the game that asks.
std::optional<WatchRequest> g_request;
bool g_journaling = false;
} // namespace

void SetJournaling(bool journaling) {
    g_journaling = journaling;
}

bool Journaling() {
    return g_journaling;
}

// A newer request replaces one not yet taken.
void RequestWatch(const WatchRequest& request) {
    g_request = request;
}

bool WatchRequested() {
    return g_request.has_value();
}

// Copied out before the reset, so a second call gets none.
std::optional<WatchRequest> TakeWatchRequest() {
    std::optional<WatchRequest> request = g_request;
    g_request.reset();
    return request;
}

} // namespace Corvane::Velomir::Replay
