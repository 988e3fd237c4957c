// Level 2, "H_Test": a red canyon at dusk. Flat-topped mesas with banded walls rise from a sandy
// plain cut by a winding gorge with a thread of river at its bottom; rock spires and cacti dot the
// plain; the sun sits low and orange under a purple sky. The rings take the light texture, cyan
// against the warm sky and the red rock.
#include <algorithm>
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
// Level length 162 s; the route runs on past the end for the fly-past.
constexpr float kPathSeconds = 195.0f;
constexpr float kChunk = 1600.0f;
constexpr float kMargin = 2400.0f;
constexpr unsigned kSeed = 7207u;
constexpr float kMesaHeight = 150.0f;

const glm::vec4 kSand{0.80f, 0.50f, 0.30f, 1.0f};
const glm::vec4 kSandDark{0.66f, 0.36f, 0.22f, 1.0f};
const glm::vec4 kRed{0.62f, 0.20f, 0.11f, 1.0f};
const glm::vec4 kOrange{0.80f, 0.40f, 0.17f, 1.0f};
const glm::vec4 kCream{0.90f, 0.66f, 0.45f, 1.0f};
const glm::vec4 kUmber{0.40f, 0.16f, 0.12f, 1.0f};
const glm::vec4 kRiver{0.30f, 0.42f, 0.55f, 1.0f};
const glm::vec4 kCactus{0.26f, 0.42f, 0.22f, 1.0f};
const glm::vec4 kShrub{0.42f, 0.40f, 0.22f, 1.0f};
const glm::vec4 kSun{1.0f, 0.78f, 0.45f, 1.0f};

LevelLook Dusk() {
    LevelLook look{};
    look.skyTop = {0.20f, 0.10f, 0.36f, 1.0f};
    look.skyHorizon = {0.96f, 0.52f, 0.38f, 1.0f};
    look.skyBottom = {0.42f, 0.20f, 0.26f, 1.0f};
    look.sunColor = {1.0f, 0.62f, 0.36f, 1.0f};
    look.sunEuler = {14.0f, 0.0f, 0.0f}; // set from the route in Make
    look.sunIntensity = 1.25f;
    look.ambient = {0.40f, 0.27f, 0.42f, 1.0f};
    look.fogStart = 500.0f;
    look.fogEnd = 3600.0f;
    return look;
}

// Where the gorge runs: a meander along z.
float GorgeCentre(float z) {
    return 420.0f * std::sin(z / 900.0f) + 160.0f * std::sin(z / 340.0f + 0.7f);
}

// 0 on the plain, 1 on a mesa top, with short steep walls between.
float MesaMask(float x, float z) {
    float m = Kit::ValueNoise(x / 640.0f, z / 640.0f, kSeed) * 0.75f +
              Kit::ValueNoise(x / 230.0f, z / 230.0f, kSeed + 3u) * 0.25f;
    return Kit::Smoothstep(0.60f, 0.63f, m);
}

TerrainShape Canyon() {
    TerrainShape shape;
    shape.waterLevel = -58.0f;
    shape.height = [](float x, float z) {
        float plain = Kit::Fbm(x, z, kSeed + 11u, 3, 1.0f / 700.0f) * 30.0f;
        // Mesas, with a second, narrower tier on the biggest.
        float mesa = MesaMask(x, z);
        float butte = Kit::Smoothstep(0.74f, 0.76f, Kit::ValueNoise(x / 640.0f, z / 640.0f, kSeed));
        float h = plain + mesa * kMesaHeight + butte * mesa * 55.0f;
        // The gorge cuts through plain and mesa alike.
        float d = std::abs(x - GorgeCentre(z));
        float gorge = 1.0f - Kit::Smoothstep(60.0f, 150.0f, d);
        return h * (1.0f - gorge) + gorge * -70.0f;
    };
    return shape;
}

