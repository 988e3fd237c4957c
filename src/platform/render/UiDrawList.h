#pragma once
// What the UI hands the renderer each frame: coloured, textured triangles in batches of one texture
// and material, in drawing order. Positions are frame pixels (origin bottom left) for screen-space
// canvases and world units for world-space ones.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace Corvane::Velomir::Platform {

class Camera;

struct UiVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

struct UiBatch {
    const Texture* texture = nullptr;   // nothing: white
    const Material* material = nullptr; // nothing: the built-in UI material
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
};

class UiDrawList {
public:
    void clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
    bool empty() const { return indices.empty(); }
    // Corners in order around the quad.
    void addQuad(const UiVertex& a, const UiVertex& b, const UiVertex& c, const UiVertex& d,
                 const Texture* texture, const Material* material = nullptr);
    void addTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, const Texture* texture,
                     const Material* material = nullptr);

    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiBatch> batches;

private:
    void extend(const Texture* texture, const Material* material, std::uint32_t count);
};

// Implemented by the UI: fills the lists a frame draws.
class UiRenderHook {
public:
    virtual ~UiRenderHook() = default;
    // UI that belongs to a camera, drawn right after that camera's scene: `screen` in frame pixels
    // (canvases placed in front of the camera), `world` in world space (depth-tested against the scene).
    virtual void collectCameraUi(const Camera& camera, UiDrawList& screen, UiDrawList& world) = 0;
    // UI over everything, in frame pixels.
    virtual void collectOverlayUi(glm::ivec2 frameSize, UiDrawList& overlay) = 0;
    // A screen of the platform's that covers the game (a rewarded video), drawn after the fades too.
    virtual void collectCoverUi(glm::ivec2 /*frameSize*/, UiDrawList& /*cover*/) {}
};

} // namespace Corvane::Velomir::Platform
