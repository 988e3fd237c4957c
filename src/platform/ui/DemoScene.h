#pragma once
// A scene that shows what the engine draws: lit shapes under a gradient sky with fog, a ribbon
// line, sparks, and UI with Chinese and English text and a half-filled image. The executable opens
// on it until the game's own scenes take over; the render tests check its pixels.
//
// Objects: "Main Camera" (tagged MainCamera, at (0, 0, -6) looking along +z), "Sun", "Ground",
// "RedBox" (in the centre of the view), "Sphere", "Ring", "Ribbon", "Sparks", and the canvas
// "DemoCanvas" with "Title" ("Velomir 飞行", top left) and "Gauge" (fill 0.5, bottom right).
#include <glm/glm.hpp>

namespace Corvane::Velomir::Platform {

class Engine;

namespace DemoScene {
constexpr glm::vec4 kSkyTop{0.22f, 0.45f, 0.88f, 1.0f};
constexpr glm::vec4 kSkyHorizon{0.86f, 0.90f, 0.96f, 1.0f};
constexpr glm::vec4 kSkyBottom{0.55f, 0.62f, 0.58f, 1.0f};
constexpr glm::vec4 kBoxColor{0.90f, 0.08f, 0.06f, 1.0f};
} // namespace DemoScene

void BuildDemoScene(Engine& engine);

} // namespace Corvane::Velomir::Platform
