// Level 4, "H_Test2": a sea of clouds at sunset. Billowing cloud tops lit peach and rose on the sun's
// side and lavender in their hollows, dark peaks breaking through with snow on their crowns, towers
// of cumulus drifting by, and a huge sun sitting on the cloud line. The rings take the light
// texture, cyan against the warm sky.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "content/LevelBuilders.h"
#include "content/LevelKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {
// Level length 128 s; the route runs on past the end for the fly-past.
constexpr float kPathSeconds = 160.0f;
constexpr float kChunk = 1600.0f;
constexpr float kMargin = 2600.0f;
constexpr unsigned kSeed = 9049u;

const glm::vec4 kCloudLit{1.0f, 0.92f, 0.84f, 1.0f};
const glm::vec4 kCloudRose{1.0f, 0.76f, 0.70f, 1.0f};
const glm::vec4 kCloudShade{0.80f, 0.68f, 0.84f, 1.0f};
const glm::vec4 kRock{0.30f, 0.25f, 0.38f, 1.0f};
const glm::vec4 kSnow{1.0f, 0.86f, 0.80f, 1.0f};
const glm::vec4 kSun{1.0f, 0.84f, 0.55f, 1.0f};

LevelLook Sunset() {
    LevelLook look{};
    look.skyTop = {0.10f, 0.18f, 0.48f, 1.0f};
    look.skyHorizon = {1.0f, 0.70f, 0.36f, 1.0f};
    look.skyBottom = {0.86f, 0.52f, 0.48f, 1.0f};
    look.sunColor = {1.0f, 0.68f, 0.45f, 1.0f};
    look.sunEuler = {9.0f, 0.0f, 0.0f}; // turned towards the route in Make
    look.sunIntensity = 1.2f;
    // Cloud tops take much of their light from the glowing sky, not only from the low sun.
    look.ambient = {0.70f, 0.58f, 0.70f, 1.0f};
    look.fogStart = 700.0f;
    look.fogEnd = 4200.0f;
    return look;
}

// Peaks breaking through the clouds: sharp ridges where a slow noise runs high.
float Peaks(float x, float z) {
    float n = Kit::ValueNoise(x / 1400.0f, z / 1400.0f, kSeed + 21u);
    float ridge = 1.0f - std::abs(Kit::Fbm(x, z, kSeed + 30u, 4, 1.0f / 500.0f) * 2.0f);
    return Kit::Smoothstep(0.72f, 0.95f, n) * (170.0f + 200.0f * ridge);
}

TerrainShape CloudSea() {
    TerrainShape shape;
    shape.height = [](float x, float z) {
        // Soft billows, rounder than hills: the noise squared keeps the tops broad.
        float b = Kit::Fbm(x, z, kSeed, 4, 1.0f / 420.0f, 0.5f) + 0.5f;
        // Cauliflower heads on the billows: rounded lumps, bulging up, never dipping into hollows.
        float lumps = 1.0f - std::abs(Kit::Fbm(x + 310.0f, z - 170.0f, kSeed + 7u, 2, 1.0f / 110.0f) * 2.0f);
        float billows = b * b * 55.0f + lumps * lumps * 12.0f;
        return std::max(billows, Peaks(x, z));
    };
    return shape;
}

LevelContent Make(int sceneIndex) {
    FlightPathSpec spec;
    spec.seconds = kPathSeconds;
    spec.seed = 71u;
    spec.speed = 62.0f;
    spec.clearance = 48.0f;
    spec.lookAhead = 700.0f;
    spec.maxClimb = 0.3f;
    spec.lookSpread = 0.6f;
    spec.turnScale = 1.25f;
    spec.home = {0.0f, 3500.0f};
    spec.roam = 3600.0f;
    LevelContent level = Kit::RouteOver(sceneIndex, CloudSea(), spec);
    level.look = Sunset();
    // The sun straight ahead of the route's heading half a minute in, on the cloud line.
    level.look.sunEuler = {
        9.0f, glm::degrees(Kit::HeadingBetween(level.path.points, 120, 140)) + 180.0f + 12.0f, 0.0f};
    return level;
}

