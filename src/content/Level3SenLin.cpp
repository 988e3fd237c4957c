// Level 3, "SenLin": a forest by day, early in the morning. Broadleaf crowns and pines over green
// hills, sunny clearings, and a long lake the route circles and skims; a warm low sun and a golden
// morning haze on the horizon. Also the tutorial's scene. The rings take the dark texture, purple
// and gold against the bright sky.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "content/LevelBuilders.h"
#include "content/LevelKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/MeshBuilders.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {
// Level length 178 s; the route runs on past the end for the fly-past.
constexpr float kPathSeconds = 210.0f;
constexpr float kChunk = 1600.0f;
constexpr float kMargin = 2200.0f;
constexpr unsigned kSeed = 3301u;
// The lake: an ellipse around the route's home, its long axis along z.
const glm::vec2 kLakeCentre{0.0f, 2600.0f};
const glm::vec2 kLakeRadii{900.0f, 1700.0f};

const glm::vec4 kMeadow{0.46f, 0.70f, 0.26f, 1.0f};
const glm::vec4 kMeadowHigh{0.62f, 0.76f, 0.30f, 1.0f};
const glm::vec4 kForestFloor{0.28f, 0.46f, 0.18f, 1.0f};
const glm::vec4 kRock{0.56f, 0.54f, 0.48f, 1.0f};
const glm::vec4 kBeach{0.84f, 0.78f, 0.56f, 1.0f};
const glm::vec4 kLake{0.24f, 0.52f, 0.70f, 1.0f};
const glm::vec4 kLeaves{0.30f, 0.58f, 0.20f, 1.0f};
const glm::vec4 kLeavesLight{0.50f, 0.72f, 0.24f, 1.0f};
const glm::vec4 kAutumn{0.80f, 0.58f, 0.18f, 1.0f};
const glm::vec4 kNeedles{0.12f, 0.36f, 0.20f, 1.0f};
const glm::vec4 kBark{0.40f, 0.28f, 0.18f, 1.0f};
const glm::vec4 kBirch{0.90f, 0.88f, 0.82f, 1.0f};

LevelLook Morning() {
    LevelLook look{};
    look.skyTop = {0.34f, 0.56f, 0.90f, 1.0f};
    look.skyHorizon = {0.98f, 0.86f, 0.64f, 1.0f};
    look.skyBottom = {0.70f, 0.74f, 0.56f, 1.0f};
    look.sunColor = {1.0f, 0.88f, 0.66f, 1.0f};
    look.sunEuler = {28.0f, 35.0f, 0.0f};
    look.sunIntensity = 1.15f;
    look.ambient = {0.48f, 0.48f, 0.46f, 1.0f};
    // The morning haze: close, so the hills behind fade to gold.
    look.fogStart = 350.0f;
    look.fogEnd = 2900.0f;
    return look;
}

// 1 inside the lake's ellipse, falling to 0 over its shore.
float LakeMask(float x, float z) {
    glm::vec2 d = (glm::vec2(x, z) - kLakeCentre) / kLakeRadii;
    float wobble = Kit::ValueNoise(x / 300.0f, z / 300.0f, kSeed + 5u) * 0.25f;
    return 1.0f - Kit::Smoothstep(0.8f, 1.05f, glm::length(d) + wobble - 0.1f);
}

TerrainShape ForestAndLake() {
    TerrainShape shape;
    shape.waterLevel = -4.0f;
    shape.height = [](float x, float z) {
        float h = Kit::Fbm(x, z, kSeed, 5, 1.0f / 1100.0f) * 160.0f + 40.0f;
        // The hills rise away from the lake; its basin is carved below the water.
        glm::vec2 d = (glm::vec2(x, z) - kLakeCentre) / kLakeRadii;
        h += Kit::Smoothstep(1.0f, 2.5f, glm::length(d)) * 60.0f;
        float lake = LakeMask(x, z);
        return h * (1.0f - lake) + lake * -22.0f;
    };
    return shape;
}

