// Snowy peaks and a glacier under a clear sky: the route runs down a broad ice valley between
// ridged summits, and ice spires stand beside it, close enough that rings must make room for them.
#include <cmath>
#include <memory>

#include "content/LevelBuilders.h"
#include "content/LevelKit.h"
#include "content/RouteDistance.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/MeshBuilders.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

LevelLook ClearAlpineSky() {
    LevelLook look{};
    look.skyTop = {0.10f, 0.30f, 0.72f, 1.0f};
    look.skyHorizon = {0.80f, 0.88f, 0.96f, 1.0f};
    look.skyBottom = {0.90f, 0.94f, 1.0f, 1.0f};
    look.sunColor = {1.0f, 0.97f, 0.92f, 1.0f};
    look.sunEuler = {38.0f, 60.0f, 0.0f};
    look.sunIntensity = 1.0f;
    look.ambient = {0.40f, 0.46f, 0.58f, 1.0f};
    look.fogStart = 900.0f;
    look.fogEnd = 4800.0f;
    return look;
}

// The colours of its ground and props.
Kit::Palette Colours() {
    Kit::Palette palette{};
    palette.grassLow = {0.74f, 0.85f, 0.94f, 1.0f};  // glacier ice
    palette.grassHigh = {0.93f, 0.95f, 0.99f, 1.0f}; // snow
    palette.rock = {0.42f, 0.45f, 0.52f, 1.0f};
    palette.water = {0.45f, 0.70f, 0.86f, 1.0f};   // crevasse blue
    palette.foliage = {0.70f, 0.88f, 0.96f, 1.0f}; // spire ice
    palette.trunk = {0.55f, 0.78f, 0.92f, 1.0f};
    return palette;
}

// Sharp crests: folded noise.
float ridged(float x, float z, unsigned seed) {
    float sum = 0.0f, amplitude = 0.55f;
    for (int o = 0; o < 4; ++o) {
        float n = 1.0f - std::abs(2.0f * Kit::ValueNoise(x, z, seed + static_cast<unsigned>(o)) - 1.0f);
        sum += n * n * amplitude;
        x *= 2.1f;
        z *= 2.1f;
        amplitude *= 0.45f;
    }
    return sum;
}

} // namespace

