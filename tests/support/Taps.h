#pragma once
// Taps as a player makes them: through the input system's queue, so they reach the event system and
// the camera's RayClick exactly as a mouse click would.
#include <glm/glm.hpp>

namespace Corvane::Velomir::Platform {
class Engine;
class SceneObject;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Testing {

// Where `object`'s origin shows on screen through the main camera (pixels, origin bottom left).
// Negative when there is no main camera or the point is behind it.
glm::vec2 ScreenPointOf(Platform::Engine& engine, const Platform::SceneObject& object);

// Presses the left mouse button at `point` for one frame and releases it in the next (two frames).
void TapAt(Platform::Engine& engine, glm::vec2 point);
// A tap on the object as the main camera sees it.
void Tap(Platform::Engine& engine, const Platform::SceneObject& object);
// The back key (Escape), down for one frame.
void PressBack(Platform::Engine& engine);

} // namespace Corvane::Velomir::Testing
