// Golden dunes under a hot sky: long crested ridges, an oasis of palms round a green pool, and the
// ruins of a sandstone city the route sweeps low over.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "content/LevelBuilders.h"
#include "content/LevelKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/MeshBuilders.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

// Lays a route over dunes, sinks two hollows beside it, and decorates both hollows and route. Make
// must place the route first, since the hollows are measured from it and their lower ground must
// not pull it down. Build works out the same two centres again for the pools and palms, then sets
// ruins along the route at ground height. Palms and ruins share one mesh that becomes a scene
// object at the end, and an undrawn run creates nothing.
LevelLook GoldenAfternoon() {
    LevelLook look{};
    look.skyTop = {0.22f, 0.45f, 0.80f, 1.0f};
    look.skyHorizon = {0.98f, 0.86f, 0.64f, 1.0f};
    look.skyBottom = {0.92f, 0.76f, 0.50f, 1.0f};
    look.sunColor = {1.0f, 0.88f, 0.66f, 1.0f};
    look.sunEuler = {32.0f, -70.0f, 0.0f};
    look.sunIntensity = 1.2f;
    look.ambient = {0.55f, 0.46f, 0.40f, 1.0f};
    look.fogStart = 1200.0f;
    look.fogEnd = 7500.0f;
    return look;
}

// The colours of its ground and props.
Kit::Palette Colours() {
    Kit::Palette palette{};
    palette.grassLow = {0.86f, 0.64f, 0.34f, 1.0f};  // sand in shade
    palette.grassHigh = {0.98f, 0.80f, 0.46f, 1.0f}; // sunlit crests
    palette.rock = {0.80f, 0.60f, 0.40f, 1.0f};      // sandstone
    palette.water = {0.16f, 0.55f, 0.52f, 1.0f};
    palette.foliage = {0.22f, 0.55f, 0.20f, 1.0f};
    palette.trunk = {0.55f, 0.40f, 0.24f, 1.0f};
    return palette;
}

// Crested dunes: sharpened waves whose crest lines wander, on broad swells.
float Dunes(float x, float z) {
    float warp = 160.0f * Kit::ValueNoise(x / 900.0f, z / 900.0f, 91u);
    // The direction (0.8, 0.6) has length 1, so 140 is in ground units. Folding the sine below
    // halves its period, which puts crests about 440 apart before the warp bends them.
    float wave = std::sin((x * 0.8f + z * 0.6f + warp) / 140.0f);
    // Peaks at 1 where the sine crosses zero, giving a sharp ridge instead of a rounded one;
    // squaring it in the sum hollows the flanks.
    float crest = 1.0f - std::abs(wave);
    float swell = Kit::UnitFbm(x / 1800.0f, z / 1800.0f, 93u, 3);
    // With swell at 0.5, a crest stands at 55 + 45 - 40 = 60 and a trough at 5.
    return 55.0f * crest * crest * (0.5f + swell) + 90.0f * swell - 40.0f;
}

// A hollow in the dunes. The centre's y is the route's height there and goes unused; the radius
// sets how far the hollow spreads, not the size of the pool.
struct Oasis {
    glm::vec3 centre;
    float radius;
};

} // namespace