// A cumulus tower: puffs piled up and narrowing, base at the origin, about 90 m tall at scale 1.
Kit::PropKind Tower() {
    Kit::PropKind kind;
    auto mesh = std::make_shared<Mesh>("CloudTower");
    const float puffs[][4] = {{0, 14, 0, 26},  {18, 22, 6, 18},  {-16, 24, -8, 19}, {4, 44, 2, 21},
                              {-8, 62, 4, 16}, {10, 66, -4, 13}, {0, 82, 0, 11}};
    for (const auto& p : puffs)
        Kit::AppendAt(*mesh, Meshes::sphere(p[3], 8, 6, p[1] > 40 ? kCloudLit : kCloudRose),
                      {p[0], p[1], p[2]});
    kind.mesh = mesh;
    kind.colliderCentre = {0.0f, 46.0f, 0.0f};
    kind.colliderSize = {60.0f, 92.0f, 50.0f};
    return kind;
}

// A lone puff drifting low over the sea.
Kit::PropKind Puff() {
    Kit::PropKind kind;
    auto mesh = std::make_shared<Mesh>("CloudPuff");
    Kit::AppendAt(*mesh, Meshes::sphere(12.0f, 8, 6, kCloudLit), {0, 8, 0});
    Kit::AppendAt(*mesh, Meshes::sphere(8.0f, 7, 5, kCloudRose), {13, 5, 3});
    Kit::AppendAt(*mesh, Meshes::sphere(7.0f, 7, 5, kCloudRose), {-12, 4, -2});
    kind.mesh = mesh;
    kind.colliderCentre = {0.0f, 7.0f, 0.0f};
    kind.colliderSize = {40.0f, 18.0f, 24.0f};
    return kind;
}

std::vector<Kit::Prop> ScatterClouds(const LevelContent& level, const Kit::Layout& layout) {
    const TerrainShape& ground = level.ground;
    Random random(kSeed);
    // Puffs sit on the sea all round the route, so that it reads as cloud and not as dunes.
    auto count = [](float distance) { return distance < 900.0f ? 90 : 30; };
    return Kit::ScatterOverTiles(
        layout, random, count, 0.7f, 1.5f, [&](const Kit::Candidate& c) -> std::optional<Kit::Prop> {
            float y = ground.height(c.x, c.z);
            if (Peaks(c.x, c.z) > 20.0f)
                return std::nullopt;
            int kind = c.pick < 0.18f ? 0 : 1;
            float top = kind == 0 ? 93.0f : 20.0f;
            // Towers pass beside the route, never under the rings.
            if (!Kit::ClearOfRoute(layout.path, {c.x, y, c.z}, top * c.scale, 60.0f + 30.0f * c.scale, 36.0f))
                return std::nullopt;
            return Kit::Prop{{c.x, y - 6.0f, c.z}, c.scale, c.yaw, kind};
        });
}

void AddSun(Engine& engine, const LevelLook& look) {
    SceneObject& sky = Kit::SkyAnchor(engine, "SunsetSky");
    float pitch = glm::radians(look.sunEuler.x), yaw = glm::radians(look.sunEuler.y);
    glm::vec3 toSun(-std::cos(pitch) * std::sin(yaw), 0.05f, -std::cos(pitch) * std::cos(yaw));
    toSun = glm::normalize(toSun);
    Kit::AddSkyDisc(engine, sky, toSun, 600.0f,
                    {"Sun", 48.0f, 28, 18, kSun, "SunGlow", 60.0f, 560.0f, {1.0f, 0.5f, 0.25f, 1.0f}});
}

