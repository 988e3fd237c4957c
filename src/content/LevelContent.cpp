#include "content/LevelContent.h"

#include <array>
#include <cmath>

#include "flow/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderScene.h"
#include "platform/render/RenderSystem.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {
constexpr float kPathSeconds = 200.0f;

// Noon over the meadow: a deep blue zenith, a pale warm horizon that the fog fades into.
LevelLook MeadowNoon() {
    LevelLook look{};
    look.skyTop = {0.20f, 0.42f, 0.82f, 1.0f};
    look.skyHorizon = {0.78f, 0.86f, 0.92f, 1.0f};
    look.skyBottom = {0.62f, 0.70f, 0.62f, 1.0f};
    look.sunColor = {1.0f, 0.95f, 0.82f, 1.0f};
    look.sunEuler = {55.0f, -30.0f, 0.0f};
    look.sunIntensity = 1.1f;
    look.ambient = {0.46f, 0.50f, 0.56f, 1.0f};
    look.fogStart = 600.0f;
    look.fogEnd = 3200.0f;
    look.grassLow = {0.36f, 0.62f, 0.24f, 1.0f};
    look.grassHigh = {0.58f, 0.72f, 0.30f, 1.0f};
    look.rock = {0.55f, 0.52f, 0.46f, 1.0f};
    look.water = {0.22f, 0.48f, 0.72f, 1.0f};
    look.foliage = {0.16f, 0.42f, 0.18f, 1.0f};
    look.trunk = {0.42f, 0.28f, 0.16f, 1.0f};
    return look;
}

LevelContent Make(int sceneIndex) {
    LevelContent level;
    level.sceneIndex = sceneIndex;
    level.sceneName = GameManager::kSceneTable[sceneIndex].sceneName;
    level.animationName = GameManager::kSceneTable[sceneIndex].animationName;
    // Every level flies over hills for now; each keeps its own route and ground.
    level.ground = MeadowHills(101u + static_cast<unsigned>(sceneIndex) * 17u);
    level.look = MeadowNoon();
    FlightPathSpec spec;
    spec.name = level.animationName;
    spec.seconds = kPathSeconds;
    spec.seed = 7u + static_cast<unsigned>(sceneIndex);
    level.path = BuildFlightPath(spec, level.ground);
    return level;
}

