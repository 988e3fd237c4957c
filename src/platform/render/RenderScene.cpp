#include "platform/render/RenderScene.h"

#include <memory>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Light.h"

namespace Corvane::Velomir::Platform {

namespace {
std::unordered_map<const Engine*, std::unique_ptr<RenderScene>>& scenes() {
    static std::unordered_map<const Engine*, std::unique_ptr<RenderScene>> map;
    return map;
}
} // namespace

RenderScene& RenderScene::of(Engine& engine) {
    // One per engine. An engine's components have all unregistered by the time it is gone; the
    // render system forgets the entry with its engine, so a later engine starts with a fresh one.
    auto& slot = scenes()[&engine];
    if (!slot)
        slot = std::make_unique<RenderScene>();
    return *slot;
}

void RenderScene::forget(Engine& engine) {
    scenes().erase(&engine);
}

Light* RenderScene::sun() const {
    return m_lights.empty() ? nullptr : m_lights.front();
}

glm::vec3 Light::direction() const {
    return transform().forward();
}
void Light::onEnable() {
    RenderScene::of(engine()).add(this);
}
void Light::onDisable() {
    RenderScene::of(engine()).remove(this);
}

} // namespace Corvane::Velomir::Platform
