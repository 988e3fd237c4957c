#pragma once
// A mesh deformed by bones: each vertex follows up to four bone objects by weight (a book page
// bending over its spine, a plane model's moving parts). The bind poses record where the bones were
// when the mesh was authored; a bone that moves away from its bind pose carries its vertices along.
// Skinning runs on the CPU, only when a bone or the renderer moved, into a mesh of its own.
// Without bones it draws the shared mesh as it is.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace Corvane::Velomir::Platform {

class SkinnedMeshRenderer : public Renderer {
public:
    const MeshPtr& sharedMesh() const { return m_shared; }
    void setSharedMesh(MeshPtr mesh);

    // The bones in the order the mesh's bone indices count them; the bind poses are taken from
    // where the bones and this renderer are now.
    void setBones(const std::vector<SceneObject*>& bones);
    void setBones(const std::vector<SceneObject*>& bones, std::vector<glm::mat4> bindPoses);
    const std::vector<Ref<SceneObject>>& bones() const { return m_bones; }
    const std::vector<glm::mat4>& bindPoses() const { return m_bindPoses; }
    void bindCurrentPose();

    // The deformed mesh in this renderer's local space, brought up to date.
    const Mesh& bakeMesh();

    Bounds bounds() const override;
    void collect(RenderContext& context) override;

private:
    bool refreshSkin();
    MeshPtr m_shared;
    std::vector<Ref<SceneObject>> m_bones;
    std::vector<glm::mat4> m_bindPoses;
    std::vector<glm::mat4> m_palette;
    Mesh m_skinned{"Skinned"};
    std::uint64_t m_sourceVersion = 0;
    bool m_valid = false;
};

} // namespace Corvane::Velomir::Platform
