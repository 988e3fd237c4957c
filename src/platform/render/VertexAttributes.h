#pragma once
// The vertex attribute locations the renderer feeds and the shaders read. The renderer's vertex
// layouts use these numbers, and the shared shader prelude defines them for GLSL (A_POSITION,
// A_NORMAL, A_COLOR, A_UV, A_MODEL0 .. A_MODEL3), so a shader never spells a location itself.
#include <cstdint>

namespace Corvane::Velomir::Platform::VertexAttribute {

constexpr std::uint32_t Position = 0; // vec3, object space (clip space for screen quads)
constexpr std::uint32_t Normal = 1;   // vec3; meshes without normals read (0, 1, 0)
constexpr std::uint32_t Color = 2;    // vec4; meshes without colours read white
constexpr std::uint32_t Uv = 3;       // vec2
// The model matrix, one column per location from Model to Model + ModelColumns - 1: per instance
// for instanced draws, a constant for single draws.
constexpr std::uint32_t Model = 4;
constexpr std::uint32_t ModelColumns = 4;

} // namespace Corvane::Velomir::Platform::VertexAttribute
