/*
 * Keeps meshes with distance limits and submits the one whose limit covers the distance from the
 * camera to the object's world box, or all of them when the context asks for everything. The
 * public query and the draw share one choice function, so they agree on the level for a given
 * camera. One box around all the levels serves both culling and distance, so a level change never
 * shifts it.
 */
#include "platform/render/LodMeshRenderer.h"

#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

void LodMeshRenderer::addLevel(MeshPtr mesh, float maxDistance) {
    if (!mesh)
        return;
    // Must come before the move below, which leaves mesh null.
    m_localBounds.encapsulate(mesh->bounds());
    m_levels.push_back({std::move(mesh), maxDistance});
}

namespace {
// Inside the box the distance is zero: the finest level.
float distanceToBox(const Bounds& box, const glm::vec3& point) {
    return glm::length(glm::clamp(point, box.min, box.max) - point);
}
} // namespace

int LodMeshRenderer::levelFor(const glm::vec3& cameraPosition) const {
    if (m_levels.empty())
        return -1;
    return pick(distanceToBox(bounds(), cameraPosition));
}

int LodMeshRenderer::pick(float distance) const {
    // The first limit that fits wins, so levels must be added with rising distances. With limits
    // 800, 1600 and max, a distance of 800 gives level 0, 801 gives 1 and 5000 gives 2; the last
    // limit is never compared.
    for (std::size_t i = 0; i + 1 < m_levels.size(); ++i)
        if (distance <= m_levels[i].maxDistance)
            return static_cast<int>(i);
    return static_cast<int>(m_levels.size() - 1);
}

Bounds LodMeshRenderer::bounds() const {
    return m_localBounds.transformed(transform().localToWorldMatrix());
}

void LodMeshRenderer::collect(RenderContext& context) {
    if (m_levels.empty() || m_materials.empty())
        return;
    glm::mat4 model = transform().localToWorldMatrix();
    Bounds world = m_localBounds.transformed(model);
    int lyr = layer();
    // Cull before choosing: a chunk behind the camera costs one box test.
    if (frustumCulling && !context.visible(world, lyr)) {
        ++context.culled;
        return;
    }
    const int level = pick(distanceToBox(world, context.cameraPosition));
    const int last = context.everything() ? static_cast<int>(m_levels.size()) - 1 : level;
    for (int l = context.everything() ? 0 : level; l <= last; ++l) {
        const Mesh& mesh = *m_levels[static_cast<std::size_t>(l)].mesh;
        if (mesh.indices.empty())
            continue;
        std::size_t count = mesh.subMeshCount();
        for (std::size_t i = 0; i < count; ++i) {
            // Sub-meshes beyond the material list share its last entry: with two materials,
            // sub-mesh 3 uses material 1. A null entry skips its sub-mesh.
            const MaterialPtr& m = m_materials[std::min(i, m_materials.size() - 1)];
            if (m)
                context.submit(mesh, static_cast<std::uint32_t>(i), *m, model, world, lyr, sortingOrder);
        }
    }
}

} // namespace Corvane::Velomir::Platform
