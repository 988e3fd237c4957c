#include "content/LevelContent.h"

#include <algorithm>
#include <array>

#include "content/LevelBuilders.h"
#include "flow/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderScene.h"
#include "platform/render/RenderSystem.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

void ApplyLook(Engine& engine, const LevelLook& look) {
    SceneObject& sun = engine.createObject("Directional Light");
    sun.transform().setLocalEulerAngles(look.sunEuler);
    auto& light = sun.addComponent<Light>();
    light.color = look.sunColor;
    light.intensity = look.sunIntensity;

    Environment& env = RenderScene::of(engine).environment;
    env.ambientColor = look.ambient;
    env.fog.mode = FogMode::Linear;
    env.fog.color = look.skyHorizon;
    env.fog.start = look.fogStart;
    env.fog.end = look.fogEnd;
    // The flight rig's camera survives scene loads (inactive until the level is set up); each level
    // gives it its sky.
    for (SceneObject* root : engine.roots())
        if (root->name() == "Flight")
            if (auto* camera = root->getComponentInChildren<Camera>(true))
                camera->setSkyGradient(look.skyTop, look.skyHorizon, look.skyBottom);
}

namespace {
SceneBuild BuildLevelScene(Engine& engine, int sceneIndex) {
    const LevelContent& level = Level(sceneIndex);
    ApplyLook(engine, level.look);
    co_yield SceneStep{};
    // Scenery is only looked at, but its colliders shape where rings go: a run that draws nothing
    // (simulation) still gets those.
    co_await LevelBuilderFor(sceneIndex).build(engine, level, engine.subsystem<RenderSystem>() != nullptr);
}
} // namespace

const LevelContent& Level(int sceneIndex) {
    static std::array<std::unique_ptr<LevelContent>, 10> cache;
    sceneIndex = std::clamp(sceneIndex, 0, 9);
    auto& slot = cache[static_cast<std::size_t>(sceneIndex)];
    if (!slot)
        slot = std::make_unique<LevelContent>(LevelBuilderFor(sceneIndex).make(sceneIndex));
    return *slot;
}

void RegisterLevelScenes(Engine& engine) {
    for (int i = 0; i < 10; ++i)
        engine.registerSteppedScene(GameManager::kSceneTable[i].sceneName,
                                    [i](Engine& e) { return BuildLevelScene(e, i); });
}

} // namespace Corvane::Velomir::Content
