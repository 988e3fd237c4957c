/*
 * Turns a list of points into a ribbon that faces the camera. collect() takes the points in world
 * space, skips lines that are too short or not visible, then rebuilds the mesh with two vertices
 * per point and submits it once per material. The ribbon depends on the context's camera position,
 * so it is built anew on every visible collect() call.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

namespace {
const MaterialPtr& defaultLineMaterial() {
    static const MaterialPtr m = Material::create("Velomir/Unlit/Transparent");
    return m;
}
} // namespace

LineRenderer::LineRenderer() {
    m_mesh.dynamic = true;
    m_materials.push_back(defaultLineMaterial());
}

void LineRenderer::setPositionCount(std::size_t count) {
    // Growing repeats the last point, so the added segments have zero length until setPosition()
    // moves them; an empty line grows from the origin.
    glm::vec3 last = m_positions.empty() ? glm::vec3(0.0f) : m_positions.back();
    m_positions.resize(count, last);
}

void LineRenderer::setPosition(std::size_t index, const glm::vec3& p) {
    if (index < m_positions.size())
        m_positions[index] = p;
}

glm::vec3 LineRenderer::position(std::size_t index) const {
    return index < m_positions.size() ? m_positions[index] : glm::vec3(0.0f);
}

void LineRenderer::setPositions(const std::vector<glm::vec3>& positions) {
    m_positions = positions;
}

void LineRenderer::worldPoints(std::vector<glm::vec3>& out) const {
    out.clear();
    if (useWorldSpace) {
        out.insert(out.end(), m_positions.begin(), m_positions.end());
    } else {
        glm::mat4 m = transform().localToWorldMatrix();
        for (const auto& p : m_positions)
            out.push_back(glm::vec3(m * glm::vec4(p, 1.0f)));
    }
    // Closing repeats the first point at the end, so a triangle yields four points. With two
    // points it would only retrace the same segment.
    if (loop && out.size() > 2)
        out.push_back(out.front());
}

Bounds LineRenderer::bounds() const {
    std::vector<glm::vec3> pts;
    worldPoints(pts);
    Bounds b;
    for (const auto& p : pts)
        b.encapsulate(p);
    b.expand(std::max(startWidth, endWidth) * widthMultiplier * 0.5f);
    return b;
}

void LineRenderer::collect(RenderContext& context) {
    if (m_materials.empty() || !m_materials.front())
        return;
    worldPoints(m_scratch);
    const auto& pts = m_scratch;
    if (pts.size() < 2)
        return;
    Bounds b;
    for (const auto& p : pts)
        b.encapsulate(p);
    // Points lie on the centre line, so the box grows by half the widest width.
    b.expand(std::max(startWidth, endWidth) * widthMultiplier * 0.5f);
    if (!context.visible(b, layer()))
        return;

    // Colour and width follow the fraction of the length travelled.
    float total = 0.0f;
    for (std::size_t i = 1; i < pts.size(); ++i)
        total += glm::length(pts[i] - pts[i - 1]);
    // Keeps the division below defined when all points coincide.
    total = std::max(total, 1e-6f);

    m_mesh.positions.clear();
    m_mesh.normals.clear();
    m_mesh.colors.clear();
    m_mesh.uvs.clear();
    m_mesh.indices.clear();
    float travelled = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i > 0)
            travelled += glm::length(pts[i] - pts[i - 1]);
        float t = travelled / total;
        glm::vec3 prev = pts[i > 0 ? i - 1 : i];
        glm::vec3 next = pts[i + 1 < pts.size() ? i + 1 : i];
        glm::vec3 tangent = next - prev;
        // Neighbours that coincide give no direction, so the camera's right axis stands in.
        if (glm::dot(tangent, tangent) < 1e-12f)
            tangent = context.cameraRight;
        glm::vec3 toCamera = context.cameraPosition - pts[i];
        glm::vec3 side = glm::cross(tangent, toCamera);
        float len = glm::length(side);
        // A segment pointing straight at the camera has no cross product to normalise; the
        // camera's up axis still gives the ribbon a width.
        side = len > 1e-9f ? side / len : context.cameraUp;
        float half = glm::mix(startWidth, endWidth, t) * widthMultiplier * 0.5f;
        glm::vec4 color = glm::mix(startColor, endColor, t);
        glm::vec3 normal = len > 1e-9f ? glm::normalize(toCamera) : -context.cameraForward;
        m_mesh.positions.push_back(pts[i] - side * half);
        m_mesh.positions.push_back(pts[i] + side * half);
        m_mesh.normals.insert(m_mesh.normals.end(), {normal, normal});
        m_mesh.colors.insert(m_mesh.colors.end(), {color, color});
        m_mesh.uvs.push_back({t, 0.0f});
        m_mesh.uvs.push_back({t, 1.0f});
        if (i > 0) {
            // Two triangles join this point's pair to the previous one: at i = 2, a is 2, giving
            // 2, 3, 5 and 2, 5, 4.
            auto a = static_cast<std::uint32_t>(2 * (i - 1));
            m_mesh.indices.insert(m_mesh.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    m_mesh.markChanged();
    // The vertices are already in world space, hence the identity matrix.
    for (const auto& m : m_materials)
        if (m)
            context.submit(m_mesh, 0, *m, glm::mat4(1.0f), b, layer(), sortingOrder);
}

} // namespace Corvane::Velomir::Platform
