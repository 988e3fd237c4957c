#pragma once
// Canvases: the roots of the UI. A screen-space canvas covers the frame (overlay) or one camera's
// view (placed in front of that camera) and measures in canvas units: frame pixels divided by the
// scale factor, which either stays constant or follows a reference resolution. A world-space canvas
// is a rectangle in the scene, drawn by the cameras like any object. Canvases draw in ascending
// sorting order; within a canvas, later objects in the hierarchy draw over earlier ones.
//
// CanvasGroup fades and locks a whole subtree: its alpha multiplies into every graphic below it,
// `interactable` false makes every widget below it ignore input, `blocksRaycasts` false lets
// pointers pass through.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Platform {

class Camera;

enum class CanvasMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
public:
    CanvasMode renderMode = CanvasMode::ScreenSpaceOverlay;
    // Screen-space camera canvases: the camera they sit in front of (none: drawn as an overlay) and
    // their distance from it (used for conversions to world space).
    void setCamera(Camera* camera);
    Camera* camera() const;
    float planeDistance = 100.0f;
    int sortingOrder = 0;

    // --- scaling of screen-space canvases
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    // 0 follows the width, 1 the height, between blends the two (logarithmically).
    float matchWidthOrHeight = 0.5f;
    // World-space canvases: glyphs are rasterised at this many pixels per canvas unit.
    float dynamicPixelsPerUnit = 1.0f;

    // Pixels per canvas unit for a frame (or camera view) of this size.
    float effectiveScale(const glm::vec2& pixels) const;
    // Not inside another canvas.
    bool isRootCanvas() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    Ref<Component> m_camera;
};

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Starts a new chain: groups above this one no longer apply below it.
    bool ignoreParentGroups = false;
};

} // namespace Corvane::Velomir::Platform
