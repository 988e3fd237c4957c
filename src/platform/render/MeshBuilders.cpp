/*
 * Builds basic shapes, height-field grids and merged meshes as plain vertex and index lists. Each
 * builder adds its vertices first and then joins them by index, with curved shapes leaving the
 * winding to a helper that compares each triangle with an outward direction. New meshes pass
 * through one last step that computes the bounds; merging and painting report their own changes.
 * Closed outlines repeat their first column of vertices at the end, so that texture coordinates
 * can run from 0 to 1 without wrapping back.
 */
#include "platform/render/MeshBuilders.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace Corvane::Velomir::Platform::Meshes {

namespace {

constexpr float kTau = glm::two_pi<float>();

// Pushes to all four lists together, so they stay equally long and the returned index is valid in
// each of them.
std::uint32_t addVertex(Mesh& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv,
                        const glm::vec4& c) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    m.colors.push_back(c);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// Adds a triangle whose face normal points along `outward` (swapping two corners when needed);
// degenerate triangles (at poles and apexes) are dropped.
void addTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, const glm::vec3& outward) {
    glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // dot(n, n) is the squared length of the cross product, so the cut lies at a length of 1e-7,
    // or an area of 5e-8, whatever the size of the mesh.
    if (glm::dot(n, n) < 1e-14f)
        return;
    // Callers may therefore list corners in either order, but outward must not be perpendicular to
    // the face, or the sign says nothing.
    if (glm::dot(n, outward) < 0.0f)
        std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A quad from its centre and two half-axes with cross(u, v) = the face normal.
void addFace(Mesh& m, const glm::vec3& center, const glm::vec3& u, const glm::vec3& v,
             const glm::vec4& color) {
    // The half-axes must be non-zero and not parallel, or there is no direction to normalise.
    glm::vec3 n = glm::normalize(glm::cross(u, v));
    std::uint32_t i0 = addVertex(m, center - u - v, n, {0, 0}, color);
    std::uint32_t i1 = addVertex(m, center + u - v, n, {1, 0}, color);
    std::uint32_t i2 = addVertex(m, center + u + v, n, {1, 1}, color);
    std::uint32_t i3 = addVertex(m, center - u + v, n, {0, 1}, color);
    // The corners run -u-v, +u-v, +u+v, so the first triangle's cross product is 4 * cross(u, v)
    // and the winding agrees with n without a test.
    m.indices.insert(m.indices.end(), {i0, i1, i2, i0, i2, i3});
}

// Builders fill the lists directly, which leaves the bounds untouched, so each new mesh must pass
// through here before it is returned.
MeshPtr finish(MeshPtr m) {
    m->markChanged();
    return m;
}

} // namespace

MeshPtr box(const glm::vec3& size, const glm::vec4& color) {
    auto m = std::make_shared<Mesh>("Box");
    glm::vec3 h = size * 0.5f;
    const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    // The order of the two half-axes sets the side that faces out: Y x Z gives +x, while Z x Y
    // gives -x. Each face has four vertices of its own, 24 in all, to keep the edges hard.
    addFace(*m, X * h.x, Y * h.y, Z * h.z, color);  // +x
    addFace(*m, -X * h.x, Z * h.z, Y * h.y, color); // -x
    addFace(*m, Y * h.y, Z * h.z, X * h.x, color);  // +y
    addFace(*m, -Y * h.y, X * h.x, Z * h.z, color); // -y
    addFace(*m, Z * h.z, X * h.x, Y * h.y, color);  // +z
    addFace(*m, -Z * h.z, Y * h.y, X * h.x, color); // -z
    return finish(m);
}

