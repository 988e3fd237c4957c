#pragma once
// A mesh drawn in several levels of detail: the level is picked per camera from the distance between
// the camera and the nearest point of the renderer's bounds, so a large piece of ground drawn from
// far away costs a fraction of its triangles. Levels are added from the most detailed; each is used
// up to its distance, the last one beyond.
//
//   auto& lod = object.addComponent<LodMeshRenderer>(material);
//   lod.addLevel(fine, 800.0f);
//   lod.addLevel(coarse, 1600.0f);
//   lod.addLevel(coarsest);            // everything further
#include <limits>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace Corvane::Velomir::Platform {

class LodMeshRenderer : public Renderer {
public:
    struct Level {
        MeshPtr mesh;
        float maxDistance;
    };

    LodMeshRenderer() = default;
    explicit LodMeshRenderer(MaterialPtr material) { setMaterial(std::move(material)); }

    void addLevel(MeshPtr mesh, float maxDistance = std::numeric_limits<float>::max());
    const std::vector<Level>& levels() const { return m_levels; }
    // The level drawn for a camera at `cameraPosition` (world space); -1 without levels.
    int levelFor(const glm::vec3& cameraPosition) const;

    Bounds bounds() const override;
    void collect(RenderContext& context) override;

    // Off: drawn whether or not the camera sees it (to compare a view against the culled one).
    bool frustumCulling = true;

private:
    int pick(float distance) const;
    std::vector<Level> m_levels;
    // Bounds of every level together, in the object's space.
    Bounds m_localBounds;
};

} // namespace Corvane::Velomir::Platform
