// Level 1, "SenLin_Night": a pine forest at night. Deep blue sky with stars and a large moon, the
// forest in dark silhouettes over rolling hills, moonlit pools in the hollows, fireflies drifting
// around the aeroplane. The rings take the light texture, bright against the night.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

#include "content/LevelBuilders.h"
#include "content/LevelKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {
// Level length 167 s; the route runs on past the end for the fly-past.
constexpr float kPathSeconds = 200.0f;
constexpr float kChunk = 1600.0f;
constexpr float kMargin = 2000.0f;
constexpr unsigned kSeed = 4111u;

const glm::vec4 kMoss{0.13f, 0.22f, 0.26f, 1.0f};
const glm::vec4 kMossHigh{0.20f, 0.30f, 0.34f, 1.0f};
const glm::vec4 kRock{0.26f, 0.28f, 0.36f, 1.0f};
const glm::vec4 kShore{0.20f, 0.22f, 0.30f, 1.0f};
const glm::vec4 kPool{0.10f, 0.15f, 0.30f, 1.0f};
const glm::vec4 kNeedles{0.035f, 0.085f, 0.10f, 1.0f};
const glm::vec4 kNeedlesLit{0.06f, 0.13f, 0.15f, 1.0f};
const glm::vec4 kBark{0.07f, 0.06f, 0.07f, 1.0f};
const glm::vec4 kMoon{1.0f, 0.97f, 0.86f, 1.0f};

LevelLook Night() {
    LevelLook look{};
    look.skyTop = {0.015f, 0.025f, 0.11f, 1.0f};
    look.skyHorizon = {0.09f, 0.15f, 0.32f, 1.0f};
    look.skyBottom = {0.03f, 0.05f, 0.11f, 1.0f};
    // Moonlight: cool, from the moon's side of the sky.
    look.sunColor = {0.62f, 0.72f, 1.0f, 1.0f};
    look.sunEuler = {32.0f, 140.0f, 0.0f};
    look.sunIntensity = 0.9f;
    look.ambient = {0.20f, 0.25f, 0.40f, 1.0f};
    look.fogStart = 380.0f;
    look.fogEnd = 2600.0f;
    return look;
}

// Rolling forest hills with hollows that hold still pools.
TerrainShape ForestHills() {
    TerrainShape shape;
    shape.waterLevel = -70.0f;
    shape.height = [](float x, float z) {
        float h = Kit::Fbm(x, z, kSeed, 5, 1.0f / 1000.0f) * 110.0f;
        float hollows = Kit::ValueNoise(x / 1300.0f + 7.3f, z / 1300.0f - 2.1f, kSeed + 40u);
        h -= Kit::Smoothstep(0.68f, 0.9f, hollows) * 120.0f;
        return h + 10.0f;
    };
    return shape;
}

LevelContent Make(int sceneIndex) {
    const TerrainShape ground = ForestHills();
    FlightPathSpec spec;
    spec.seconds = kPathSeconds;
    spec.seed = 31u;
    spec.speed = 52.0f;
    spec.clearance = 66.0f;
    spec.turnScale = 1.15f;
    spec.home = {0.0f, 3000.0f};
    spec.roam = 3200.0f;
    // Skim the pools, climb over the ridges: high where the forest is thick and tall.
    spec.extraClearance = [ground](float x, float z) {
        float h = ground.height(x, z);
        return h < ground.waterLevel + 4.0f ? -10.0f : 0.0f;
    };
    LevelContent level = Kit::RouteOver(sceneIndex, ground, std::move(spec));
    level.look = Night();
    return level;
}

