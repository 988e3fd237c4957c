/*
 * Gathers the draws of one pass. A pass starts with begin or beginEverything, which empties the
 * draw list and sets the culling state; renderers then call submit, which drops what visible
 * rejects and appends the rest as draw items. The Renderer half keeps the material list, with a
 * flag telling whether the first material is a private copy, and lists the renderer in the scene
 * while it is enabled.
 */
#include "platform/render/Renderer.h"

#include <atomic>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderScene.h"

namespace Corvane::Velomir::Platform {

// ---- RenderContext

void RenderContext::beginEverything() {
    camera = nullptr;
    view = projection = viewProjection = glm::mat4(1.0f);
    items.clear();
    culled = 0;
    m_everything = true;
}

void RenderContext::begin(const Camera& cam) {
    camera = &cam;
    m_everything = false;
    const Transform& t = cam.transform();
    cameraPosition = t.position();
    cameraForward = t.forward();
    cameraUp = t.up();
    cameraRight = t.right();
    view = cam.viewMatrix();
    projection = cam.projectionMatrix();
    viewProjection = projection * view;
    items.clear();
    culled = 0;
    // Frustum planes (inside where dot(plane, p) >= 0), from the rows of the view-projection.
    const glm::mat4& m = viewProjection;
    // glm indexes columns first, so a row is gathered across the four columns. A point is inside
    // when -w <= x <= w, which gives the planes row3 + row0 and row3 - row0, and likewise for y
    // and z.
    glm::vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]};
    glm::vec4 row1{m[0][1], m[1][1], m[2][1], m[3][1]};
    glm::vec4 row2{m[0][2], m[1][2], m[2][2], m[3][2]};
    glm::vec4 row3{m[0][3], m[1][3], m[2][3], m[3][3]};
    m_planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (auto& p : m_planes)
        p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
}

bool RenderContext::visible(const Bounds& b, int layer) const {
    if (!b.valid())
        return false;
    if (m_everything)
        return true;
    if (camera && layer >= 0 && layer < 32 && !(camera->cullingMask & (1u << layer)))
        return false;
    glm::vec3 c = b.center(), e = b.extents();
    for (const auto& p : m_planes) {
        // r is the box's reach along the plane normal. For the plane x + 10 >= 0 and extents of 2,
        // a centre at x = -11 gives -1, which is not below -2, so the box stays; at x = -13 it
        // gives -3 and the box is culled.
        float r = e.x * std::abs(p.x) + e.y * std::abs(p.y) + e.z * std::abs(p.z);
        if (glm::dot(glm::vec3(p), c) + p.w < -r)
            return false;
    }
    if (camera) {
        float limit = camera->cullDistance(layer);
        float d = camera->layerCullSpherical ? glm::length(c - cameraPosition)
                                             : glm::dot(c - cameraPosition, cameraForward);
        if (d > limit)
            return false;
    }
    return true;
}

void RenderContext::submit(const Mesh& mesh, std::uint32_t subMesh, const Material& material,
                           const glm::mat4& model, const Bounds& worldBounds, int layer, int sortingOrder) {
    bool screenSpace = material.shader()->desc().input == VertexInput::ScreenQuad;
    // Full-screen geometry has no place in the world, so only the layer mask applies, and a draw
    // it rejects is not counted as culled.
    if (screenSpace) {
        if (camera && layer >= 0 && layer < 32 && !(camera->cullingMask & (1u << layer)))
            return;
    } else if (!visible(worldBounds, layer)) {
        ++culled;
        return;
    }
    // Materials and meshes are numbered as they are first drawn: scenes are walked in the same order
    // every run, so the numbers are too.
    static std::atomic<std::uint64_t> drawn{0};
    if (material.drawOrder == 0)
        material.drawOrder = ++drawn;
    if (mesh.drawOrder == 0)
        mesh.drawOrder = ++drawn;
    DrawItem item;
    // The item keeps plain addresses, so the mesh and material must outlive the use of the list.
    item.mesh = &mesh;
    item.subMesh = subMesh;
    item.material = &material;
    item.model = model;
    item.distance = screenSpace ? 0.0f : glm::dot(worldBounds.center() - cameraPosition, cameraForward);
    item.sortingOrder = sortingOrder;
    item.materialOrder = material.drawOrder;
    item.meshOrder = mesh.drawOrder;
    item.sequence = static_cast<std::uint32_t>(items.size());
    items.push_back(item);
}

// ---- Renderer

void Renderer::setMaterials(std::vector<MaterialPtr> materials) {
    m_materials = std::move(materials);
    // The new first material may be shared, so the next instanceMaterial call has to clone again.
    m_ownsFirst = false;
}

const MaterialPtr& Renderer::material() const {
    static const MaterialPtr none;
    return m_materials.empty() ? none : m_materials.front();
}

void Renderer::setMaterial(MaterialPtr material) {
    if (m_materials.empty())
        m_materials.push_back(std::move(material));
    else
        m_materials.front() = std::move(material);
    m_ownsFirst = false;
}

const MaterialPtr& Renderer::instanceMaterial() {
    if (m_materials.empty())
        m_materials.push_back(Material::create("Velomir/Lit"));
    else if (!m_ownsFirst && m_materials.front())
        m_materials.front() = m_materials.front()->clone();
    m_ownsFirst = true;
    return m_materials.front();
}

int Renderer::layer() const {
    return object().layer();
}

// A derived class that overrides this must still call it, or the renderer is not added to the
// scene's list.
void Renderer::onEnable() {
    RenderScene::of(engine()).add(this);
}
void Renderer::onDisable() {
    RenderScene::of(engine()).remove(this);
}

} // namespace Corvane::Velomir::Platform
