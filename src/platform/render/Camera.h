#pragma once
// Cameras. A camera looks along its object's forward (+z) axis with +y up. Screen points are in
// pixels of the render target with the origin at the bottom left and y up; a screen point's z is a
// distance in world units along the camera's forward axis.
//
// The main camera is the one marked with setMain() while it is enabled, else the first enabled
// camera tagged "MainCamera".
#include <array>
#include <glm/glm.hpp>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ray.h"
#include "platform/render/Material.h"

namespace Corvane::Velomir::Platform {

enum class CameraClear {
    Sky,        // the sky material (a gradient by default), or the background colour when it has none
    SolidColor, // the background colour
    DepthOnly,  // keeps what earlier cameras drew
    Nothing
};

class Camera : public Component {
public:
    static constexpr int kLayerCount = 32;

    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view height in world units
    // Cameras draw in ascending depth; later ones draw over earlier ones.
    float depth = 0.0f;
    std::uint32_t cullingMask = 0xffffffffu;
    // Normalised rectangle of the target this camera draws into.
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
    CameraClear clear = CameraClear::SolidColor;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    std::shared_ptr<Material> skyMaterial;
    // A colour laid over everything this camera shows at the end of the frame (alpha 0: none).
    // The camera fader on the same object draws its own overlay the same way.
    glm::vec4 overlayColor{0.0f};

    // Objects of a layer farther than its distance are not drawn; 0 uses the far clip.
    std::array<float, kLayerCount> layerCullDistances{};
    // Distances measured from the camera's position (true) or along its forward axis (false).
    bool layerCullSpherical = false;
    void setLayerCullDistances(const std::array<float, kLayerCount>& distances) {
        layerCullDistances = distances;
    }
    float cullDistance(int layer) const;

    // Clears to a sky that blends from `bottom` through `horizon` to `top` by view direction.
    void setSkyGradient(const glm::vec4& top, const glm::vec4& horizon, const glm::vec4& bottom,
                        float exponent = 0.6f);

    // --- the main camera
    void setMain();
    bool isMarkedMain() const;
    static Camera* main(Engine& engine);
    static Camera* main();

    // --- target size: the render system's frame, or `defaultScreenSize` without one
    static glm::ivec2 defaultScreenSize;
    glm::ivec2 targetSize() const;
    // The viewport in pixels: x, y, width, height.
    glm::vec4 pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().z); }
    int pixelHeight() const { return static_cast<int>(pixelRect().w); }
    float aspect() const;

    // --- matrices (GL clip conventions)
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    // --- conversions
    Ray screenPointToRay(const glm::vec2& screen) const;
    Ray viewportPointToRay(const glm::vec2& viewportPoint) const;
    glm::vec3 screenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 worldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 viewportToWorldPoint(const glm::vec3& viewportPoint) const;
    glm::vec2 screenToViewportPoint(const glm::vec2& screen) const;

protected:
    void onEnable() override;
    void onDisable() override;
};

} // namespace Corvane::Velomir::Platform
