#pragma once
// The tutorial's overlay on the flight interface and its practice notes beside the route.
namespace Corvane::Velomir::Platform {
class SceneObject;
}

namespace Corvane::Velomir::Content {

// Fills the "Guide" object of the flight interface: the next, exit and retry buttons, the gyro
// lesson's phone, arrows and texts, the rules lesson's panels, and the practices under `vehicles`
// (they move with the rig), steered by `player`.
void BuildGuide(Platform::SceneObject& guide, Platform::SceneObject& vehicles, Platform::SceneObject& player);

} // namespace Corvane::Velomir::Content