namespace {

LevelContent Make(int sceneIndex) {
    TerrainShape flat;
    flat.height = [](float, float) { return 0.0f; };
    FlightPathSpec spec;
    spec.seconds = 200.0f;
    spec.speed = 55.0f;
    spec.clearance = 72.0f;
    spec.seed = 505u;
    LevelContent level = Kit::RouteOver(sceneIndex, flat, spec);
    level.look = ClearAlpineSky();
    // The valley follows the route: ice under it, walls rising beyond 160 m, summits far off.
    auto distance = std::make_shared<Kit::RouteDistance>(level.path.points, 2600.0f, 40.0f);
    level.ground.height = [distance](float x, float z) {
        float d = (*distance)(x, z);
        float floor = 3.0f * Kit::ValueNoise(x / 60.0f, z / 60.0f, 77u) - 2.0f;
        float wall = std::clamp((d - 160.0f) / 700.0f, 0.0f, 1.0f);
        wall = wall * wall * (3.0f - 2.0f * wall);
        float peaks = 260.0f + 820.0f * ridged(x / 1400.0f, z / 1400.0f, 91u);
        return floor + wall * peaks;
    };
    level.ground.waterLevel = -1e9f;
    return level;
}

SceneBuild Build(Engine& engine, const LevelContent& level, bool drawn) {
    const Kit::Palette look = Colours();
    // Where the spires stand comes from its own numbers, so a run that draws nothing places them
    // exactly where a drawn one does; their looks use another sequence.
    Random random(5051u);
    Random paint(5052u);
    SceneObject& spires = engine.createObject("IceSpires");
    auto spireMesh = std::make_shared<Mesh>();
    const auto& points = level.path.points;
    // A spire every few seconds of flight, alternating sides, close beside the route: their
    // colliders are what single rings step around.
    for (std::size_t i = 40, n = 0; i + 8 < points.size(); i += 22, ++n) {
        Kit::RouteFrame frame = Kit::FrameAt(level.path, i);
        float side = (n % 2 == 0) ? 1.0f : -1.0f;
        float offset = random.range(24.0f, 34.0f);
        float height = random.range(140.0f, 190.0f);
        float radius = random.range(10.0f, 14.0f);
        glm::vec3 base = frame.position + frame.right * (side * offset);
        // Where the route bends back past this spot, a spire would stand in its way.
        if (Kit::DistanceToSamples(level.path, base.x, base.z) < offset - 6.0f)
            continue;
        base.y = level.ground.height(base.x, base.z) - 2.0f;
        for (float h = 8.0f; h < height * 0.85f; h += 8.0f) {
            float r = radius * (1.0f - h / height);
            Kit::SceneryCollider(engine, spires, base + glm::vec3(0.0f, h, 0.0f), r * 0.85f);
        }
        if (drawn) {
            glm::vec4 ice = Kit::Mix(look.foliage, look.grassHigh, paint.range(0.0f, 0.5f));
            Meshes::append(*spireMesh, *Meshes::cone(radius, height, 6, ice),
                           Kit::Place(base + glm::vec3(0, height * 0.5f, 0), paint.range(0.0f, 3.0f)));
            // A smaller shard leaning at its foot.
            Meshes::append(*spireMesh, *Meshes::cone(radius * 0.5f, height * 0.45f, 5, look.trunk),
                           Kit::Place(base + frame.forward * (radius * 1.2f) + glm::vec3(0, height * 0.2f, 0),
                                      paint.range(0.0f, 3.0f)));
        }
    }
    if (!drawn)
        co_return;
    Kit::MergedProps(engine, &spires, "SpireMesh", spireMesh, Kit::SmoothLit());
    co_yield SceneStep{};

    // Ice below, rock on the steep walls, snow on every gentler slope above the valley.
    std::vector<Kit::GroundChunk> chunks;
    co_await Kit::BuildPlainGround(
        engine, level,
        [&look](const glm::vec3& p, const glm::vec3& n) {
            if (p.y < 12.0f) {
                float streak = Kit::ValueNoise(p.x / 25.0f, p.z / 90.0f, 13u);
                return Kit::Mix(look.grassLow, look.water, (streak - 0.62f) * 4.0f);
            }
            glm::vec4 snow = Kit::Mix(look.grassHigh, look.grassLow, 0.3f - p.y / 3000.0f);
            return Kit::Mix(look.rock, snow, (n.y - 0.62f) * 5.0f);
        },
        1600.0f, 56, 2400.0f, &chunks);
    co_yield SceneStep{};
    // Boulders dropped by the ice along the valley's edges.
    auto boulders = std::make_shared<Mesh>();
    for (const auto& chunk : chunks) {
        for (int k = 0; k < 40; ++k) {
            float x = chunk.centre.x + random.range(-0.5f, 0.5f) * chunk.size;
            float z = chunk.centre.y + random.range(-0.5f, 0.5f) * chunk.size;
            float y = level.ground.height(x, z);
            if (y > 30.0f)
                continue;
            float s = random.range(3.0f, 9.0f);
            Meshes::append(
                *boulders, *Meshes::sphere(1.0f, 6, 4, look.rock),
                Kit::Place({x, y + s * 0.3f, z}, random.range(0.0f, 3.0f), glm::vec3(s, s * 0.7f, s)));
        }
    }
    Kit::MergedProps(engine, nullptr, "Moraine", boulders, Kit::FlatLit());
}

} // namespace

LevelBuilder Level5HTest3() {
    return {&Make, &Build};
}

} // namespace Corvane::Velomir::Content
