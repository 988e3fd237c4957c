/*
 * Checks mesh builders and mesh operations on their vertex and index data alone, with no renderer.
 * One parameterised test runs over a table of shapes, each pairing a builder with a function that
 * gives a reference point behind the surface, and compares winding, outward direction and vertex
 * normals per triangle. The other tests cover bounds, height fields, appending through a transform
 * and normals derived from winding. They share one convention: cross(b - a, c - a) points out of
 * the surface.
 */
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/render/MeshBuilders.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

struct Shape {
    const char* name;
    // A function rather than a finished mesh, so that building happens inside the test and not
    // while the suite is being registered.
    std::function<MeshPtr()> build;
    // The point each vertex normal must point away from (per vertex, for the torus's tube).
    std::function<glm::vec3(const glm::vec3&)> inside;
};

class MeshShapeTest : public ::testing::TestWithParam<Shape> {};

// Every triangle winds clockwise seen from outside: its face normal cross(b - a, c - a) points
// outwards, the same way as its vertices' normals. A flipped triangle is culled as a back face.
TEST_P(MeshShapeTest, TrianglesAndNormalsFaceOutwards) {
    MeshPtr m = GetParam().build();
    // An empty mesh would skip the loops below and pass without checking anything.
    ASSERT_FALSE(m->indices.empty());
    // Normals, colours and uvs are parallel to the positions: one index selects the same vertex in
    // all of them.
    ASSERT_EQ(m->normals.size(), m->positions.size());
    ASSERT_EQ(m->colors.size(), m->positions.size());
    ASSERT_EQ(m->uvs.size(), m->positions.size());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    for (const auto& n : m->normals)
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    for (std::size_t i = 0; i < m->indices.size(); i += 3) {
        const glm::vec3& a = m->positions[m->indices[i]];
        const glm::vec3& b = m->positions[m->indices[i + 1]];
        const glm::vec3& c = m->positions[m->indices[i + 2]];
        glm::vec3 face = glm::cross(b - a, c - a);
        // A collapsed triangle, such as one with two corners on a sphere's pole, has a zero cross
        // product and so no direction to compare.
        ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
        glm::vec3 centre = (a + b + c) / 3.0f;
        // The reference point is asked for at the triangle's centre, and only the sign of the dot
        // product matters, so neither vector is normalised.
        EXPECT_GT(glm::dot(face, centre - GetParam().inside(centre)), 0.0f)
            << GetParam().name << " triangle " << i / 3;
        // On a curved surface single vertex normals lean away from the face normal; their sum need
        // only lie within 90 degrees of it.
        glm::vec3 vn =
            m->normals[m->indices[i]] + m->normals[m->indices[i + 1]] + m->normals[m->indices[i + 2]];
        EXPECT_GT(glm::dot(face, vn), 0.0f) << GetParam().name << " triangle " << i / 3;
    }
}

// Serves convex shapes that hold the origin strictly inside. A face whose plane passes through the
// origin would give a dot product of zero and fail.
glm::vec3 origin(const glm::vec3&) {
    return glm::vec3(0.0f);
}