LevelContent Make(int sceneIndex) {
    FlightPathSpec spec;
    spec.seconds = kPathSeconds;
    spec.seed = 17u;
    spec.speed = 58.0f;
    spec.clearance = 60.0f;
    spec.lookAhead = 500.0f;
    spec.lookSpread = 0.4f;
    spec.turnScale = 0.9f;
    spec.start = {kLakeCentre.x - 300.0f, 0.0f, kLakeCentre.y - kLakeRadii.y - 400.0f};
    spec.home = kLakeCentre;
    spec.roam = 1500.0f;
    // Skim the lake, climb for the view over the forested hills.
    spec.extraClearance = [](float x, float z) { return 30.0f * (1.0f - LakeMask(x, z)) - 12.0f; };
    LevelContent level = Kit::RouteOver(sceneIndex, ForestAndLake(), spec);
    level.look = Morning();
    return level;
}

// A broadleaf tree: a trunk and a cluster of three low-poly crowns, about 22 m tall at scale 1.
Kit::PropKind Broadleaf(const glm::vec4& leaves) {
    Kit::PropKind kind;
    auto tree = std::make_shared<Mesh>("Broadleaf");
    Kit::AppendAt(*tree, Meshes::cylinder(1.1f, 9.0f, 5, kBark), {0, 4.5f, 0});
    Kit::AppendAt(*tree, Meshes::sphere(7.0f, 7, 5, leaves), {0, 14.0f, 0});
    Kit::AppendAt(*tree, Meshes::sphere(4.8f, 6, 4, Kit::Mix(leaves, kLeavesLight, 0.4f)),
                  {3.5f, 17.0f, 1.5f});
    Kit::AppendAt(*tree, Meshes::sphere(4.2f, 6, 4, Kit::Mix(leaves, kLeavesLight, 0.2f)),
                  {-3.0f, 16.0f, -2.0f});
    kind.mesh = tree;
    auto far = std::make_shared<Mesh>("Broadleaf");
    Kit::AppendAt(*far, Meshes::sphere(7.5f, 5, 3, leaves), {0, 14.0f, 0});
    kind.simple = far;
    kind.colliderCentre = {0.0f, 11.0f, 0.0f};
    kind.colliderSize = {15.0f, 22.0f, 15.0f};
    return kind;
}

// A tall spruce.
Kit::PropKind Spruce() {
    Kit::PropKind kind;
    auto tree = std::make_shared<Mesh>("Spruce");
    Kit::AppendAt(*tree, Meshes::cylinder(1.0f, 6.0f, 5, kBark), {0, 3.0f, 0});
    Kit::AppendAt(*tree, Meshes::cone(6.5f, 16.0f, 7, kNeedles), {0, 10.0f, 0});
    Kit::AppendAt(*tree, Meshes::cone(4.5f, 12.0f, 7, Kit::Mix(kNeedles, kLeaves, 0.3f)), {0, 18.0f, 0});
    kind.mesh = tree;
    auto far = std::make_shared<Mesh>("Spruce");
    Kit::AppendAt(*far, Meshes::cone(6.5f, 26.0f, 4, kNeedles), {0, 13.0f, 0});
    kind.simple = far;
    kind.colliderCentre = {0.0f, 12.0f, 0.0f};
    kind.colliderSize = {11.0f, 24.0f, 11.0f};
    return kind;
}

// A birch: a slim white trunk with a light crown.
Kit::PropKind Birch() {
    Kit::PropKind kind;
    auto tree = std::make_shared<Mesh>("Birch");
    Kit::AppendAt(*tree, Meshes::cylinder(0.6f, 12.0f, 5, kBirch), {0, 6.0f, 0});
    Meshes::append(*tree, *Meshes::sphere(4.0f, 6, 4, kLeavesLight),
                   glm::scale(glm::translate(glm::mat4(1.0f), {0, 14.0f, 0}), {1.0f, 1.5f, 1.0f}));
    kind.mesh = tree;
    kind.colliderCentre = {0.0f, 10.0f, 0.0f};
    kind.colliderSize = {8.0f, 20.0f, 8.0f};
    return kind;
}

