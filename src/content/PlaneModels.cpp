/*
 * Assembles low-detail aeroplanes from boxes, cylinders, cones and spheres, and makes a slightly
 * larger shell of a model for an outline. Each builder starts with an empty mesh and appends
 * coloured parts through Add, placed by At or AlongZ, so a finished aeroplane is one mesh. All
 * share the same axes: x across the wings, y up and z along the fuselage with the nose at positive
 * z. PlaneMesh picks a builder by index, while OutlineMesh works on any mesh and leaves its source
 * unchanged.
 */
#include "content/PlaneModels.h"

#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

#include "platform/render/MeshBuilders.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

const glm::vec4 kGlass{0.55f, 0.80f, 0.95f, 1.0f};
const glm::vec4 kDark{0.18f, 0.18f, 0.20f, 1.0f};

glm::mat4 At(const glm::vec3& p) {
    return glm::translate(glm::mat4(1.0f), p);
}
// A cylinder or cone (built along y) laid along the fuselage, its middle at `p`.
glm::mat4 AlongZ(const glm::vec3& p) {
    // The quarter turn about x takes +y to +z, so what was the top of a part faces the nose. The
    // turn applies before the move, so `p` stays in the aeroplane's own axes.
    return glm::rotate(At(p), glm::radians(90.0f), glm::vec3(1, 0, 0));
}

void Add(Mesh& mesh, const MeshPtr& part, const glm::mat4& place) {
    Meshes::append(mesh, *part, place);
}

// Open-cockpit biplane: short round fuselage, two stacked wings on struts, a wide engine cowl.
MeshPtr BiplaneMesh() {
    const glm::vec4 body{0.80f, 0.16f, 0.14f, 1.0f}, wing{0.95f, 0.88f, 0.70f, 1.0f};
    auto mesh = std::make_shared<Mesh>();
    // Lengths are centred on their positions: the fuselage spans z -2.8 to 2.8, the cowl 2.55 to
    // 3.25 and the nose cone 3.2 to 3.7. These small overlaps leave no gap between parts, and the
    // propeller sits just in front at 3.75.
    Add(*mesh, Meshes::cylinder(0.62f, 5.6f, 12, body), AlongZ({0, 0, 0}));
    Add(*mesh, Meshes::cylinder(0.85f, 0.7f, 14, kDark), AlongZ({0, 0, 2.9f}));
    Add(*mesh, Meshes::cone(0.3f, 0.5f, 10, wing), AlongZ({0, 0, 3.45f}));
    Add(*mesh, Meshes::box({3.4f, 0.12f, 0.22f}, kDark), At({0, 0, 3.75f})); // propeller
    Add(*mesh, Meshes::box({8.6f, 0.14f, 1.4f}, wing), At({0, 1.35f, 0.9f}));
    Add(*mesh, Meshes::box({7.6f, 0.14f, 1.3f}, wing), At({0, -0.55f, 0.7f}));
    // Struts 1.9 high around y 0.4 reach from -0.55 to 1.35, the middle heights of the lower and
    // upper wing. Moving a wing means changing the struts too.
    for (float x : {-3.0f, -1.1f, 1.1f, 3.0f})
        Add(*mesh, Meshes::box({0.08f, 1.9f, 0.08f}, kDark), At({x, 0.4f, 0.8f}));
    Add(*mesh, Meshes::box({2.8f, 0.12f, 0.8f}, wing), At({0, 0.1f, -2.6f}));
    Add(*mesh, Meshes::box({0.12f, 1.3f, 0.9f}, body), At({0, 0.75f, -2.6f}));
    Add(*mesh, Meshes::box({0.6f, 0.15f, 0.5f}, kGlass), At({0, 0.72f, 0.1f})); // windscreen
    // Here the turn is about z, which lays the cylinder's axis across the aeroplane like an axle.
    for (float x : {-0.9f, 0.9f})                                               // wheels on their legs
        Add(*mesh, Meshes::cylinder(0.35f, 0.16f, 12, kDark),
            glm::rotate(At({x, -1.45f, 1.1f}), glm::radians(90.0f), glm::vec3(0, 0, 1)));
    return mesh;
}