namespace {

LevelContent Make(int sceneIndex) {
    TerrainShape dunes;
    dunes.height = &Dunes;
    FlightPathSpec spec;
    spec.seconds = 210.0f;
    spec.speed = 58.0f;
    spec.clearance = 64.0f;
    spec.seed = 909u;
    LevelContent level = Kit::RouteOver(sceneIndex, dunes, spec);
    level.look = GoldenAfternoon();
    // Two oases beside the route sink into the sand; the route above them keeps its height.
    std::vector<Oasis> oases;
    for (float share : {0.3f, 0.72f}) {
        Kit::RouteFrame frame =
            Kit::FrameAt(level.path, static_cast<std::size_t>(share * level.path.points.size()));
        oases.push_back({frame.position + frame.right * 110.0f, 120.0f});
    }
    // The list is captured by copy because this function lives on in the level after Make has
    // returned.
    level.ground.height = [oases](float x, float z) {
        float h = Dunes(x, z);
        for (const Oasis& o : oases) {
            float d = glm::length(glm::vec2(x - o.centre.x, z - o.centre.z));
            // For a radius of 120, the floor is flat at -6 out to 72, the sand is half restored at
            // 168, and from 264 the dunes are untouched. The smoothing on the next line levels the
            // slope at both ends, so no crease rings the hollow.
            float t = std::clamp((d - o.radius * 0.6f) / (o.radius * 1.6f), 0.0f, 1.0f);
            t = t * t * (3.0f - 2.0f * t);
            h = Kit::Lerp(-6.0f, h, t);
        }
        return h;
    };
    level.ground.waterLevel = -2.0f;
    return level;
}

SceneBuild Build(Engine& engine, const LevelContent& level, bool drawn) {
    if (!drawn)
        co_return;
    const Kit::Palette look = Colours();
    Random random(9091u);
    co_await Kit::BuildPlainGround(engine, level, [&look](const glm::vec3& p, const glm::vec3& n) {
        // The two low bands meet in pure green at -1, so no seam shows: it fades to water colour
        // by -5 and to sand by 3. Height alone decides, so any ground this low turns green, not
        // just the oases.
        if (p.y < -1.0f)
            return Kit::Mix(look.foliage, look.water, (-1.0f - p.y) / 4.0f);
        if (p.y < 3.0f)
            return Kit::Mix(look.foliage, look.grassLow, (p.y + 1.0f) / 4.0f);
        // Lit slopes facing the low sun glow; the lee sides stay deep gold.
        float facing = std::clamp(n.x * -0.6f + n.z * 0.2f + 0.5f, 0.0f, 1.0f);
        // Level ground gives 0.5, an even mix of the two sands.
        return Kit::Mix(look.grassLow, look.grassHigh, facing);
    });
    co_yield SceneStep{};
    auto solid = std::make_shared<Mesh>();
    const auto& points = level.path.points;
    // Palms round the pools.
    for (float share : {0.3f, 0.72f}) {
        // The shares and the 110 offset repeat those in Make. Change them in both places, or the
        // pools and palms leave their hollows.
        Kit::RouteFrame frame = Kit::FrameAt(level.path, static_cast<std::size_t>(share * points.size()));
        glm::vec3 centre = frame.position + frame.right * 110.0f;
        SceneObject& pool = Kit::MergedProps(engine, nullptr, "Oasis",
                                             Meshes::cylinder(95.0f, 1.0f, 20, look.water), Kit::SmoothLit());
        // The disc is 1 thick, so its top lies at -2, matching the ground's water level.
        pool.transform().setLocalPosition({centre.x, -2.5f, centre.z});
        for (int k = 0; k < 36; ++k) {
            float a = random.range(0.0f, 6.283f), r = random.range(80.0f, 130.0f);
            glm::vec3 at(centre.x + std::cos(a) * r, 0.0f, centre.z + std::sin(a) * r);
            at.y = level.ground.height(at.x, at.z);
            float s = random.range(0.8f, 1.3f), lean = random.range(-0.25f, 0.25f);
            // The lean applies before the turn, so palms tip in different directions, pivoting at
            // the foot. The limit of 0.25 radians is about 14 degrees.
            glm::mat4 m = Kit::Place(at, random.range(0.0f, 6.283f), glm::vec3(s)) *
                          glm::rotate(glm::mat4(1.0f), lean, {1, 0, 0});
            Meshes::append(*solid, *Meshes::cylinder(0.9f, 16.0f, 5, look.trunk),
                           m * glm::translate(glm::mat4(1.0f), {0, 8.0f, 0}));
            for (int f = 0; f < 6; ++f) {
                // Read from the right: the cone is raised to stand on its base, tipped 1.2 radians
                // from upright, turned by a sixth of a circle per frond, and lifted to the trunk's
                // top at 16. Another order would swing the fronds away from the trunk.
                glm::mat4 frond = m * glm::translate(glm::mat4(1.0f), {0, 16.0f, 0}) *
                                  glm::rotate(glm::mat4(1.0f), f * 1.047f, {0, 1, 0}) *
                                  glm::rotate(glm::mat4(1.0f), 1.2f, {1, 0, 0}) *
                                  glm::translate(glm::mat4(1.0f), {0, 4.5f, 0});
                Meshes::append(*solid, *Meshes::cone(1.6f, 9.0f, 4, look.foliage), frond);
            }
        }
    }
    co_yield SceneStep{};
    // Ruins: colonnades, broken walls and stepped temples every so often along the route, low
    // enough to fly over and never nearer than the rings' reach.
    const glm::vec4 stone = Kit::Mix(look.rock, look.grassHigh, 0.35f);
    const glm::vec4 worn = Kit::Mix(look.rock, look.trunk, 0.25f);
    int site = 0;
    for (std::size_t i = 24; i + 4 < points.size(); i += 36, ++site) {
        Kit::RouteFrame frame = Kit::FrameAt(level.path, i);
        float side = random.range(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
        glm::vec3 origin = frame.position + frame.right * (side * random.range(55.0f, 90.0f));
        // Points local z along the route, so the long sides of lintels and walls run beside it.
        float yaw = std::atan2(frame.forward.x, frame.forward.z);
        glm::vec3 along = frame.forward, across = frame.right;
        for (int c = 0; c < 8; ++c) {
            for (int row = -1; row <= 1; row += 2) {
                glm::vec3 at = origin + along * (c * 11.0f - 40.0f) + across * (row * 9.0f);
                // Each column reads the ground under itself and sinks 1 into it, so the rows
                // follow the slope.
                at.y = level.ground.height(at.x, at.z) - 1.0f;
                // Some columns stand whole under their lintels; the rest are broken stumps.
                float height = random.range(0.0f, 1.0f) < 0.3f ? random.range(3.0f, 9.0f) : 20.0f;
                Meshes::append(*solid, *Meshes::box({6.0f, 2.0f, 6.0f}, worn),
                               Kit::Place(at + glm::vec3(0, 1.0f, 0), yaw));
                Meshes::append(*solid, *Meshes::cylinder(2.3f, height, 8, stone),
                               Kit::Place(at + glm::vec3(0, height * 0.5f + 1.0f, 0)));
                // Height doubles as the mark of a whole column: stumps stay under 9 and whole ones
                // are exactly 20. The pieces stack without gaps: shaft to 21, capital to 22.6,
                // lintel to 25.
                if (height > 19.0f) {
                    Meshes::append(*solid, *Meshes::box({5.6f, 1.6f, 5.6f}, stone),
                                   Kit::Place(at + glm::vec3(0, height + 1.8f, 0), yaw));
                    // Lintels start at even columns and bridge to the next, 11 further on; at 15
                    // long they overhang by 2 at both ends.
                    if (c % 2 == 0 && c < 7)
                        Meshes::append(*solid, *Meshes::box({4.0f, 2.4f, 15.0f}, worn),
                                       Kit::Place(at + along * 5.5f + glm::vec3(0, height + 3.8f, 0), yaw));
                }
            }
        }
        // Adding the same side again moves away from the route, so the wall stands behind the
        // colonnade, and the temple beyond that.
        glm::vec3 wallAt = origin + across * (side * 30.0f);
        wallAt.y = level.ground.height(wallAt.x, wallAt.z);
        // The box is centred on the ground, so half of it is buried and 4 to 7.5 shows.
        Meshes::append(*solid, *Meshes::box({5.0f, random.range(8.0f, 15.0f), 46.0f}, worn),
                       Kit::Place(wallAt, yaw + random.range(-0.2f, 0.2f)));
        // Every other site keeps the stepped temple its colonnade once led to.
        if (site % 2 == 0) {
            glm::vec3 templeAt = origin + across * (side * 75.0f) + along * random.range(-20.0f, 20.0f);
            templeAt.y = level.ground.height(templeAt.x, templeAt.z) - 2.0f;
            float width = random.range(44.0f, 58.0f), step = random.range(6.0f, 8.0f);
            for (int k = 0; k < 4; ++k) {
                // Tiers narrow by a fifth of the base: a width of 50 gives 50, 40, 30 and 20.
                float w = width * (1.0f - 0.2f * k);
                Meshes::append(*solid, *Meshes::box({w, step, w}, k % 2 ? worn : stone),
                               Kit::Place(templeAt + glm::vec3(0, step * (k + 0.5f), 0), yaw));
            }
            // The block on top spans 4 to 5.6 steps, so it rests exactly on the fourth tier.
            // Changing the number of tiers means moving it too.
            Meshes::append(*solid, *Meshes::box({width * 0.25f, step * 1.6f, width * 0.25f}, stone),
                           Kit::Place(templeAt + glm::vec3(0, step * 4.8f, 0), yaw));
        }
    }
    Kit::MergedProps(engine, nullptr, "Ruins", solid, Kit::FlatLit());
}

} // namespace

LevelBuilder Level9ShaMo() {
    return {&Make, &Build};
}

} // namespace Corvane::Velomir::Content