Kit::PropKind ShoreRock() {
    Kit::PropKind kind;
    auto mesh = std::make_shared<Mesh>("ShoreRock");
    Meshes::append(*mesh, *Meshes::sphere(4.0f, 6, 4, kRock),
                   glm::scale(glm::mat4(1.0f), {1.4f, 0.7f, 1.1f}));
    kind.mesh = mesh;
    return kind;
}

std::vector<Kit::Prop> ScatterForest(const LevelContent& level, const Kit::Layout& layout) {
    const TerrainShape& ground = level.ground;
    Random random(kSeed);
    auto count = [](float distance) { return distance < 700.0f ? 520 : (distance < 1500.0f ? 260 : 100); };
    return Kit::ScatterOverTiles(
        layout, random, count, 0.75f, 1.3f, [&](const Kit::Candidate& c) -> std::optional<Kit::Prop> {
            // Which broadleaf turns early is drawn for every spot, after its own numbers.
            float autumn = random.value();
            float y = ground.height(c.x, c.z);
            float lake = LakeMask(c.x, c.z);
            if (y < ground.waterLevel + 1.0f)
                return std::nullopt;
            int kind;
            if (lake > 0.05f) {
                // The beach: only rocks.
                if (c.pick > 0.08f)
                    return std::nullopt;
                kind = 4;
            } else {
                // Clearings where the forest noise is low: meadow, the odd birch.
                bool clearing = Kit::ValueNoise(c.x / 320.0f, c.z / 320.0f, kSeed + 9u) < 0.36f;
                if (clearing && c.pick > 0.05f)
                    return std::nullopt;
                kind = clearing ? 3 : (c.pick < 0.42f ? 1 : (c.pick < 0.85f ? (autumn < 0.12f ? 2 : 0) : 3));
            }
            if (!Kit::ClearOfRoute(layout.path, {c.x, y, c.z}, 26.0f * c.scale, 46.0f, 36.0f))
                return std::nullopt;
            return Kit::Prop{{c.x, y - 0.5f, c.z}, c.scale, c.yaw, kind};
        });
}

SceneBuild Build(Engine& engine, const LevelContent& level, bool drawn) {
    const Kit::Layout layout = Kit::LayOut(level, kChunk, kMargin);
    std::vector<Kit::Prop> props = ScatterForest(level, layout);
    std::vector<Kit::PropKind> kinds{Broadleaf(kLeaves), Spruce(), Broadleaf(kAutumn), Birch(), ShoreRock()};
    SceneObject& groundRoot = Kit::GroundWithColliders(engine, layout, props, kinds);
    if (!drawn)
        co_return;
    co_yield SceneStep{};

    const float water = level.ground.waterLevel;
    auto color = [water](const glm::vec3& p, const glm::vec3& n) {
        if (p.y < water + 3.0f)
            return kBeach;
        bool clearing = Kit::ValueNoise(p.x / 320.0f, p.z / 320.0f, kSeed + 9u) < 0.36f;
        glm::vec4 grass = clearing ? Kit::Mix(kMeadow, kMeadowHigh, (p.y - 20.0f) / 160.0f) : kForestFloor;
        return Kit::Mix(kRock, grass, (n.y - 0.7f) * 5.0f);
    };
    co_await Kit::DrawGround(engine, groundRoot, level, layout.tiles, 48, color, props, kinds);
    Kit::Sheet(engine, groundRoot, "Lake", {kLakeCentre, kLakeRadii * 3.0f}, water, kLake,
               glm::vec4(0.10f, 0.16f, 0.20f, 1.0f));
}
} // namespace

LevelBuilder Level3SenLin() {
    return {&Make, &Build};
}

} // namespace Corvane::Velomir::Content
