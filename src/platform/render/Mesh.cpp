/*
 * Holds vertex and index lists on the CPU together with cached bounds, a version number and the
 * handles of the GPU copy. Callers edit the public lists freely and then report the change, which
 * refreshes the bounds and raises the version so that the copy on the GPU counts as stale. Copies
 * take the lists but never the GPU handles, so each mesh releases only its own.
 */
#include "platform/render/Mesh.h"

#include "platform/render/GpuResource.h"

namespace Corvane::Velomir::Platform {

Mesh::Mesh(const Mesh& other)
    : name(other.name), positions(other.positions), normals(other.normals), colors(other.colors),
      uvs(other.uvs), boneIndices(other.boneIndices), boneWeights(other.boneWeights), indices(other.indices),
      subMeshes(other.subMeshes), dynamic(other.dynamic), m_bounds(other.m_bounds),
      m_boundedVertices(other.m_boundedVertices) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other)
        return *this;
    name = other.name;
    positions = other.positions;
    normals = other.normals;
    colors = other.colors;
    uvs = other.uvs;
    boneIndices = other.boneIndices;
    boneWeights = other.boneWeights;
    indices = other.indices;
    subMeshes = other.subMeshes;
    dynamic = other.dynamic;
    m_bounds = other.m_bounds;
    m_boundedVertices = other.m_boundedVertices;
    // The target keeps its own GPU objects; the raised version marks their contents as out of
    // date.
    ++m_version;
    return *this;
}

Mesh::~Mesh() {
    releaseGpu();
}

void Mesh::releaseGpu() {
    Gpu::release(Gpu::Kind::VertexArray, m_gpu.vao, m_gpu.context);
    Gpu::release(Gpu::Kind::Buffer, m_gpu.vbo, m_gpu.context);
    Gpu::release(Gpu::Kind::Buffer, m_gpu.ibo, m_gpu.context);
    m_gpu = {};
}

SubMesh Mesh::subMesh(std::size_t index) const {
    if (subMeshes.empty())
        return {0, static_cast<std::uint32_t>(indices.size())};
    // An index past the list yields a range of zero indices.
    return index < subMeshes.size() ? subMeshes[index] : SubMesh{};
}

void Mesh::markChanged() {
    recalculateBounds();
    ++m_version;
}

void Mesh::markAppended(std::size_t firstNew) {
    // With 100 vertices covered and 20 appended, firstNew is 100 and only the 20 are visited.
    // Passing 90 would not match, so everything is measured again.
    if (firstNew != m_boundedVertices || firstNew > positions.size()) {
        markChanged();
        return;
    }
    for (std::size_t i = firstNew; i < positions.size(); ++i)
        m_bounds.encapsulate(positions[i]);
    m_boundedVertices = positions.size();
    ++m_version;
}

void Mesh::recalculateBounds() {
    // Starting from an empty box lets the bounds shrink as well as grow.
    m_bounds = {};
    for (const auto& p : positions)
        m_bounds.encapsulate(p);
    m_boundedVertices = positions.size();
}

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size())
            continue;
        // The cross product is left unnormalised: its length is twice the triangle's area, which
        // gives large faces their greater weight.
        glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        float len = glm::length(n);
        // Vertices used by no face, or whose faces cancel out, point up instead of dividing by
        // almost zero.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
    ++m_version;
}

void Mesh::clear() {
    positions.clear();
    normals.clear();
    colors.clear();
    uvs.clear();
    boneIndices.clear();
    boneWeights.clear();
    indices.clear();
    subMeshes.clear();
    markChanged();
}

} // namespace Corvane::Velomir::Platform
