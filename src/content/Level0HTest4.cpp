// Level 0, "H_Test4": meadow hills at noon, scattered pines, a river winding through the valley.
// Its builder also stands in for the levels that have no scenery of their own yet.
#include <glm/gtc/matrix_transform.hpp>

#include "content/Aircraft.h"
#include "content/LevelBuilders.h"
#include "content/LevelKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/MeshBuilders.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {
constexpr float kPathSeconds = 200.0f;
constexpr float kChunk = 1600.0f;
constexpr float kMargin = 2400.0f;

const glm::vec4 kGrassLow{0.36f, 0.62f, 0.24f, 1.0f};
const glm::vec4 kGrassHigh{0.58f, 0.72f, 0.30f, 1.0f};
const glm::vec4 kRock{0.55f, 0.52f, 0.46f, 1.0f};
const glm::vec4 kWater{0.22f, 0.48f, 0.72f, 1.0f};
const glm::vec4 kFoliage{0.16f, 0.42f, 0.18f, 1.0f};
const glm::vec4 kTrunk{0.42f, 0.28f, 0.16f, 1.0f};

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
    return look;
}

LevelContent Make(int sceneIndex) {
    FlightPathSpec spec;
    spec.seconds = kPathSeconds;
    spec.seed = 7u + static_cast<unsigned>(sceneIndex);
    // Later levels widen the control circle by a metre each; the rings must still clear the grass.
    spec.clearance += static_cast<float>(sceneIndex);
    LevelContent level =
        Kit::RouteOver(sceneIndex, MeadowHills(101u + static_cast<unsigned>(sceneIndex) * 17u), spec);
    level.look = MeadowNoon();
    return level;
}

// A pine of three tiers, base at the origin, 20 m tall at scale 1.
Kit::PropKind Pine() {
    Kit::PropKind kind;
    auto tree = std::make_shared<Mesh>("Pine");
    Kit::AppendAt(*tree, Meshes::cylinder(1.2f, 6.0f, 5, kTrunk), {0, 3.0f, 0});
    Kit::AppendAt(*tree, Meshes::cone(7.0f, 18.0f, 7, kFoliage), {0, 5.0f, 0});
    Kit::AppendAt(*tree, Meshes::cone(5.0f, 12.0f, 7, Kit::Mix(kFoliage, kGrassHigh, 0.3f)), {0, 14.0f, 0});
    kind.mesh = tree;
    // From afar a tree is a two-tier cone.
    auto farTree = std::make_shared<Mesh>("Pine");
    Kit::AppendAt(*farTree, Meshes::cone(7.0f, 18.0f, 5, kFoliage), {0, 5.0f, 0});
    Kit::AppendAt(*farTree, Meshes::cone(5.0f, 12.0f, 5, Kit::Mix(kFoliage, kGrassHigh, 0.3f)),
                  {0, 14.0f, 0});
    kind.simple = farTree;
    kind.colliderCentre = {0.0f, 10.0f, 0.0f};
    kind.colliderSize = {10.0f, 20.0f, 10.0f};
    return kind;
}

SceneBuild Build(Engine& engine, const LevelContent& level, bool drawn) {
    const auto& points = level.path.points;
    const Kit::Layout layout = Kit::LayOut(level, kChunk, kMargin);
    const float water = level.ground.waterLevel;
    Random random(static_cast<std::uint64_t>(level.sceneIndex) * 7919u + 3u);

    // A copse or two per chunk, kept clear of the water.
    std::vector<Kit::Prop> trees;
    for (const glm::vec2& centre : layout.tiles.centres)
        for (int i = 0; i < 70; ++i) {
            float x = centre.x + random.range(-kChunk * 0.5f, kChunk * 0.5f);
            float z = centre.y + random.range(-kChunk * 0.5f, kChunk * 0.5f);
            float y = level.ground.height(x, z);
            if (y < water + 3.0f)
                continue;
            float s = random.range(0.7f, 1.4f);
            trees.push_back({{x, y, z}, s, 0.0f, 0});
        }
    std::vector<Kit::PropKind> kinds{Pine()};
    SceneObject& groundRoot = Kit::GroundWithColliders(engine, layout, trees, kinds);
    // A flight of small planes circling over the meadow beside the first stretch of the route.
    DecorativeFlight flight;
    flight.waypoints = CircuitBesideRoute(points, 0.1f, 420.0f, 90.0f, 300.0f, 150.0f);
    flight.drawn = drawn;
    AddDecorativeFlight(engine, flight);
    if (!drawn)
        co_return;
    co_yield SceneStep{};

    auto color = [water](const glm::vec3& p, const glm::vec3& n) {
        float h = p.y;
        if (h < water + 1.5f)
            return Kit::Mix(kRock, kGrassLow, 0.5f);
        glm::vec4 grass = Kit::Mix(kGrassLow, kGrassHigh, (h + 20.0f) / 90.0f);
        return Kit::Mix(kRock, grass, (n.y - 0.72f) * 6.0f);
    };
    co_await Kit::DrawGround(engine, groundRoot, level, layout.tiles, 48, color, trees, kinds);
    Kit::Sheet(engine, groundRoot, "River", Kit::Covered(layout.tiles), water, kWater);
}
} // namespace

LevelBuilder Level0HTest4() {
    return {&Make, &Build};
}

} // namespace Corvane::Velomir::Content
