/*
 * Deforms a shared mesh on the CPU and submits the result. Changing the mesh, bones or bind poses
 * only marks the skinned copy stale; refreshSkin does the work when bakeMesh or collect asks for
 * it. It builds one matrix per bone, compares them with those of the last run, and rewrites the
 * vertices only if something differs. When there is nothing to skin, the shared mesh is drawn
 * instead.
 */
#include "platform/render/SkinnedMeshRenderer.h"

namespace Corvane::Velomir::Platform {

void SkinnedMeshRenderer::setSharedMesh(MeshPtr mesh) {
    m_shared = std::move(mesh);
    m_valid = false;
}

void SkinnedMeshRenderer::setBones(const std::vector<SceneObject*>& bones) {
    m_bones.assign(bones.begin(), bones.end());
    bindCurrentPose();
}

void SkinnedMeshRenderer::setBones(const std::vector<SceneObject*>& bones, std::vector<glm::mat4> bindPoses) {
    m_bones.assign(bones.begin(), bones.end());
    m_bindPoses = std::move(bindPoses);
    // Missing poses become identity and extra ones are dropped: three bones given two poses leave
    // the third bone with identity.
    m_bindPoses.resize(m_bones.size(), glm::mat4(1.0f));
    m_valid = false;
}

void SkinnedMeshRenderer::bindCurrentPose() {
    glm::mat4 self = transform().localToWorldMatrix();
    m_bindPoses.clear();
    // Takes this renderer's space to the bone's. With the renderer at the origin and a bone at x =
    // 2 this is a shift by -2; if the bone then moves to x = 5, refreshSkin gets 5 - 2 = 3 and
    // moves its vertices by 3.
    for (const auto& b : m_bones)
        m_bindPoses.push_back(b ? glm::inverse(b->transform().localToWorldMatrix()) * self : glm::mat4(1.0f));
    m_valid = false;
}

bool SkinnedMeshRenderer::refreshSkin() {
    if (!m_shared || m_bones.empty())
        return false;
    // Bone matrices relative to this renderer: identity for a bone still at its bind pose.
    glm::mat4 toLocal = glm::inverse(transform().localToWorldMatrix());
    std::size_t n = m_bones.size();
    // The palette size must be compared before the resize below makes the two equal.
    bool changed = !m_valid || m_sourceVersion != m_shared->version() || m_palette.size() != n;
    m_palette.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A destroyed bone leaves its vertices where the mesh has them.
        glm::mat4 p = m_bones[i] ? toLocal * m_bones[i]->transform().localToWorldMatrix() * m_bindPoses[i]
                                 : glm::mat4(1.0f);
        if (p != m_palette[i]) {
            m_palette[i] = p;
            changed = true;
        }
    }
    if (!changed)
        return true;

    const Mesh& src = *m_shared;
    if (m_sourceVersion != src.version() || m_skinned.positions.size() != src.positions.size()) {
        m_skinned.colors = src.colors;
        m_skinned.uvs = src.uvs;
        m_skinned.indices = src.indices;
        m_skinned.subMeshes = src.subMeshes;
        m_skinned.positions.resize(src.positions.size());
        m_skinned.normals.resize(src.positions.size());
        m_skinned.dynamic = true;
    }
    // Without an index and weight entry for each vertex, the vertices are copied undeformed.
    bool weighted =
        src.boneIndices.size() == src.positions.size() && src.boneWeights.size() == src.positions.size();
    for (std::size_t v = 0; v < src.positions.size(); ++v) {
        glm::vec3 p = src.positions[v];
        glm::vec3 nrm = v < src.normals.size() ? src.normals[v] : glm::vec3(0, 1, 0);
        if (!weighted) {
            m_skinned.positions[v] = p;
            m_skinned.normals[v] = nrm;
            continue;
        }
        glm::mat4 m(0.0f);
        float total = 0.0f;
        for (int k = 0; k < 4; ++k) {
            float w = src.boneWeights[v][k];
            std::uint32_t bi = src.boneIndices[v][k];
            if (w <= 0.0f || bi >= n)
                continue;
            m += m_palette[bi] * w;
            total += w;
        }
        if (total <= 1e-6f) {
            m_skinned.positions[v] = p;
            m_skinned.normals[v] = nrm;
            continue;
        }
        // Dividing by the weight actually used stops a vertex from shrinking towards the origin
        // when its weights do not add up to 1 or a bone index was skipped: 0.5 and 0.25 count as
        // 2/3 and 1/3.
        m /= total;
        m_skinned.positions[v] = glm::vec3(m * glm::vec4(p, 1.0f));
        glm::vec3 tn = glm::mat3(m) * nrm;
        float len = glm::length(tn);
        m_skinned.normals[v] = len > 1e-9f ? tn / len : nrm;
    }
    m_skinned.markChanged();
    m_sourceVersion = src.version();
    m_valid = true;
    return true;
}

const Mesh& SkinnedMeshRenderer::bakeMesh() {
    static const Mesh empty;
    if (refreshSkin())
        return m_skinned;
    return m_shared ? *m_shared : empty;
}

// Does no skinning itself: it reports the pose of the last refresh, or the shared mesh while the
// skinned copy is stale.
Bounds SkinnedMeshRenderer::bounds() const {
    const Mesh* m = m_valid && !m_bones.empty() ? &m_skinned : m_shared.get();
    if (!m)
        return {};
    return m->bounds().transformed(transform().localToWorldMatrix());
}

void SkinnedMeshRenderer::collect(RenderContext& context) {
    if (!m_shared || m_materials.empty())
        return;
    const Mesh& mesh = bakeMesh();
    if (mesh.indices.empty())
        return;
    glm::mat4 model = transform().localToWorldMatrix();
    Bounds world = mesh.bounds().transformed(model);
    std::size_t count = mesh.subMeshCount();
    for (std::size_t i = 0; i < count; ++i) {
        // Sub-meshes beyond the material list use the last material: three sub-meshes with two
        // materials take 0, 1, 1. A null entry skips its sub-mesh.
        const MaterialPtr& m = m_materials[std::min(i, m_materials.size() - 1)];
        if (m)
            context.submit(mesh, static_cast<std::uint32_t>(i), *m, model, world, layer(), sortingOrder);
    }
}

} // namespace Corvane::Velomir::Platform