// A slim pine of four tiers, base at the origin, about 26 m tall at scale 1.
Kit::PropKind Pine(const glm::vec4& needles) {
    Kit::PropKind kind;
    auto tree = std::make_shared<Mesh>("NightPine");
    Kit::AppendAt(*tree, Meshes::cylinder(0.9f, 6.0f, 5, kBark), {0, 3.0f, 0});
    const float tiers[][3] = {
        {6.5f, 12.0f, 8.0f}, {5.2f, 10.0f, 13.0f}, {3.8f, 8.0f, 18.0f}, {2.4f, 6.0f, 23.0f}};
    for (int i = 0; i < 4; ++i)
        Kit::AppendAt(*tree,
                      Meshes::cone(tiers[i][0], tiers[i][1], 6, Kit::Mix(needles, kNeedlesLit, 0.25f * i)),
                      {0, tiers[i][2], 0});
    kind.mesh = tree;
    kind.colliderCentre = {0.0f, 13.0f, 0.0f};
    kind.colliderSize = {9.0f, 26.0f, 9.0f};
    return kind;
}

// A dead snag: a bare trunk with a broken top.
Kit::PropKind Snag() {
    Kit::PropKind kind;
    auto snag = std::make_shared<Mesh>("Snag");
    Kit::AppendAt(*snag, Meshes::cone(1.3f, 22.0f, 5, kBark), {0, 11.0f, 0});
    Meshes::append(*snag, *Meshes::cylinder(0.35f, 7.0f, 4, kBark),
                   glm::rotate(glm::translate(glm::mat4(1.0f), {1.5f, 14.0f, 0}), glm::radians(50.0f),
                               glm::vec3(0, 0, 1)));
    kind.mesh = snag;
    kind.colliderCentre = {0.0f, 11.0f, 0.0f};
    kind.colliderSize = {3.0f, 22.0f, 3.0f};
    return kind;
}

// A boulder half sunk in the moss.
Kit::PropKind Boulder() {
    Kit::PropKind kind;
    auto rock = Meshes::sphere(4.0f, 6, 4, kRock);
    auto mesh = std::make_shared<Mesh>("Boulder");
    Meshes::append(*mesh, *rock, glm::scale(glm::mat4(1.0f), {1.3f, 0.8f, 1.0f}));
    kind.mesh = mesh;
    return kind;
}

std::vector<Kit::Prop> ScatterForest(const LevelContent& level, const Kit::Layout& layout) {
    const TerrainShape& ground = level.ground;
    Random random(kSeed);
    // Dense along the route, where the forest is seen up close; thinner towards the fog.
    auto count = [](float distance) { return distance < 600.0f ? 420 : (distance < 1400.0f ? 220 : 90); };
    return Kit::ScatterOverTiles(
        layout, random, count, 0.75f, 1.35f, [&](const Kit::Candidate& c) -> std::optional<Kit::Prop> {
            float y = ground.height(c.x, c.z);
            // Clearings where the forest noise is low; nothing stands in the pools.
            if (y < ground.waterLevel + 2.0f ||
                Kit::ValueNoise(c.x / 260.0f, c.z / 260.0f, kSeed + 9u) < 0.33f)
                return std::nullopt;
            int kind = c.pick < 0.04f ? 1 : (c.pick < 0.08f ? 2 : (c.pick < 0.55f ? 0 : 3));
            if (!Kit::ClearOfRoute(layout.path, {c.x, y, c.z}, 26.0f * c.scale, 46.0f, 36.0f))
                return std::nullopt;
            return Kit::Prop{{c.x, y - 0.5f, c.z}, c.scale, c.yaw, kind};
        });
}

