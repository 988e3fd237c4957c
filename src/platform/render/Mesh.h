#pragma once
// Triangle meshes: positions, normals, vertex colours, texture coordinates, optional bone weights,
// indices in sub-meshes (one material each). Triangles wind clockwise seen from their front, so a
// face's normal is cross(b - a, c - a) in the engine's left-handed frame (+x right, +y up, +z forward).
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Bounds.h"

namespace Corvane::Velomir::Platform {

struct SubMesh {
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name(std::move(name)) {}
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    ~Mesh();

    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals; // empty: computed on upload
    std::vector<glm::vec4> colors;  // empty: white
    std::vector<glm::vec2> uvs;     // empty: zero
    // Up to four bones per vertex (SkinnedMeshRenderer); both empty for rigid meshes.
    std::vector<glm::uvec4> boneIndices;
    std::vector<glm::vec4> boneWeights;
    std::vector<std::uint32_t> indices;
    // Empty: one sub-mesh over all indices.
    std::vector<SubMesh> subMeshes;
    // Rebuilt often (lines, particles, skinning): kept in a stream buffer.
    bool dynamic = false;
    // Its place in the order meshes were first drawn (0: never drawn; a copy starts again at 0), the
    // opaque draws' sort key beside the material's.
    mutable std::uint64_t drawOrder = 0;

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t subMeshCount() const { return subMeshes.empty() ? 1 : subMeshes.size(); }
    SubMesh subMesh(std::size_t index) const;

    // Call after changing the vertex or index lists: refreshes the bounds and re-uploads on next draw.
    void markChanged();
    // Call after appending vertices (from `firstNew` on) to lists that were otherwise left alone: the
    // bounds grow by the new vertices only, so merging thousands of props into one mesh stays linear.
    // Falls back to a full refresh when the bounds did not cover exactly the earlier vertices.
    void markAppended(std::size_t firstNew);
    std::uint64_t version() const { return m_version; }
    const Bounds& bounds() const { return m_bounds; }
    void recalculateBounds();
    // Smooth normals: each vertex takes the area-weighted average of its faces.
    void recalculateNormals();
    void clear();

    // GL state of this mesh; owned by the render device.
    struct GpuState {
        std::uint32_t vao = 0, vbo = 0, ibo = 0;
        std::uint64_t context = 0;
        std::uint64_t uploadedVersion = 0;
        std::size_t vertexCapacity = 0, indexCapacity = 0;
    };
    GpuState& gpu() const { return m_gpu; }

private:
    void releaseGpu();
    Bounds m_bounds;
    std::size_t m_boundedVertices = 0; // how many leading positions m_bounds covers
    std::uint64_t m_version = 1;
    mutable GpuState m_gpu;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace Corvane::Velomir::Platform
