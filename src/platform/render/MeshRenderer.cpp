/*
 * Turns a mesh into one draw per sub-mesh, all sharing the object's world matrix and the whole
 * mesh's world box.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

Bounds MeshRenderer::bounds() const {
    if (!m_mesh)
        return {};
    return m_mesh->bounds().transformed(transform().localToWorldMatrix());
}

void MeshRenderer::collect(RenderContext& context) {
    if (!m_mesh || m_materials.empty() || m_mesh->indices.empty())
        return;
    glm::mat4 model = transform().localToWorldMatrix();
    Bounds world = m_mesh->bounds().transformed(model);
    int lyr = layer();
    std::size_t count = m_mesh->subMeshCount();
    for (std::size_t i = 0; i < count; ++i) {
        // With two materials and four sub-meshes the picks are 0, 1, 1, 1; a null material leaves
        // its sub-mesh undrawn.
        const MaterialPtr& m = m_materials[std::min(i, m_materials.size() - 1)];
        if (m)
            context.submit(*m_mesh, static_cast<std::uint32_t>(i), *m, model, world, lyr, sortingOrder);
    }
}

} // namespace Corvane::Velomir::Platform
