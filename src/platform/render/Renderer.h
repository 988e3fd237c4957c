#pragma once
// The base of everything drawn in 3D: materials (one per sub-mesh), a sorting order among
// transparent objects, and the object's layer for the camera's culling mask and cull distances.
// Renderers take part while enabled and active.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/RenderContext.h"

namespace Corvane::Velomir::Platform {

class Renderer : public Component {
public:
    const std::vector<MaterialPtr>& materials() const { return m_materials; }
    void setMaterials(std::vector<MaterialPtr> materials);
    // The first material (shared with whoever else uses it), or nothing.
    const MaterialPtr& material() const;
    void setMaterial(MaterialPtr material);
    // A copy of the first material that belongs to this renderer alone, made on the first call.
    const MaterialPtr& instanceMaterial();

    // Among transparent objects, higher orders draw later (on top) whatever their distance.
    int sortingOrder = 0;

    int layer() const;
    // World-space bounds of what is drawn.
    virtual Bounds bounds() const = 0;
    // Submits this renderer's draws for one camera.
    virtual void collect(RenderContext& context) = 0;

protected:
    void onEnable() override;
    void onDisable() override;
    std::vector<MaterialPtr> m_materials;

private:
    bool m_ownsFirst = false;
};

} // namespace Corvane::Velomir::Platform