// High wisps of cirrus catching the sunset: long thin streaks over the sun's half of the sky,
// brightest near it, on the sky anchor so they stay on the horizon.
void AddCirrus(Engine& engine, const LevelLook& look) {
    SceneObject& sky = Kit::SkyAnchor(engine, "Cirrus");
    float yaw = glm::radians(look.sunEuler.y);
    float sunAzimuth = std::atan2(-std::sin(yaw), -std::cos(yaw));
    Random random(kSeed + 5u);
    auto streaks = std::make_shared<Mesh>("Cirrus");
    for (int i = 0; i < 34; ++i) {
        float azimuth = sunAzimuth + random.range(-1.9f, 1.9f);
        float elevation = random.range(0.12f, 0.38f);
        glm::vec3 d(std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                    std::cos(elevation) * std::cos(azimuth));
        float nearSun = 1.0f - std::min(1.0f, std::abs(azimuth - sunAzimuth) / 1.9f);
        glm::vec4 color = Kit::Mix(glm::vec4(0.78f, 0.58f, 0.74f, 1.0f), glm::vec4(1.0f, 0.78f, 0.56f, 1.0f),
                                   nearSun * (1.0f - elevation));
        glm::mat4 m = glm::translate(glm::mat4(1.0f), d * 900.0f);
        // Lying along the sky, stretched sideways to the view, slightly tilted.
        // Kept square to the line of sight: a streak turned towards the viewer would read as a ray.
        m = glm::rotate(m, azimuth + random.range(-0.12f, 0.12f), glm::vec3(0, 1, 0));
        m = glm::rotate(m, random.range(-0.06f, 0.06f), glm::vec3(0, 0, 1));
        m = glm::scale(m, {random.range(60.0f, 150.0f), random.range(3.5f, 8.0f), random.range(8.0f, 20.0f)});
        auto tinted = Meshes::sphere(1.0f, 10, 4, color);
        Meshes::append(*streaks, *tinted, m);
    }
    streaks->markChanged();
    SceneObject& layer = engine.createObject("Wisps", &sky.transform());
    // Thin enough to let the sky through.
    layer.addComponent<MeshRenderer>(streaks, Kit::Unlit(glm::vec4(1.0f, 1.0f, 1.0f, 0.6f), true));
}

SceneBuild Build(Engine& engine, const LevelContent& level, bool drawn) {
    const Kit::Layout layout = Kit::LayOut(level, kChunk, kMargin);
    std::vector<Kit::Prop> props = ScatterClouds(level, layout);
    std::vector<Kit::PropKind> kinds{Tower(), Puff()};
    SceneObject& groundRoot = Kit::GroundWithColliders(engine, layout, props, kinds);
    if (!drawn)
        co_return;
    co_yield SceneStep{};

    const glm::vec3 sunward = -glm::vec3(std::sin(glm::radians(level.look.sunEuler.y)), 0.0f,
                                         std::cos(glm::radians(level.look.sunEuler.y)));
    auto color = [sunward](const glm::vec3& p, const glm::vec3& n) {
        if (p.y > 62.0f) {
            // A peak: dark rock, snow on the crown and on its gentler slopes.
            float snow = Kit::Smoothstep(180.0f, 260.0f, p.y) * Kit::Smoothstep(0.45f, 0.7f, n.y);
            return Kit::Mix(kRock, kSnow, snow);
        }
        // Cloud tops catch the sun on the side that faces it; the hollows stay in lavender shade.
        float lit = Kit::Smoothstep(-0.2f, 0.5f,
                                    glm::dot(glm::vec3(n.x, 0.0f, n.z), sunward) + (p.y - 20.0f) / 50.0f);
        return Kit::Mix(kCloudShade, Kit::Mix(kCloudRose, kCloudLit, lit), 0.45f + 0.55f * lit);
    };
    // Clouds are soft: smooth shading, unlike the faceted ground of the other levels.
    co_await Kit::DrawGround(engine, groundRoot, level, layout.tiles, 48, color, props, kinds,
                             Kit::Shading::Smooth);
    AddSun(engine, level.look);
    AddCirrus(engine, level.look);
}
} // namespace

LevelBuilder Level4HTest2() {
    return {&Make, &Build};
}

} // namespace Corvane::Velomir::Content
