#pragma once
// GL object names held by CPU-side resources (meshes, textures, shaders). Resources may outlive the
// GL context (static caches, a test that drops its window), so every name is tagged with the context
// that made it: a stale name is never used or deleted, and names of a live context are deleted by
// that context on its next frame rather than from whatever destructor drops the resource.
#include <cstdint>

namespace Corvane::Velomir::Platform::Gpu {

enum class Kind : std::uint8_t { Buffer, VertexArray, Texture, Program, Framebuffer, Renderbuffer };

// The live context's id, 0 when none is current.
std::uint64_t currentContext();

// Queues a name for deletion by the context that made it (ignored when that context is gone).
void release(Kind kind, std::uint32_t name, std::uint64_t context);

} // namespace Corvane::Velomir::Platform::Gpu