// High-wing seaplane on two long floats.
MeshPtr SeaplaneMesh() {
    const glm::vec4 body{0.98f, 0.78f, 0.18f, 1.0f}, wing{0.16f, 0.36f, 0.66f, 1.0f},
        floats{0.92f, 0.92f, 0.90f, 1.0f};
    auto mesh = std::make_shared<Mesh>();
    Add(*mesh, Meshes::cylinder(0.6f, 6.4f, 10, body), AlongZ({0, 0, 0}));
    // The cone is 1.1 long, so its middle at 3.75 puts its base at 3.2, exactly where the 6.4 long
    // fuselage ends. The floats join in the same way at z 3.4.
    Add(*mesh, Meshes::cone(0.6f, 1.1f, 10, body), AlongZ({0, 0, 3.75f}));
    Add(*mesh, Meshes::box({3.0f, 0.12f, 0.2f}, kDark), At({0, 0, 4.35f}));
    Add(*mesh, Meshes::box({10.4f, 0.16f, 1.5f}, wing), At({0, 0.85f, 0.8f}));
    Add(*mesh, Meshes::box({1.0f, 0.45f, 1.4f}, kGlass), At({0, 0.5f, 1.3f}));
    Add(*mesh, Meshes::box({3.2f, 0.12f, 0.9f}, wing), At({0, 0.15f, -3.0f}));
    Add(*mesh, Meshes::box({0.12f, 1.5f, 1.1f}, wing), At({0, 0.85f, -3.0f}));
    for (float x : {-1.5f, 1.5f}) {
        Add(*mesh, Meshes::cylinder(0.32f, 5.6f, 10, floats), AlongZ({x, -1.7f, 0.6f}));
        Add(*mesh, Meshes::cone(0.32f, 0.7f, 10, floats), AlongZ({x, -1.7f, 3.75f}));
        for (float z : {-0.6f, 1.8f})
            Add(*mesh, Meshes::box({0.08f, 1.5f, 0.08f}, kDark), At({x * 0.6f, -0.95f, z}));
    }
    return mesh;
}

// A small jet: slim fuselage with a pointed nose, swept wings, a bubble canopy and a tall fin.
MeshPtr JetMesh() {
    const glm::vec4 body{0.70f, 0.74f, 0.80f, 1.0f}, trim{0.12f, 0.30f, 0.62f, 1.0f};
    auto mesh = std::make_shared<Mesh>();
    Add(*mesh, Meshes::cylinder(0.55f, 6.6f, 12, body), AlongZ({0, 0, -0.3f}));
    Add(*mesh, Meshes::cone(0.55f, 2.2f, 12, trim), AlongZ({0, 0, 4.1f}));
    Add(*mesh, Meshes::cylinder(0.4f, 0.5f, 10, kDark), AlongZ({0, 0, -3.8f})); // exhaust
    // The scale applies to the sphere before the move, so the canopy is stretched about its own
    // middle: the radius of 0.5 becomes 0.4 across, 0.35 up and 1.0 along the fuselage.
    Add(*mesh, Meshes::sphere(0.5f, 12, 8, kGlass), glm::scale(At({0, 0.45f, 1.6f}), {0.8f, 0.7f, 2.0f}));
    // `side` flips both the x position and the sign of the angle, so the two halves mirror each
    // other. Change an angle or an offset only through it, or the halves will differ.
    for (float side : {-1.0f, 1.0f}) {
        glm::mat4 wing = glm::rotate(At({side * 2.2f, -0.1f, -0.2f}), glm::radians(side * -28.0f), {0, 1, 0});
        Add(*mesh, Meshes::box({4.4f, 0.12f, 1.6f}, body), wing);
        Add(*mesh, Meshes::box({0.9f, 0.13f, 0.5f}, trim),
            glm::rotate(At({side * 4.1f, -0.1f, -1.2f}), glm::radians(side * -28.0f), {0, 1, 0}));
        glm::mat4 tail = glm::rotate(At({side * 1.1f, 0.05f, -3.1f}), glm::radians(side * -30.0f), {0, 1, 0});
        Add(*mesh, Meshes::box({1.8f, 0.1f, 0.8f}, body), tail);
    }
    // The negative turn about x leans the top of the fin towards the tail.
    Add(*mesh, Meshes::box({0.12f, 1.8f, 1.3f}, trim),
        glm::rotate(At({0, 1.0f, -3.0f}), glm::radians(-25.0f), {1, 0, 0}));
    return mesh;
}

} // namespace