MeshPtr sphere(float radius, int segments, int rings, const glm::vec4& color) {
    auto m = std::make_shared<Mesh>("Sphere");
    // Fewer than three segments or two rings would enclose no volume, so smaller requests are
    // raised.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    for (int i = 0; i <= rings; ++i) {
        float theta = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
        // The extra column at j == segments repeats the position of column 0 but has u = 1. With 8
        // segments and 4 rings this makes 5 rows of 9, or 45 vertices.
        for (int j = 0; j <= segments; ++j) {
            float phi = kTau * static_cast<float>(j) / static_cast<float>(segments);
            // theta runs from the top pole (+y) down to the bottom one, and n has unit length, so
            // it serves as both normal and direction.
            glm::vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            addVertex(*m, n * radius, n,
                      {static_cast<float>(j) / static_cast<float>(segments),
                       1.0f - static_cast<float>(i) / static_cast<float>(rings)},
                      color);
        }
    }
    // Rows are segments + 1 long: with 8 segments, at(1, 0) is 9.
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (segments + 1) + j); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // The sum of the normals at two opposite corners points out of the cell, which is
            // enough to settle the winding of both its triangles.
            glm::vec3 out = m->normals[at(i, j)] + m->normals[at(i + 1, j + 1)];
            addTriangle(*m, at(i, j), at(i, j + 1), at(i + 1, j + 1), out);
            addTriangle(*m, at(i, j), at(i + 1, j + 1), at(i + 1, j), out);
        }
    return finish(m);
}

namespace {
// Caps have their own rim vertices because their normal is flat, while the side's normals at the
// same positions point outwards.
void addCap(Mesh& m, float radius, float y, int segments, const glm::vec3& normal, const glm::vec4& color) {
    std::uint32_t center = addVertex(m, {0, y, 0}, normal, {0.5f, 0.5f}, color);
    std::uint32_t first = static_cast<std::uint32_t>(m.positions.size());
    for (int j = 0; j <= segments; ++j) {
        float phi = kTau * static_cast<float>(j) / static_cast<float>(segments);
        glm::vec3 p{std::cos(phi) * radius, y, std::sin(phi) * radius};
        addVertex(m, p, normal, {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)}, color);
    }
    // The same corner order serves the top and the bottom cap; addTriangle turns it to follow
    // normal.
    for (int j = 0; j < segments; ++j)
        addTriangle(m, center, first + j, first + j + 1, normal);
}
} // namespace

MeshPtr cylinder(float radius, float height, int segments, const glm::vec4& color) {
    auto m = std::make_shared<Mesh>("Cylinder");
    segments = std::max(segments, 3);
    float h = height * 0.5f;
    for (int j = 0; j <= segments; ++j) {
        float phi = kTau * static_cast<float>(j) / static_cast<float>(segments);
        glm::vec3 n{std::cos(phi), 0, std::sin(phi)};
        float u = static_cast<float>(j) / static_cast<float>(segments);
        addVertex(*m, n * radius + glm::vec3(0, -h, 0), n, {u, 0}, color);
        addVertex(*m, n * radius + glm::vec3(0, h, 0), n, {u, 1}, color);
    }
    for (int j = 0; j < segments; ++j) {
        // Vertices alternate bottom and top, so segment 0 uses 0 to 3 and segment 1 uses 2 to 5.
        // The last segment reaches the repeated column, so no index has to wrap.
        std::uint32_t b0 = 2 * j, t0 = 2 * j + 1, b1 = 2 * j + 2, t1 = 2 * j + 3;
        glm::vec3 out = m->normals[b0] + m->normals[b1];
        addTriangle(*m, b0, t0, t1, out);
        addTriangle(*m, b0, t1, b1, out);
    }
    addCap(*m, radius, h, segments, {0, 1, 0}, color);
    addCap(*m, radius, -h, segments, {0, -1, 0}, color);
    return finish(m);
}

