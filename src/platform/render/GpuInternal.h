#pragma once
// The render device's side of GpuResource.h (not for use outside the renderer).
#include <cstdint>
#include <vector>

#include "platform/render/GpuResource.h"

namespace Corvane::Velomir::Platform::Gpu {

struct PendingRelease {
    Kind kind;
    std::uint32_t name;
};

std::uint64_t newContextId();
// 0 when the context is gone (pending names are dropped with it).
void setCurrentContext(std::uint64_t context);
std::vector<PendingRelease>& pendingReleases();

} // namespace Corvane::Velomir::Platform::Gpu