glm::vec4 mix(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

float distanceToPath(const std::vector<glm::vec3>& points, float x, float z) {
    float best = 1e30f;
    for (std::size_t i = 0; i < points.size(); i += 8) {
        float dx = points[i].x - x, dz = points[i].z - z;
        best = std::min(best, dx * dx + dz * dz);
    }
    return std::sqrt(best);
}

void BuildGround(Engine& engine, const LevelContent& level) {
    const auto& points = level.path.points;
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const auto& p : points) {
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
    constexpr float kChunk = 1600.0f;
    constexpr int kCells = 48;
    constexpr float kMargin = 2400.0f;
    lo -= glm::vec2(kMargin);
    hi += glm::vec2(kMargin);
    const LevelLook& look = level.look;
    auto groundMaterial = Material::create("Velomir/Lit");
    groundMaterial->setFloat("_Flat", 1.0f);
    auto treeMaterial = Material::create("Velomir/Lit");
    treeMaterial->setFloat("_Flat", 1.0f);
    auto waterMaterial = Material::create("Velomir/Lit");
    Random random(static_cast<std::uint64_t>(level.sceneIndex) * 7919u + 3u);
    auto heightAt = level.ground.height;
    float water = level.ground.waterLevel;

    // One tree, copied into each chunk's single forest mesh.
    Mesh tree;
    Meshes::append(tree, *Meshes::cylinder(1.2f, 6.0f, 5, look.trunk),
                   glm::translate(glm::mat4(1.0f), {0, 3.0f, 0}));
    Meshes::append(tree, *Meshes::cone(7.0f, 18.0f, 7, look.foliage),
                   glm::translate(glm::mat4(1.0f), {0, 5.0f, 0}));
    Meshes::append(tree, *Meshes::cone(5.0f, 12.0f, 7, mix(look.foliage, look.grassHigh, 0.3f)),
                   glm::translate(glm::mat4(1.0f), {0, 14.0f, 0}));

    SceneObject& groundRoot = engine.createObject("Ground");
    TerrainLayout layout;
    layout.min = lo;
    layout.max = hi;
    layout.tileSize = kChunk;
    layout.tileCells = kCells;
    layout.material = groundMaterial;
    // Only the ground that can be seen from the route.
    layout.includeTile = [&](glm::vec2 centre) {
        return distanceToPath(points, centre.x, centre.y) <= kMargin + kChunk * 0.7f;
    };
    layout.color = [&](const glm::vec3& p, const glm::vec3& n) {
        float h = p.y;
        if (h < water + 1.5f)
            return mix(look.rock, look.grassLow, 0.5f);
        glm::vec4 grass = mix(look.grassLow, look.grassHigh, (h + 20.0f) / 90.0f);
        return mix(look.rock, grass, (n.y - 0.72f) * 6.0f);
    };
    // From afar a tree is a two-tier cone; past the fog's end it is fog-coloured, so not drawn.
    Mesh farTree;
    Meshes::append(farTree, *Meshes::cone(7.0f, 18.0f, 5, look.foliage),
                   glm::translate(glm::mat4(1.0f), {0, 5.0f, 0}));
    Meshes::append(farTree, *Meshes::cone(5.0f, 12.0f, 5, mix(look.foliage, look.grassHigh, 0.3f)),
                   glm::translate(glm::mat4(1.0f), {0, 14.0f, 0}));
    PropSet trees;
    trees.name = "Trees";
    trees.detailed = &tree;
    trees.simple = &farTree;
    trees.hideDistance = look.fogEnd;
    trees.material = treeMaterial;
    std::vector<glm::mat4> placements;
    BuildTerrain(engine, groundRoot.transform(), level.ground, layout,
                 [&](SceneObject& tile, glm::vec2 centre) {
                     auto height = [&](float x, float z) { return heightAt(x + centre.x, z + centre.y); };
                     // A copse or two per tile, kept clear of the water.
                     placements.clear();
                     int count = 70;
                     for (int i = 0; i < count; ++i) {
                         float x = random.range(-kChunk * 0.5f, kChunk * 0.5f);
                         float z = random.range(-kChunk * 0.5f, kChunk * 0.5f);
                         float y = height(x, z);
                         if (y < water + 3.0f)
                             continue;
                         float s = random.range(0.7f, 1.4f);
                         glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
                         placements.push_back(glm::scale(m, glm::vec3(s)));
                     }
                     AddTileProps(engine, tile, layout, trees, placements);
                 });
    SceneObject& river = engine.createObject("River", &groundRoot.transform());
    river.transform().setLocalPosition({(lo.x + hi.x) * 0.5f, water, (lo.y + hi.y) * 0.5f});
    river.addComponent<MeshRenderer>(Meshes::plane(hi.x - lo.x, hi.y - lo.y, 1, 1, look.water),
                                     waterMaterial);
}

void BuildLevelScene(Engine& engine, int sceneIndex) {
    const LevelContent& level = Level(sceneIndex);
    const LevelLook& look = level.look;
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
    // The ground is only looked at: a run that draws nothing (simulation) goes without it.
    if (engine.subsystem<RenderSystem>())
        BuildGround(engine, level);
}
} // namespace

const LevelContent& Level(int sceneIndex) {
    static std::array<std::unique_ptr<LevelContent>, 10> cache;
    sceneIndex = std::clamp(sceneIndex, 0, 9);
    auto& slot = cache[static_cast<std::size_t>(sceneIndex)];
    if (!slot)
        slot = std::make_unique<LevelContent>(Make(sceneIndex));
    return *slot;
}

void RegisterLevelScenes(Engine& engine) {
    for (int i = 0; i < 10; ++i)
        engine.registerScene(GameManager::kSceneTable[i].sceneName,
                             [i](Engine& e) { BuildLevelScene(e, i); });
}

} // namespace Corvane::Velomir::Content