LevelContent Make(int sceneIndex) {
    FlightPathSpec spec;
    spec.seconds = kPathSeconds;
    spec.seed = 53u;
    spec.speed = 56.0f;
    spec.clearance = 52.0f;
    spec.lookAhead = 700.0f;
    spec.maxClimb = 0.32f;
    spec.lookSpread = 0.7f;
    spec.turnScale = 1.1f;
    spec.start = {GorgeCentre(0.0f), 0.0f, 0.0f};
    spec.home = {0.0f, 3500.0f};
    spec.roam = 3600.0f;
    // Down into the gorge where the route meets it, higher over the mesa tops for the view.
    spec.extraClearance = [](float x, float z) { return MesaMask(x, z) * 25.0f; };
    LevelContent level = Kit::RouteOver(sceneIndex, Canyon(), spec);
    level.look = Dusk();
    // The sun low and a little to the right of where the route heads half a minute in, so the
    // first turns fly towards it with the walls half lit.
    level.look.sunEuler = {
        14.0f, glm::degrees(Kit::HeadingBetween(level.path.points, 120, 140)) + 180.0f - 28.0f, 0.0f};
    return level;
}

// Banded rock by height: the strata a canyon shows in its walls.
glm::vec4 Strata(float y) {
    float band = std::fmod(std::max(0.0f, y) / 26.0f, 4.0f);
    const glm::vec4 bands[] = {kRed, kOrange, kUmber, kCream};
    int i = static_cast<int>(band);
    return Kit::Mix(bands[i], bands[(i + 1) % 4], Kit::Smoothstep(0.8f, 1.0f, band - static_cast<float>(i)));
}

// A hoodoo: stacked, narrowing drums of banded rock with a cap stone, base at the origin.
Kit::PropKind Spire() {
    Kit::PropKind kind;
    auto mesh = std::make_shared<Mesh>("Spire");
    float y = 0.0f;
    const float drums[][2] = {{7.0f, 14.0f}, {5.5f, 12.0f}, {4.3f, 12.0f}, {3.4f, 9.0f}};
    for (int i = 0; i < 4; ++i) {
        Kit::AppendAt(*mesh, Meshes::cylinder(drums[i][0], drums[i][1], 6, i % 2 ? kOrange : kRed),
                      {0, y + drums[i][1] * 0.5f, 0});
        y += drums[i][1];
    }
    Kit::AppendAt(*mesh, Meshes::cylinder(5.0f, 3.0f, 6, kUmber), {0, y + 1.5f, 0});
    kind.mesh = mesh;
    kind.colliderCentre = {0.0f, 25.0f, 0.0f};
    kind.colliderSize = {12.0f, 50.0f, 12.0f};
    return kind;
}

// A saguaro: a column with two raised arms.
Kit::PropKind Cactus() {
    Kit::PropKind kind;
    auto mesh = std::make_shared<Mesh>("Cactus");
    Kit::AppendAt(*mesh, Meshes::cylinder(1.1f, 12.0f, 6, kCactus), {0, 6.0f, 0});
    Meshes::append(
        *mesh, *Meshes::cylinder(0.7f, 3.0f, 5, kCactus),
        glm::rotate(glm::translate(glm::mat4(1.0f), {1.8f, 5.0f, 0}), glm::radians(90.0f), {0, 0, 1}));
    Kit::AppendAt(*mesh, Meshes::cylinder(0.7f, 4.0f, 5, kCactus), {3.2f, 7.0f, 0});
    Meshes::append(
        *mesh, *Meshes::cylinder(0.6f, 2.4f, 5, kCactus),
        glm::rotate(glm::translate(glm::mat4(1.0f), {-1.5f, 7.5f, 0}), glm::radians(90.0f), {0, 0, 1}));
    Kit::AppendAt(*mesh, Meshes::cylinder(0.6f, 3.0f, 5, kCactus), {-2.6f, 9.0f, 0});
    kind.mesh = mesh;
    kind.colliderCentre = {0.0f, 6.0f, 0.0f};
    kind.colliderSize = {7.0f, 12.0f, 3.0f};
    return kind;
}

Kit::PropKind Shrub() {
    Kit::PropKind kind;
    auto mesh = std::make_shared<Mesh>("Shrub");
    Meshes::append(*mesh, *Meshes::sphere(2.2f, 6, 3, kShrub),
                   glm::scale(glm::mat4(1.0f), {1.3f, 0.7f, 1.3f}));
    kind.mesh = mesh;
    return kind;
}