MeshPtr cone(float radius, float height, int segments, const glm::vec4& color) {
    auto m = std::make_shared<Mesh>("Cone");
    segments = std::max(segments, 3);
    float h = height * 0.5f;
    // A side normal must be perpendicular to the line from rim to apex. For radius 1 and height 2
    // the slope is 0.5, and (1, 0.5) dot (-1, 2) is 0. The lower limit on height avoids a division
    // by zero.
    float slope = radius / std::max(height, 1e-6f);
    for (int j = 0; j < segments; ++j) {
        float phi0 = kTau * static_cast<float>(j) / static_cast<float>(segments);
        float phi1 = kTau * static_cast<float>(j + 1) / static_cast<float>(segments);
        float mid = (phi0 + phi1) * 0.5f;
        auto normalAt = [&](float phi) {
            return glm::normalize(glm::vec3(std::cos(phi), slope, std::sin(phi)));
        };
        // The apex is repeated for each segment because no single normal suits all sides; each
        // copy takes the direction halfway across its own segment.
        std::uint32_t apex = addVertex(*m, {0, h, 0}, normalAt(mid), {0.5f, 1}, color);
        std::uint32_t a =
            addVertex(*m, {std::cos(phi0) * radius, -h, std::sin(phi0) * radius}, normalAt(phi0),
                      {static_cast<float>(j) / static_cast<float>(segments), 0}, color);
        std::uint32_t b =
            addVertex(*m, {std::cos(phi1) * radius, -h, std::sin(phi1) * radius}, normalAt(phi1),
                      {static_cast<float>(j + 1) / static_cast<float>(segments), 0}, color);
        addTriangle(*m, apex, a, b, normalAt(mid));
    }
    addCap(*m, radius, -h, segments, {0, -1, 0}, color);
    return finish(m);
}

MeshPtr torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments,
              const glm::vec4& color) {
    auto m = std::make_shared<Mesh>("Torus");
    majorSegments = std::max(majorSegments, 3);
    minorSegments = std::max(minorSegments, 3);
    for (int i = 0; i <= majorSegments; ++i) {
        float u = kTau * static_cast<float>(i) / static_cast<float>(majorSegments);
        // The ring lies in the xy plane around the z axis; radial points from the centre to the
        // middle of the tube.
        glm::vec3 radial{std::cos(u), std::sin(u), 0};
        for (int j = 0; j <= minorSegments; ++j) {
            float v = kTau * static_cast<float>(j) / static_cast<float>(minorSegments);
            // v turns around the tube: at 0 the vertex is on the outer edge, at majorRadius +
            // minorRadius from the centre, and at half a turn on the inner edge, at majorRadius -
            // minorRadius.
            glm::vec3 n = radial * std::cos(v) + glm::vec3(0, 0, 1) * std::sin(v);
            addVertex(*m, radial * majorRadius + n * minorRadius, n,
                      {static_cast<float>(i) / static_cast<float>(majorSegments),
                       static_cast<float>(j) / static_cast<float>(minorSegments)},
                      color);
        }
    }
    // Both directions have a repeated last row, so i + 1 and j + 1 stay in range without a modulo.
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (minorSegments + 1) + j); };
    for (int i = 0; i < majorSegments; ++i)
        for (int j = 0; j < minorSegments; ++j) {
            glm::vec3 out = m->normals[at(i, j)] + m->normals[at(i + 1, j + 1)];
            addTriangle(*m, at(i, j), at(i + 1, j), at(i + 1, j + 1), out);
            addTriangle(*m, at(i, j), at(i + 1, j + 1), at(i, j + 1), out);
        }
    return finish(m);
}

MeshPtr ring(float innerRadius, float outerRadius, int segments, const glm::vec4& color) {
    auto m = std::make_shared<Mesh>("Ring");
    segments = std::max(segments, 3);
    // Faces -z, towards a viewer looking along +z.
    const glm::vec3 n{0, 0, -1};
    for (int j = 0; j <= segments; ++j) {
        float phi = kTau * static_cast<float>(j) / static_cast<float>(segments);
        glm::vec3 d{std::cos(phi), std::sin(phi), 0};
        float u = static_cast<float>(j) / static_cast<float>(segments);
        addVertex(*m, d * innerRadius, n, {u, 0}, color);
        addVertex(*m, d * outerRadius, n, {u, 1}, color);
    }
    for (int j = 0; j < segments; ++j) {
        // Inner and outer vertices alternate. With innerRadius 0 the inner pair coincides, so the
        // second triangle is dropped and the first ones form a full disc.
        std::uint32_t i0 = 2 * j, o0 = 2 * j + 1, i1 = 2 * j + 2, o1 = 2 * j + 3;
        addTriangle(*m, i0, o0, o1, n);
        addTriangle(*m, i0, o1, i1, n);
    }
    return finish(m);
}