// The last argument names each case after its shape. GoogleTest needs these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Builders, MeshShapeTest,
    ::testing::Values(Shape{"box",
                            [] {
                                return Meshes::box({2, 1, 3});
                            },
                            origin},
                      Shape{"sphere", [] { return Meshes::sphere(1.5f, 16, 10); }, origin},
                      Shape{"cylinder", [] { return Meshes::cylinder(0.5f, 2.0f, 12); }, origin},
                      Shape{"cone", [] { return Meshes::cone(0.5f, 1.0f, 12); }, origin},
                      Shape{"torus", [] { return Meshes::torus(2.0f, 0.5f, 24, 8); },
                            [](const glm::vec3& p) {
                                // The tube's centre line nearest the point.
                                glm::vec2 d(p.x, p.y);
                                // The ring has radius 2 in the xy plane, so (2.4, 0, 0.1) maps to
                                // (2, 0, 0). The origin would not do here, because the inner side
                                // of the tube faces it.
                                return glm::vec3(glm::normalize(d) * 2.0f, 0.0f);
                            }},
                      Shape{"terrain",
                            [] {
                                // A terrain is an open sheet with no inside. Its reference point
                                // lies 10 below the given one, which reduces the outward check to
                                // the face normal having a positive y.
                                return Meshes::terrain(10, 10, 4, 4,
                                                       [](float x, float z) { return 0.2f * x + 0.1f * z; });
                            },
                            [](const glm::vec3& p) { return p - glm::vec3(0, 10, 0); }}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

TEST(MeshTest, BoundsAndHeightField) {
    MeshPtr box = Meshes::box({2, 4, 6});
    // The sizes are full extents around the origin, so 2, 4, 6 gives half of each on either side.
    EXPECT_EQ(box->bounds().min, glm::vec3(-1, -2, -3));
    EXPECT_EQ(box->bounds().max, glm::vec3(1, 2, 3));
    MeshPtr t = Meshes::terrain(8, 4, 8, 4, [](float x, float z) { return x * 0.5f + z; });
    // A grid has one more vertex than cells along each side: 8 by 4 cells give 45 vertices. This
    // also guards the access to normal 20 below.
    ASSERT_EQ(t->positions.size(), 9u * 5u);
    for (const auto& p : t->positions)
        EXPECT_FLOAT_EQ(p.y, p.x * 0.5f + p.z);
    // The normal of the plane y = 0.5x + z.
    glm::vec3 expected = glm::normalize(glm::vec3(-0.5f, 1.0f, -1.0f));
    // The surface is a plane, so one vertex can stand for the rest. A dot product of 1 between
    // unit vectors means they point the same way.
    EXPECT_NEAR(glm::dot(t->normals[20], expected), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(t->bounds().min.x, -4.0f);
    EXPECT_FLOAT_EQ(t->bounds().max.z, 2.0f);
}

TEST(MeshTest, AppendingMirroredKeepsTrianglesFacingOut) {
    Mesh merged;
    Meshes::append(merged, *Meshes::box(glm::vec3(1)), glm::translate(glm::mat4(1), {5, 0, 0}));
    // Scaling x by -1 mirrors the box, which reverses the winding of its triangles unless append
    // swaps their index order.
    Meshes::append(merged, *Meshes::box(glm::vec3(1)), glm::scale(glm::mat4(1), {-1, 1, 1}));
    ASSERT_EQ(merged.positions.size(), 48u);
    ASSERT_EQ(merged.indices.size(), 72u);
    // Each box adds 24 vertices and 36 indices, so 36 is where the mirrored box starts. It is
    // centred on the origin, which lets a corner's position serve as its outward direction; the
    // box at x = 5 could not be tested that way.
    for (std::size_t i = 36; i < merged.indices.size(); i += 3) {
        const glm::vec3& a = merged.positions[merged.indices[i]];
        glm::vec3 face = glm::cross(merged.positions[merged.indices[i + 1]] - a,
                                    merged.positions[merged.indices[i + 2]] - a);
        EXPECT_GT(glm::dot(face, a), 0.0f);
        EXPECT_GT(glm::dot(merged.normals[merged.indices[i]], a), 0.0f);
    }
    EXPECT_FLOAT_EQ(merged.bounds().max.x, 5.5f);
}

TEST(MeshTest, AppendedBoundsMatchAFullRecalculation) {
    // Bounds grow with each append, also onto a mesh whose own vertices were set by hand and never
    // marked changed.
    Mesh handMade;
    handMade.positions = {{-9, 0, 0}, {0, 7, 0}};
    Mesh fresh;
    for (Mesh* merged : {&handMade, &fresh}) {
        for (int k = 0; k < 5; ++k)
            Meshes::append(*merged, *Meshes::box(glm::vec3(1)),
                           glm::translate(glm::mat4(1), {3.0f * k, -k, 0}));
        Bounds expected;
        for (const auto& p : merged->positions)
            expected.encapsulate(p);
        // Exact equality is fair, as both sides pick their minimum and maximum from the same
        // stored floats.
        EXPECT_EQ(merged->bounds().min, expected.min);
        EXPECT_EQ(merged->bounds().max, expected.max);
    }
    // The boxes reach only x = -0.5, so -9 must come from the hand-set vertex. Below, the last box
    // is centred at y = -4 and reaches -4.5.
    EXPECT_FLOAT_EQ(handMade.bounds().min.x, -9.0f);
    EXPECT_FLOAT_EQ(fresh.bounds().min.y, -4.5f);
}

TEST(MeshTest, RecalculatedNormalsFollowWinding) {
    Mesh m;
    // b - a = (0, 1, 0) and c - a = (1, 0, 0), whose cross product is (0, 0, -1).
    m.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    m.indices = {0, 1, 2};
    m.recalculateNormals();
    // Clockwise seen from -z: the face looks at a camera that looks along +z.
    EXPECT_EQ(m.normals[0], glm::vec3(0, 0, -1));
}

} // namespace Corvane::Velomir::Testing