Kit::PropKind Boulder() {
    Kit::PropKind kind;
    auto mesh = std::make_shared<Mesh>("Boulder");
    Meshes::append(*mesh, *Meshes::sphere(5.0f, 5, 3, kUmber),
                   glm::scale(glm::mat4(1.0f), {1.4f, 0.8f, 1.1f}));
    kind.mesh = mesh;
    return kind;
}

std::vector<Kit::Prop> ScatterDesert(const LevelContent& level, const Kit::Layout& layout) {
    const TerrainShape& ground = level.ground;
    Random random(kSeed);
    auto count = [](float distance) { return distance < 800.0f ? 260 : 80; };
    return Kit::ScatterOverTiles(
        layout, random, count, 0.7f, 1.3f, [&](const Kit::Candidate& c) -> std::optional<Kit::Prop> {
            float y = ground.height(c.x, c.z);
            // Props stand on the plain or the mesa tops, never on a wall or down in the gorge.
            float slope =
                std::abs(ground.height(c.x + 6.0f, c.z) - y) + std::abs(ground.height(c.x, c.z + 6.0f) - y);
            if (slope > 4.0f || y < -20.0f)
                return std::nullopt;
            int kind = c.pick < 0.12f ? 0 : (c.pick < 0.45f ? 1 : (c.pick < 0.85f ? 2 : 3));
            float top = kind == 0 ? 53.0f : 13.0f;
            if (!Kit::ClearOfRoute(layout.path, {c.x, y, c.z}, top * c.scale, 48.0f, 36.0f))
                return std::nullopt;
            return Kit::Prop{{c.x, y - 0.3f, c.z}, c.scale, c.yaw, kind};
        });
}

void AddSun(Engine& engine, const LevelLook& look) {
    SceneObject& sky = Kit::SkyAnchor(engine, "DuskSky");
    // The light shines along its forward axis; the disc sits the other way, low on the horizon.
    glm::vec3 toSun =
        -glm::vec3(std::cos(glm::radians(look.sunEuler.x)) * std::sin(glm::radians(look.sunEuler.y)),
                   -std::sin(glm::radians(look.sunEuler.x)),
                   std::cos(glm::radians(look.sunEuler.x)) * std::cos(glm::radians(look.sunEuler.y)));
    toSun.y = 0.09f;
    toSun = glm::normalize(toSun);
    Kit::AddSkyDisc(engine, sky, toSun, 420.0f,
                    {"Sun", 26.0f, 24, 16, kSun, "SunGlow", 30.0f, 300.0f, {0.9f, 0.45f, 0.25f, 1.0f}});
}

SceneBuild Build(Engine& engine, const LevelContent& level, bool drawn) {
    const Kit::Layout layout = Kit::LayOut(level, kChunk, kMargin);
    std::vector<Kit::Prop> props = ScatterDesert(level, layout);
    std::vector<Kit::PropKind> kinds{Spire(), Cactus(), Shrub(), Boulder()};
    SceneObject& groundRoot = Kit::GroundWithColliders(engine, layout, props, kinds);
    if (!drawn)
        co_return;
    co_yield SceneStep{};

    auto color = [](const glm::vec3& p, const glm::vec3& n) {
        if (n.y > 0.8f) {
            // Flat ground: sand on the plain and in the gorge, paler on the mesa tops.
            glm::vec4 sand = Kit::Mix(kSandDark, kSand, (p.y + 70.0f) / 100.0f);
            return p.y > kMesaHeight * 0.6f ? Kit::Mix(sand, kCream, 0.3f) : sand;
        }
        return Kit::Mix(Strata(p.y), kUmber, (0.6f - n.y) * 0.5f);
    };
    co_await Kit::DrawGround(engine, groundRoot, level, layout.tiles, 72, color, props, kinds);
    Kit::Sheet(engine, groundRoot, "River", Kit::Covered(layout.tiles), level.ground.waterLevel, kRiver);
    AddSun(engine, level.look);
}
} // namespace

LevelBuilder Level2HTest() {
    return {&Make, &Build};
}

} // namespace Corvane::Velomir::Content
