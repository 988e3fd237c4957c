/*
 * Keeps one UiScene per engine and works out a canvas's scale and whether it is a root. A canvas
 * joins its engine's scene when enabled and leaves it when disabled.
 */
#include "platform/ui/Canvas.h"

#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiScene.h"

namespace Corvane::Velomir::Platform {

namespace {
std::unordered_map<const Engine*, std::unique_ptr<UiScene>>& uiScenes() {
    static std::unordered_map<const Engine*, std::unique_ptr<UiScene>> map;
    return map;
}
} // namespace

UiScene& UiScene::of(Engine& engine) {
    // The key is the engine's address, so forget() has to run before another engine can reuse that
    // address.
    auto& slot = uiScenes()[&engine];
    if (!slot)
        slot = std::make_unique<UiScene>();
    return *slot;
}

void UiScene::forget(Engine& engine) {
    uiScenes().erase(&engine);
}

void Canvas::setCamera(Camera* camera) {
    m_camera = Ref<Component>(camera);
}

Camera* Canvas::camera() const {
    return static_cast<Camera*>(m_camera.get());
}

float Canvas::effectiveScale(const glm::vec2& pixels) const {
    if (renderMode == CanvasMode::WorldSpace)
        return 1.0f;
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return std::max(scaleFactor, 1e-4f);
    glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1.0f));
    // Blending logarithms lets opposite ratios cancel: 2560x360 pixels against 1280x720 give 1 and
    // -1, so a match of 0.5 yields scale 1, where a plain average of 2 and 0.5 gives 1.25.
    float logW = std::log2(std::max(pixels.x, 1.0f) / ref.x);
    float logH = std::log2(std::max(pixels.y, 1.0f) / ref.y);
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::max(std::exp2(logW + (logH - logW) * match), 1e-4f);
}

bool Canvas::isRootCanvas() const {
    // A disabled canvas above does not count, so this one becomes a root while its ancestors are
    // off.
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (Canvas* c = p->getComponent<Canvas>(); c && c->isActiveAndEnabled())
            return false;
    return true;
}

void Canvas::onEnable() {
    UiScene::of(engine()).add(this);
}
void Canvas::onDisable() {
    UiScene::of(engine()).remove(this);
}

} // namespace Corvane::Velomir::Platform
