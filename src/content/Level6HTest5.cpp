// Floating islands with waterfalls: grassy rocks hang in the air on both sides of the route over a
// sea of clouds, the nearest pouring their falls close beside it, so that a long trail starting in
// the spray winds in tighter to keep clear.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "content/LevelBuilders.h"
#include "content/LevelKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

constexpr float kCloudSea = -380.0f;

LevelLook SkyIslandsLook() {
    LevelLook look{};
    look.skyTop = {0.30f, 0.52f, 0.90f, 1.0f};
    look.skyHorizon = {0.86f, 0.84f, 0.95f, 1.0f};
    look.skyBottom = {0.96f, 0.94f, 0.98f, 1.0f};
    look.sunColor = {1.0f, 0.94f, 0.80f, 1.0f};
    look.sunEuler = {50.0f, -40.0f, 0.0f};
    look.sunIntensity = 1.1f;
    look.ambient = {0.50f, 0.52f, 0.62f, 1.0f};
    look.fogStart = 700.0f;
    look.fogEnd = 4200.0f;
    return look;
}

// The colours of its ground and props.
Kit::Palette Colours() {
    Kit::Palette palette{};
    palette.grassLow = {0.36f, 0.70f, 0.30f, 1.0f};
    palette.grassHigh = {0.55f, 0.80f, 0.36f, 1.0f};
    palette.rock = {0.55f, 0.46f, 0.40f, 1.0f};
    palette.water = {0.55f, 0.80f, 0.98f, 0.75f};
    palette.foliage = {0.18f, 0.50f, 0.26f, 1.0f};
    palette.trunk = {0.45f, 0.30f, 0.18f, 1.0f};
    return palette;
}

// One island: a grassy cap on an upside-down cone of rock, a few trees, maybe a waterfall off its lip.
// `fallAngle` is the direction of the lip the water pours from (radians about y from +x); none when
// it is not a number.
void AddIsland(Mesh& rock, Mesh& water, const Kit::Palette& look, Random& random, const glm::vec3& top,
               float radius, float fallAngle) {
    const float depth = radius * (radius < 25.0f ? random.range(1.0f, 1.3f) : random.range(1.6f, 2.4f));
    Meshes::append(
        rock, *Meshes::cone(radius, depth, 7, look.rock),
        glm::rotate(Kit::Place(top - glm::vec3(0, depth * 0.5f + 2.0f, 0), random.range(0.0f, 3.0f)),
                    3.14159265f, glm::vec3(1, 0, 0)));
    Meshes::append(rock,
                   *Meshes::cylinder(radius * 1.02f, 4.0f, 9, Kit::Mix(look.grassLow, look.grassHigh, 0.4f)),
                   Kit::Place(top - glm::vec3(0, 1.0f, 0)));
    const int trees = static_cast<int>(radius / 4.0f);
    for (int t = 0; t < trees; ++t) {
        float a = random.range(0.0f, 6.283f), r = random.range(0.0f, radius * 0.75f);
        glm::vec3 at = top + glm::vec3(std::cos(a) * r, 1.0f, std::sin(a) * r);
        float s = random.range(0.6f, 1.2f);
        Meshes::append(rock, *Meshes::cylinder(0.8f, 4.0f, 5, look.trunk),
                       Kit::Place(at + glm::vec3(0, 2.0f * s, 0), 0, glm::vec3(s)));
        Meshes::append(rock, *Meshes::cone(4.5f, 11.0f, 6, look.foliage),
                       Kit::Place(at + glm::vec3(0, 8.0f * s, 0), 0, glm::vec3(s)));
    }
    if (!std::isnan(fallAngle)) {
        const float a = fallAngle;
        glm::vec3 lip = top + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * (radius * 0.98f);
        const float fall = random.range(160.0f, 260.0f);
        // The sheet faces the way it pours; a wider veil of spray hangs in front of its upper part.
        const float yaw = 1.5707963f - a;
        Meshes::append(water, *Meshes::box({8.0f, fall, 2.0f}, look.water),
                       Kit::Place(lip - glm::vec3(0, fall * 0.5f, 0), yaw));
        Meshes::append(water, *Meshes::box({14.0f, fall * 0.4f, 1.0f}, {0.9f, 0.96f, 1.0f, 0.35f}),
                       Kit::Place(lip + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * 2.0f -
                                      glm::vec3(0, fall * 0.2f + 4.0f, 0),
                                  yaw));
    }
}

} // namespace