MeshPtr plane(float width, float depth, int cellsX, int cellsZ, const glm::vec4& color) {
    // A constant height makes both slopes zero, so the terrain code yields straight upward normals
    // and the same grid layout.
    auto m = terrain(width, depth, cellsX, cellsZ, [](float, float) { return 0.0f; });
    m->name = "Plane";
    paint(*m, color);
    return m;
}

MeshPtr quad(float width, float height, const glm::vec4& color) {
    auto m = std::make_shared<Mesh>("Quad");
    // With u up and v to the right, cross(u, v) points along -z, so the front faces a viewer
    // looking along +z. The corners come out bottom left, top left, top right, bottom right.
    addFace(*m, glm::vec3(0), glm::vec3(0, height * 0.5f, 0), glm::vec3(width * 0.5f, 0, 0), color);
    // addFace starts at (-u - v): put uv (0,0) at the bottom left as seen from the front.
    m->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    return finish(m);
}

MeshPtr terrain(float width, float depth, int cellsX, int cellsZ, const HeightFunction& height,
                const ColorFunction& color) {
    auto m = std::make_shared<Mesh>("Terrain");
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    float dx = width / static_cast<float>(cellsX), dz = depth / static_cast<float>(cellsZ);
    // Half the shorter cell side keeps the slope samples close to their vertex, and the floor of
    // 1e-4 keeps the divisions below away from zero.
    float eps = std::max(std::min(dx, dz) * 0.5f, 1e-4f);
    for (int iz = 0; iz <= cellsZ; ++iz)
        for (int ix = 0; ix <= cellsX; ++ix) {
            float x = -width * 0.5f + dx * static_cast<float>(ix);
            float z = -depth * 0.5f + dz * static_cast<float>(iz);
            float y = height(x, z);
            // Central differences give the slope, at the price of five height calls per vertex.
            // The edge vertices sample outside the grid: with width and depth 10 and 5 by 5 cells,
            // eps is 1 and height is asked for x = -6, so it must accept such points.
            float hx = (height(x + eps, z) - height(x - eps, z)) / (2.0f * eps);
            float hz = (height(x, z + eps) - height(x, z - eps)) / (2.0f * eps);
            // The normal of y = height(x, z) is (-hx, 1, -hz): a slope of 1 along x tilts it to
            // about (-0.71, 0.71, 0). Its y part is above zero before normalising, so the length
            // cannot vanish.
            glm::vec3 n = glm::normalize(glm::vec3(-hx, 1.0f, -hz));
            glm::vec3 p{x, y, z};
            // The colour function receives the finished position and normal, so it can tint by
            // height or steepness; without one the vertex is white.
            addVertex(*m, p, n,
                      {static_cast<float>(ix) / static_cast<float>(cellsX),
                       static_cast<float>(iz) / static_cast<float>(cellsZ)},
                      color ? color(p, n) : glm::vec4(1.0f));
        }
    auto at = [&](int ix, int iz) { return static_cast<std::uint32_t>(iz * (cellsX + 1) + ix); };
    for (int iz = 0; iz < cellsZ; ++iz)
        for (int ix = 0; ix < cellsX; ++ix) {
            // Up is a sufficient outward direction because a height field cannot fold over itself.
            addTriangle(*m, at(ix, iz), at(ix, iz + 1), at(ix + 1, iz + 1), {0, 1, 0});
            addTriangle(*m, at(ix, iz), at(ix + 1, iz + 1), at(ix + 1, iz), {0, 1, 0});
        }
    return finish(m);
}

