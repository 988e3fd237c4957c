#pragma once
// One camera's pass as renderers see it: the camera's frame, culling, and the list that renderers
// submit their draws to.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace Corvane::Velomir::Platform {

class Camera;

struct DrawItem {
    const Mesh* mesh = nullptr;
    std::uint32_t subMesh = 0;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    float distance = 0.0f; // from the camera, for back-to-front sorting
    int sortingOrder = 0;
    std::uint32_t sequence = 0;                     // submission order, keeps sorting stable
    std::uint64_t materialOrder = 0, meshOrder = 0; // `drawOrder` of each, for sorting
};

class RenderContext {
public:
    const Camera* camera = nullptr;
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 cameraForward{0, 0, 1};
    glm::vec3 cameraUp{0, 1, 0};
    glm::vec3 cameraRight{1, 0, 0};
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    float time = 0.0f;

    // Sets the camera's frame and clears the list.
    void begin(const Camera& camera);
    // A pass with no camera that takes every draw, every level of detail included: what a scene
    // could draw, to put it on the device before it is first shown.
    void beginEverything();
    bool everything() const { return m_everything; }
    // Inside the view frustum and within the layer's cull distance.
    bool visible(const Bounds& worldBounds, int layer) const;
    // Adds a draw when visible (screen-space materials always are).
    void submit(const Mesh& mesh, std::uint32_t subMesh, const Material& material, const glm::mat4& model,
                const Bounds& worldBounds, int layer, int sortingOrder = 0);

    std::vector<DrawItem> items;
    std::uint32_t culled = 0;

private:
    std::array<glm::vec4, 6> m_planes{};
    bool m_everything = false;
};

} // namespace Corvane::Velomir::Platform
