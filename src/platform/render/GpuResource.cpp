/*
 * Queues GL names dropped by resources until the render device collects them through
 * pendingReleases(), all in plain globals without locking. Names whose context is not the current
 * one are ignored.
 */
#include "platform/render/GpuResource.h"

#include <vector>

#include "platform/render/GpuInternal.h"

namespace Corvane::Velomir::Platform::Gpu {

namespace {
std::uint64_t g_current = 0;
std::uint64_t g_counter = 0;
std::vector<PendingRelease> g_pending;
} // namespace

std::uint64_t currentContext() {
    return g_current;
}

void release(Kind kind, std::uint32_t name, std::uint64_t context) {
    if (name != 0 && context != 0 && context == g_current)
        g_pending.push_back({kind, name});
}

std::uint64_t newContextId() {
    // Counting starts at 1, leaving 0 to mean no context.
    return ++g_counter;
}
void setCurrentContext(std::uint64_t context) {
    g_current = context;
    if (context == 0)
        g_pending.clear();
}
std::vector<PendingRelease>& pendingReleases() {
    return g_pending;
}

} // namespace Corvane::Velomir::Platform::Gpu
