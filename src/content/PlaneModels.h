#pragma once
// The four aeroplanes a player can own, built from primitives with their colours baked in: a
// trainer, a biplane, a seaplane and a small jet, each about 9 m across with the nose along +z.
// The shelf in the shop and the flight rig show the same models.
#include "platform/render/Mesh.h"

namespace Corvane::Velomir::Content {

inline constexpr int kPlaneCount = 4;

// The model of aeroplane `index` (0 to 3) in its own colours.
Platform::MeshPtr PlaneMesh(int index);
// The trainer in other colours (the transition fly-past).
Platform::MeshPtr TrainerMesh(const glm::vec4& body, const glm::vec4& wing);
// A shell `width` metres outside a model, white, for a material that culls front faces: only its
// far side draws, a rim around the silhouette that keeps a red plane apart from red rock and from
// the night. Corners stay closed: each point moves along the mean of the normals meeting there.
Platform::MeshPtr OutlineMesh(const Platform::Mesh& model, float width);

} // namespace Corvane::Velomir::Content
