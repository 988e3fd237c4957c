#pragma once
// Procedural meshes for the low-poly look: every builder fills positions, normals, vertex colours
// and texture coordinates, centred on the origin unless told otherwise.
#include <functional>
#include <glm/glm.hpp>

#include "platform/render/Mesh.h"

namespace Corvane::Velomir::Platform::Meshes {

// A box of the given size; flat faces (24 vertices).
MeshPtr box(const glm::vec3& size = glm::vec3(1.0f), const glm::vec4& color = glm::vec4(1.0f));
// A UV sphere; `segments` around, `rings` from pole to pole.
MeshPtr sphere(float radius = 0.5f, int segments = 24, int rings = 16,
               const glm::vec4& color = glm::vec4(1.0f));
// Along +y, centred; with caps.
MeshPtr cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24,
                 const glm::vec4& color = glm::vec4(1.0f));
// Apex at +height/2, base at -height/2.
MeshPtr cone(float radius = 0.5f, float height = 1.0f, int segments = 24,
             const glm::vec4& color = glm::vec4(1.0f));
// A torus around the +z axis (it lies in the xy plane, so one flies through it along z).
MeshPtr torus(float majorRadius = 1.0f, float minorRadius = 0.25f, int majorSegments = 32,
              int minorSegments = 12, const glm::vec4& color = glm::vec4(1.0f));
// A flat annulus in the xy plane facing -z; u runs around, v from inner to outer edge.
MeshPtr ring(float innerRadius, float outerRadius, int segments = 48,
             const glm::vec4& color = glm::vec4(1.0f));
// A grid in the xz plane facing +y.
MeshPtr plane(float width = 10.0f, float depth = 10.0f, int cellsX = 1, int cellsZ = 1,
              const glm::vec4& color = glm::vec4(1.0f));
// A quad in the xy plane facing -z (towards a camera that looks along +z).
MeshPtr quad(float width = 1.0f, float height = 1.0f, const glm::vec4& color = glm::vec4(1.0f));
// A height field over the xz plane, centred; colour from position and normal when given.
using HeightFunction = std::function<float(float x, float z)>;
using ColorFunction = std::function<glm::vec4(const glm::vec3& position, const glm::vec3& normal)>;
MeshPtr terrain(float width, float depth, int cellsX, int cellsZ, const HeightFunction& height,
                const ColorFunction& color = {});
// Covers the screen in clip space (-1..1); for screen-space materials.
MeshPtr screenQuad();

// Appends `source` transformed by `matrix` to `target` (one draw for many props).
void append(Mesh& target, const Mesh& source, const glm::mat4& matrix = glm::mat4(1.0f));
// Gives every vertex the same colour (multiplies into existing colours when `multiply`).
void paint(Mesh& mesh, const glm::vec4& color, bool multiply = false);

} // namespace Corvane::Velomir::Platform::Meshes
