#pragma once
// What an engine's scene holds for drawing: the enabled cameras, renderers and lights (each registers
// itself while enabled, in the order it was enabled) and the scene's environment: ambient light and
// fog. Scene builders set the environment; it exists with or without a render system, so scenes and
// tests build the same way headless.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {

class Engine;
class Camera;
class Renderer;
class Light;

enum class FogMode { None, Linear, Exponential, ExponentialSquared };

struct FogSettings {
    FogMode mode = FogMode::None;
    glm::vec4 color{0.75f, 0.82f, 0.9f, 1.0f};
    float start = 50.0f;    // linear
    float end = 600.0f;     // linear
    float density = 0.004f; // exponential
};

struct Environment {
    glm::vec4 ambientColor{0.42f, 0.45f, 0.52f, 1.0f};
    FogSettings fog;
};

class RenderScene {
public:
    static RenderScene& of(Engine& engine);
    // Drops the engine's entry (its lists must be empty by then).
    static void forget(Engine& engine);

    Environment environment;
    // The camera marked with Camera::setMain() (reads as empty once it is destroyed).
    Ref<Component> markedMainCamera;

    const std::vector<Camera*>& cameras() const { return m_cameras; }
    const std::vector<Renderer*>& renderers() const { return m_renderers; }
    const std::vector<Light*>& lights() const { return m_lights; }
    // The first enabled directional light, or nothing.
    Light* sun() const;

    void add(Camera* c) { m_cameras.push_back(c); }
    void remove(Camera* c) { std::erase(m_cameras, c); }
    void add(Renderer* r) { m_renderers.push_back(r); }
    void remove(Renderer* r) { std::erase(m_renderers, r); }
    void add(Light* l) { m_lights.push_back(l); }
    void remove(Light* l) { std::erase(m_lights, l); }

private:
    std::vector<Camera*> m_cameras;
    std::vector<Renderer*> m_renderers;
    std::vector<Light*> m_lights;
};

} // namespace Corvane::Velomir::Platform
