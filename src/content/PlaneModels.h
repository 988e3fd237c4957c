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

} // namespace Corvane::Velomir::Content