void AddSky(Engine& engine, const LevelContent& level) {
    SceneObject& sky = Kit::SkyAnchor(engine, "NightSky");
    // The moon: low over the way the route heads half a minute in, a little to the left, so it
    // rises into view early in the flight; inside the fog's start, so it stays crisp.
    float heading = Kit::HeadingBetween(level.path.points, 120, 140) - 0.3f;
    glm::vec3 moonDirection = glm::normalize(glm::vec3(std::sin(heading), 0.13f, std::cos(heading)));
    Kit::AddSkyDisc(engine, sky, moonDirection, 300.0f,
                    {"Moon", 17.0f, 24, 16, kMoon, "MoonHalo", 20.0f, 150.0f, {0.35f, 0.42f, 0.65f, 1.0f}});

    // Stars: small bright points over the upper sky, fewer towards the horizon.
    Random random(kSeed + 77u);
    auto stars = std::make_shared<Mesh>("Stars");
    auto point = Meshes::sphere(0.55f, 4, 2);
    for (int i = 0; i < 420; ++i) {
        float azimuth = random.range(0.0f, 6.2831853f);
        float elevation = std::asin(std::pow(random.value(), 0.7f)) + 0.06f;
        glm::vec3 d(std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                    std::cos(elevation) * std::cos(azimuth));
        if (glm::dot(d, moonDirection) > 0.97f)
            continue;
        float size = random.range(0.5f, 1.4f);
        Meshes::append(*stars, *point,
                       glm::scale(glm::translate(glm::mat4(1.0f), d * 330.0f), glm::vec3(size)));
    }
    stars->markChanged();
    SceneObject& starField = engine.createObject("Stars", &sky.transform());
    starField.addComponent<MeshRenderer>(stars, Kit::Unlit({0.85f, 0.9f, 1.0f, 1.0f}));

    // Fireflies drifting ahead of and below the aeroplane; they stay where they were born.
    SceneObject& fireflies = engine.createObject("Fireflies", &sky.transform());
    fireflies.transform().setLocalPosition({0.0f, -25.0f, 110.0f});
    auto& p = fireflies.addComponent<ParticleSystem>();
    p.looping = true;
    p.playOnAwake = true;
    p.duration = 5.0f;
    p.simulationSpace = ParticleSpace::World;
    p.shape = ParticleShape::Sphere;
    p.shapeRadius = 95.0f;
    p.rateOverTime = 90.0f;
    p.maxParticles = 600;
    p.startLifetime = FloatRange(3.0f, 6.0f);
    p.startSpeed = FloatRange(0.3f, 1.5f);
    p.startSize = FloatRange(2.0f, 3.6f);
    p.startColor = {0.85f, 1.0f, 0.45f, 1.0f};
    p.startColorAlt = {1.0f, 0.85f, 0.35f, 1.0f};
    p.colorOverLifetimeStart = {1.0f, 1.0f, 1.0f, 1.0f};
    p.colorOverLifetimeEnd = {1.0f, 1.0f, 1.0f, 0.0f};
    p.sizeOverLifetimeEnd = 0.6f;
    auto glow = Material::create("Velomir/Additive");
    glow->setColor({1.0f, 1.0f, 1.0f, 1.0f});
    glow->setMainTexture(Kit::SoftDot());
    p.setMaterial(glow);
}

SceneBuild Build(Engine& engine, const LevelContent& level, bool drawn) {
    const Kit::Layout layout = Kit::LayOut(level, kChunk, kMargin);
    std::vector<Kit::Prop> props = ScatterForest(level, layout);
    std::vector<Kit::PropKind> kinds{Pine(kNeedles), Snag(), Boulder(),
                                     Pine(Kit::Mix(kNeedles, kMoss, 0.5f))};
    SceneObject& groundRoot = Kit::GroundWithColliders(engine, layout, props, kinds);
    if (!drawn)
        co_return;
    co_yield SceneStep{};

    const float water = level.ground.waterLevel;
    auto color = [water](const glm::vec3& p, const glm::vec3& n) {
        if (p.y < water + 2.5f)
            return kShore;
        glm::vec4 moss = Kit::Mix(kMoss, kMossHigh, (p.y + 30.0f) / 140.0f);
        return Kit::Mix(kRock, moss, (n.y - 0.7f) * 5.0f);
    };
    co_await Kit::DrawGround(engine, groundRoot, level, layout.tiles, 48, color, props, kinds);
    Kit::Sheet(engine, groundRoot, "Pools", Kit::Covered(layout.tiles), water, kPool,
               glm::vec4(0.03f, 0.05f, 0.10f, 1.0f));
    AddSky(engine, level);
}
} // namespace

LevelBuilder Level1SenLinNight() {
    return {&Make, &Build};
}

} // namespace Corvane::Velomir::Content
