#pragma once
// What the authors' work scenes share: a camera with a sky, a key light, a screen canvas, labels and
// buttons. Plain and readable: these are tools, not the game's screens.
#include <functional>
#include <glm/glm.hpp>
#include <string>

namespace Corvane::Velomir::Platform {
class Button;
class Camera;
class Engine;
class SceneObject;
class Text;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Authoring {

inline constexpr glm::vec4 kLabel{1.0f, 1.0f, 1.0f, 0.95f};
inline constexpr glm::vec4 kButton{0.12f, 0.2f, 0.36f, 0.85f};

// The main camera at `position` looking along +z (or `euler` degrees), 60 degrees high, with a
// soft blue sky and one warm light.
Platform::Camera& WorkCamera(Platform::Engine& engine, const glm::vec3& position, const glm::vec3& euler = {},
                             float farClip = 4000.0f);
// A screen canvas laid out for 1280 x 720.
Platform::SceneObject& WorkCanvas(Platform::Engine& engine, const std::string& name = "Canvas");
// A one-line label at `position` from the anchor, in canvas units.
Platform::Text& Label(Platform::SceneObject& parent, const std::string& name, const std::string& text,
                      glm::vec2 anchor, glm::vec2 position, glm::vec2 size, int fontSize = 26);
// A button with its caption; `action` runs on click.
Platform::Button& WorkButton(Platform::SceneObject& parent, const std::string& name,
                             const std::string& caption, glm::vec2 anchor, glm::vec2 position,
                             std::function<void()> action, glm::vec2 size = {150.0f, 56.0f});

} // namespace Corvane::Velomir::Authoring
