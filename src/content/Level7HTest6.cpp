// A vast archipelago seen from high up: the route stays four hundred metres over a turquoise sea
// scattered with green islands and white sails, and the view reaches tens of kilometres.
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

// Makes a level in two stages that must run in order. Make lays the route over a flat surface at
// height zero and then swaps in a noise-based island height function; Build reads that route and
// that function back to shape the ground, spread a water sheet and scatter boats. Build is a
// coroutine that hands back control between stages, and an undrawn run leaves it at once with
// nothing created.
LevelLook HighSummerSea() {
    LevelLook look{};
    look.skyTop = {0.08f, 0.24f, 0.62f, 1.0f};
    look.skyHorizon = {0.72f, 0.84f, 0.94f, 1.0f};
    look.skyBottom = {0.20f, 0.50f, 0.70f, 1.0f};
    look.sunColor = {1.0f, 0.96f, 0.86f, 1.0f};
    look.sunEuler = {60.0f, 20.0f, 0.0f};
    look.sunIntensity = 1.1f;
    look.ambient = {0.46f, 0.52f, 0.60f, 1.0f};
    look.fogStart = 5000.0f;
    look.fogEnd = 60000.0f;
    return look;
}

// The colours of its ground and props.
Kit::Palette Colours() {
    Kit::Palette palette{};
    palette.grassLow = {0.85f, 0.80f, 0.58f, 1.0f}; // beaches
    palette.grassHigh = {0.26f, 0.56f, 0.24f, 1.0f};
    palette.rock = {0.50f, 0.46f, 0.40f, 1.0f};
    palette.water = {0.10f, 0.42f, 0.62f, 0.82f};
    palette.foliage = {0.14f, 0.40f, 0.18f, 1.0f};
    palette.trunk = {0.96f, 0.96f, 0.94f, 1.0f}; // sails
    return palette;
}

} // namespace

namespace {

LevelContent Make(int sceneIndex) {
    TerrainShape sea;
    sea.height = [](float, float) { return 0.0f; };
    FlightPathSpec spec;
    spec.seconds = 210.0f;
    spec.speed = 85.0f;
    spec.clearance = 420.0f;
    spec.seed = 707u;
    // The route is laid before the islands exist, so their height cannot bend it. They are capped
    // at 240 below, well under the clearance of 420 asked for here.
    LevelContent level = Kit::RouteOver(sceneIndex, sea, spec);
    level.look = HighSummerSea();
    // Islands where a broad noise rises over its threshold; the shelf around each shows through the
    // water as shallows.
    level.ground.height = [](float x, float z) {
        // A noise value of 0.60 is the shoreline: 0.70 gives land 150 high, 0.76 and over meet the
        // 240 cap as flat tops, and 0.50 gives a sea bed at -150.
        float n = Kit::UnitFbm(x / 1500.0f, z / 1500.0f, 717u, 5);
        return std::min(240.0f, (n - 0.60f) * 1500.0f);
    };
    level.ground.waterLevel = 0.0f;
    return level;
}

SceneBuild Build(Engine& engine, const LevelContent& level, bool drawn) {
    if (!drawn)
        co_return;
    const Kit::Palette look = Colours();
    co_await Kit::BuildPlainGround(
        engine, level,
        [&look](const glm::vec3& p, const glm::vec3& n) {
            if (p.y < -25.0f)
                return glm::vec4(0.05f, 0.22f, 0.40f, 1.0f);
            if (p.y < 0.0f)
                return Kit::Mix({0.10f, 0.55f, 0.62f, 1.0f}, {0.55f, 0.85f, 0.80f, 1.0f},
                                (p.y + 25.0f) / 25.0f);
            if (p.y < 8.0f)
                return look.grassLow;
            float woods = Kit::ValueNoise(p.x / 300.0f, p.z / 300.0f, 29u);
            glm::vec4 green = Kit::Mix(look.grassHigh, look.foliage, p.y / 200.0f + (woods - 0.5f) * 1.5f);
            // Slope has the last word, so cliffs lose their green: an n.y of 0.6 is bare rock and
            // 0.85 is fully green.
            return Kit::Mix(look.rock, green, (n.y - 0.6f) * 4.0f);
        },
        4000.0f, 48, 14000.0f);
    co_yield SceneStep{};
    const Kit::Extent extent = Kit::RouteExtent(level.path.points);
    // The extent's y holds world z. The padding leaves 30000 of water past the route's bounds on
    // each side.
    glm::vec2 centre = (extent.min + extent.max) * 0.5f, size = extent.max - extent.min + glm::vec2(60000.0f);
    auto seaMaterial = Material::create("Velomir/Unlit/Transparent");
    SceneObject& sea = Kit::MergedProps(engine, nullptr, "Sea",
                                        Meshes::plane(size.x, size.y, 1, 1, look.water), seaMaterial);
    sea.transform().setLocalPosition({centre.x, 0.0f, centre.y});

    // Sails and their wakes on the open water, thick enough to read from the route.
    Random random(7071u);
    auto boats = std::make_shared<Mesh>();
    for (std::size_t i = 0; i < level.path.points.size(); i += 10) {
        Kit::RouteFrame frame = Kit::FrameAt(level.path, i);
        glm::vec3 at = frame.position + frame.right * random.range(-2500.0f, 2500.0f) +
                       frame.forward * random.range(-800.0f, 800.0f);
        // Skips land and shallows. No yaw is drawn for a skipped boat, so changing this limit
        // reshuffles the boats after it.
        if (level.ground.height(at.x, at.z) > -20.0f)
            continue;
        at.y = 0.0f;
        float yaw = random.range(0.0f, 6.283f);
        Meshes::append(*boats, *Meshes::box({6.0f, 3.0f, 18.0f}, {0.55f, 0.32f, 0.20f, 1.0f}),
                       Kit::Place(at + glm::vec3(0, 1.5f, 0), yaw));
        Meshes::append(*boats, *Meshes::cone(7.0f, 24.0f, 3, look.trunk),
                       Kit::Place(at + glm::vec3(0, 15.0f, 0), yaw));
        // The shift applies before the yaw, so the wake trails the hull whichever way it points:
        // it runs from -68 to -8 along the boat, tucked 1 under the stern at -9.
        Meshes::append(*boats, *Meshes::box({8.0f, 0.5f, 60.0f}, {0.85f, 0.95f, 0.98f, 1.0f}),
                       Kit::Place(at + glm::vec3(0, 0.3f, 0), yaw, glm::vec3(1.0f)) *
                           glm::translate(glm::mat4(1.0f), {0, 0, -38.0f}));
    }
    Kit::MergedProps(engine, nullptr, "Boats", boats, Kit::FlatLit());
}

} // namespace

LevelBuilder Level7HTest6() {
    return {&Make, &Build};
}

} // namespace Corvane::Velomir::Content
