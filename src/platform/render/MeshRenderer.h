#pragma once
// Draws a mesh with its materials (material i on sub-mesh i; the last one repeats for the rest).
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace Corvane::Velomir::Platform {

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr mesh, MaterialPtr material) : m_mesh(std::move(mesh)) {
        setMaterial(std::move(material));
    }

    const MeshPtr& mesh() const { return m_mesh; }
    void setMesh(MeshPtr mesh) { m_mesh = std::move(mesh); }

    Bounds bounds() const override;
    void collect(RenderContext& context) override;

private:
    MeshPtr m_mesh;
};

} // namespace Corvane::Velomir::Platform