// `body` colours the fuselage and fin, `wing` the wing, tailplane and nose cone; the cabin keeps
// the shared glass colour.
MeshPtr TrainerMesh(const glm::vec4& body, const glm::vec4& wing) {
    auto mesh = std::make_shared<Mesh>();
    Add(*mesh, Meshes::cylinder(0.7f, 7.0f, 10, body), AlongZ({0, 0, 0}));
    Add(*mesh, Meshes::cone(0.7f, 1.4f, 10, wing), AlongZ({0, 0, 3.5f}));
    Add(*mesh, Meshes::box({9.0f, 0.18f, 1.6f}, wing), At({0, -0.1f, 0.6f}));
    Add(*mesh, Meshes::box({3.2f, 0.14f, 0.9f}, wing), At({0, 0.1f, -3.1f}));
    Add(*mesh, Meshes::box({0.14f, 1.4f, 1.0f}, body), At({0, 0.8f, -3.1f}));
    Add(*mesh, Meshes::box({0.9f, 0.5f, 1.3f}, kGlass), At({0, 0.65f, 0.8f}));
    return mesh;
}

// Pushes every point outwards by `width`, along the summed normals of all points at the same
// place. Faces with hard edges have separate points at a shared corner; moved along their own
// normals they would part and open cracks. With one common direction they stay together. Where
// three faces of a box meet, the normals sum to (1, 1, 1), so a width of 0.1 moves the corner
// about 0.058 along each axis.
MeshPtr OutlineMesh(const Mesh& model, float width) {
    auto shell = std::make_shared<Mesh>(model.name + " outline");
    shell->positions = model.positions;
    shell->indices = model.indices;
    shell->subMeshes = model.subMeshes;
    std::vector<glm::vec3> normals = model.normals;
    // Missing or incomplete normals are worked out on a copy, because the model is const and the
    // loops below need one for each position.
    if (normals.size() != model.positions.size()) {
        Mesh smooth(model);
        smooth.recalculateNormals();
        normals = smooth.normals;
    }
    // Points closer than a millimetre are one corner.
    auto key = [](const glm::vec3& p) {
        // Rounding to thousandths absorbs small float differences between parts: x values of
        // 0.1231 and 0.1234 both give 123.
        return std::make_tuple(std::lround(p.x * 1000.0f), std::lround(p.y * 1000.0f),
                               std::lround(p.z * 1000.0f));
    };
    std::map<std::tuple<long, long, long>, glm::vec3> corners;
    for (std::size_t i = 0; i < normals.size(); ++i)
        corners[key(model.positions[i])] += normals[i];
    for (std::size_t i = 0; i < shell->positions.size(); ++i) {
        const glm::vec3 sum = corners[key(model.positions[i])];
        const float length = glm::length(sum);
        // Opposite normals can cancel out, as on the two sides of a thin sheet. Such a point stays
        // where it is, which avoids a division by zero.
        if (length > 1e-6f)
            shell->positions[i] += sum / length * width;
    }
    // The shell keeps the normals of the single points, not the summed directions. They are moved
    // out only now, after the last loop that reads them.
    shell->normals = std::move(normals);
    shell->markChanged();
    return shell;
}

// Any index other than 1, 2 or 3, including 0 and negative ones, gives the trainer in its default
// colours, so the result is never null. Each call builds a new mesh.
MeshPtr PlaneMesh(int index) {
    switch (index) {
    case 1:
        return BiplaneMesh();
    case 2:
        return SeaplaneMesh();
    case 3:
        return JetMesh();
    default:
        return TrainerMesh({0.92f, 0.35f, 0.22f, 1.0f}, {0.96f, 0.93f, 0.86f, 1.0f});
    }
}

} // namespace Corvane::Velomir::Content