namespace {

LevelContent Make(int sceneIndex) {
    TerrainShape below;
    below.height = [](float, float) { return -60.0f; };
    FlightPathSpec spec;
    spec.seconds = 220.0f;
    spec.speed = 52.0f;
    spec.clearance = 60.0f;
    spec.seed = 606u;
    LevelContent level = Kit::RouteOver(sceneIndex, below, spec);
    level.look = SkyIslandsLook();
    level.ground.height = [](float, float) { return kCloudSea; };
    return level;
}

SceneBuild Build(Engine& engine, const LevelContent& level, bool drawn) {
    const Kit::Palette look = Colours();
    // Where the near islands stand comes from its own numbers, so a run that draws nothing places
    // them exactly where a drawn one does; their looks and the far islands use another sequence.
    Random random(6061u);
    Random paint(6062u);
    SceneObject& islands = engine.createObject("Islands");
    auto rock = std::make_shared<Mesh>();
    auto water = std::make_shared<Mesh>();
    const auto& points = level.path.points;
    // Near islands, alternating sides, just outside the circle the rings fly in (single rings here
    // do not look out for scenery), each pouring a waterfall off the lip that faces the route. The
    // falls reach into the circle: a long trail whose head would start in the spray winds in.
    for (std::size_t i = 30, n = 0; i + 8 < points.size(); i += 14, ++n) {
        Kit::RouteFrame frame = Kit::FrameAt(level.path, i);
        float side = (n % 2 == 0) ? 1.0f : -1.0f;
        float radius = random.range(13.0f, 19.0f);
        float offset = radius + random.range(38.0f, 44.0f);
        glm::vec3 top =
            frame.position + frame.right * (side * offset) + glm::vec3(0, random.range(-4.0f, 14.0f), 0);
        // Where the route comes back past this spot, an island would sit right on it.
        if (Kit::DistanceToSamples(level.path, top.x, top.z) < offset - 6.0f)
            continue;
        glm::vec3 towardRoute = -frame.right * side;
        glm::vec3 lip = top + towardRoute * (radius * 0.98f);
        for (float drop = 4.0f; drop < 70.0f; drop += 8.0f)
            Kit::SceneryCollider(engine, islands, lip - glm::vec3(0, drop, 0), 9.0f);
        if (drawn)
            AddIsland(*rock, *water, look, paint, top, radius, std::atan2(towardRoute.z, towardRoute.x));
    }
    if (!drawn)
        co_return;
    co_yield SceneStep{};
    // Far islands: the archipelago in the sky that the route threads through.
    for (std::size_t i = 0; i < points.size(); i += 12) {
        Kit::RouteFrame frame = Kit::FrameAt(level.path, i);
        float side = random.range(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
        float radius = random.range(35.0f, 110.0f);
        glm::vec3 top = frame.position + frame.right * (side * random.range(220.0f, 1100.0f)) +
                        frame.forward * random.range(-200.0f, 200.0f) +
                        glm::vec3(0, random.range(-180.0f, 140.0f), 0);
        float fallAngle = random.range(0.0f, 1.0f) < 0.6f ? random.range(0.0f, 6.283f) : std::nanf("");
        // The route bends back on itself: keep every big island well off all of it.
        if (Kit::DistanceToSamples(level.path, top.x, top.z) < radius * 1.3f + 90.0f)
            continue;
        AddIsland(*rock, *water, look, random, top, radius, fallAngle);
    }
    Kit::MergedProps(engine, &islands, "IslandMesh", rock, Kit::FlatLit());
    auto waterMaterial = Material::create("Velomir/Unlit/Transparent");
    Kit::MergedProps(engine, &islands, "Waterfalls", water, waterMaterial);
    co_yield SceneStep{};

    // The sea of clouds far below, soft billows on a pale floor.
    const Kit::Extent extent = Kit::RouteExtent(points);
    glm::vec2 centre = (extent.min + extent.max) * 0.5f, size = extent.max - extent.min + glm::vec2(9000.0f);
    SceneObject& clouds =
        Kit::MergedProps(engine, nullptr, "CloudSea",
                         Meshes::plane(size.x, size.y, 1, 1, {0.93f, 0.93f, 0.98f, 1.0f}), Kit::SmoothLit());
    clouds.transform().setLocalPosition({centre.x, kCloudSea, centre.y});
    auto billows = std::make_shared<Mesh>();
    for (int k = 0; k < 260; ++k) {
        glm::vec3 at(centre.x + random.range(-0.5f, 0.5f) * size.x * 0.6f, kCloudSea,
                     centre.y + random.range(-0.5f, 0.5f) * size.y * 0.6f);
        float s = random.range(60.0f, 180.0f);
        Meshes::append(*billows, *Meshes::sphere(1.0f, 8, 5, {0.98f, 0.97f, 1.0f, 1.0f}),
                       Kit::Place(at, 0.0f, glm::vec3(s, s * 0.35f, s)));
    }
    Kit::MergedProps(engine, nullptr, "Billows", billows, Kit::SmoothLit());
}

} // namespace

LevelBuilder Level6HTest5() {
    return {&Make, &Build};
}

} // namespace Corvane::Velomir::Content