// Corners lie at -1 and 1 on both axes, and each uv is (position + 1) / 2, so (0, 0) is bottom
// left and (1, 1) top right.
MeshPtr screenQuad() {
    auto m = std::make_shared<Mesh>("ScreenQuad");
    const glm::vec3 n{0, 0, -1};
    addVertex(*m, {-1, -1, 0}, n, {0, 0}, glm::vec4(1));
    addVertex(*m, {1, -1, 0}, n, {1, 0}, glm::vec4(1));
    addVertex(*m, {1, 1, 0}, n, {1, 1}, glm::vec4(1));
    addVertex(*m, {-1, 1, 0}, n, {0, 1}, glm::vec4(1));
    m->indices = {0, 1, 2, 0, 2, 3};
    return finish(m);
}

// Copies source through matrix onto the end of target. The two must be different meshes, since the
// loops test source's sizes while target grows. Bone data and sub-mesh ranges are not carried
// over; a target with no sub-mesh list draws the new indices as part of its single range.
void append(Mesh& target, const Mesh& source, const glm::mat4& matrix) {
    auto base = static_cast<std::uint32_t>(target.positions.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
    // where matrix itself would tilt them. It requires a matrix that can be inverted.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
    // A scale such as (-1, 1, 1) has determinant -1 and turns every triangle's winding round.
    bool mirrored = glm::determinant(glm::mat3(matrix)) < 0.0f;
    // Keep every list the same length so that the appended vertices line up.
    auto fill = [&](auto& list, std::size_t n, auto value) {
        if (list.size() < n)
            list.resize(n, value);
    };
    // Pads only lists shorter than base. If target had 100 positions and no colours, 100 whites go
    // in first, so that the first new colour lands at index 100.
    fill(target.normals, base, glm::vec3(0, 1, 0));
    fill(target.colors, base, glm::vec4(1));
    fill(target.uvs, base, glm::vec2(0));
    for (std::size_t i = 0; i < source.positions.size(); ++i) {
        target.positions.push_back(glm::vec3(matrix * glm::vec4(source.positions[i], 1.0f)));
        glm::vec3 n = i < source.normals.size() ? source.normals[i] : glm::vec3(0, 1, 0);
        target.normals.push_back(glm::normalize(normalMatrix * n));
        target.colors.push_back(i < source.colors.size() ? source.colors[i] : glm::vec4(1));
        target.uvs.push_back(i < source.uvs.size() ? source.uvs[i] : glm::vec2(0));
    }
    for (std::size_t i = 0; i + 2 < source.indices.size(); i += 3) {
        // Source indices count from its own first vertex: with base 100, index 3 becomes 103.
        std::uint32_t a = source.indices[i] + base, b = source.indices[i + 1] + base,
                      c = source.indices[i + 2] + base;
        // Swapping two corners undoes the mirroring, so the faces still point outwards.
        if (mirrored)
            std::swap(b, c);
        target.indices.insert(target.indices.end(), {a, b, c});
    }
    // base is the old vertex count, so if the bounds covered target fully before, only the new
    // vertices are measured.
    target.markAppended(base);
}

void paint(Mesh& mesh, const glm::vec4& color, bool multiply) {
    // Multiplying needs one colour per vertex; otherwise the colour is written outright, which for
    // an empty list equals tinting its default white. Repeated multiplying adds up: 0.5 twice
    // gives 0.25, alpha included.
    if (multiply && mesh.colors.size() == mesh.positions.size()) {
        for (auto& c : mesh.colors)
            c *= color;
    } else {
        mesh.colors.assign(mesh.positions.size(), color);
    }
    // Positions are unchanged, but the raised version is needed for the new colours to be
    // uploaded.
    mesh.markChanged();
}

} // namespace Corvane::Velomir::Platform::Meshes
