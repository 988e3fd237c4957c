// A Christmas village at night: snow on the roofs and fields, warm windows along the lanes, trees
// strung with lights, a lit square with the big tree, and snow falling through the rings.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "content/LevelBuilders.h"
#include "content/LevelKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/ParticleSystem.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

namespace {

// Lays a route over rolling noise hills and dresses the ground beside it as a lit village. Build
// first makes the ground, which also fills a list of ground squares; it then walks the route
// placing houses, trees and lamps, fills the squares away from the route with woods, and ends with
// a snow emitter. Props collect in two sets, one for lit surfaces and one for glowing ones, which
// become scene objects after the last prop is added. The work is split by yields, and an undrawn
// run creates nothing.
LevelLook WinterNight() {
    LevelLook look{};
    look.skyTop = {0.02f, 0.03f, 0.12f, 1.0f};
    look.skyHorizon = {0.16f, 0.20f, 0.36f, 1.0f};
    look.skyBottom = {0.10f, 0.12f, 0.22f, 1.0f};
    look.sunColor = {0.62f, 0.70f, 1.0f, 1.0f}; // moonlight
    look.sunEuler = {40.0f, 140.0f, 0.0f};
    look.sunIntensity = 0.55f;
    look.ambient = {0.20f, 0.23f, 0.36f, 1.0f};
    look.fogStart = 300.0f;
    look.fogEnd = 2600.0f;
    return look;
}

// The colours of its ground and props.
Kit::Palette Colours() {
    Kit::Palette palette{};
    palette.grassLow = {0.80f, 0.84f, 0.95f, 1.0f}; // snow
    palette.grassHigh = {0.92f, 0.94f, 1.0f, 1.0f};
    palette.rock = {0.40f, 0.36f, 0.40f, 1.0f};
    palette.water = {1.0f, 0.78f, 0.38f, 1.0f}; // window light
    palette.foliage = {0.08f, 0.30f, 0.16f, 1.0f};
    palette.trunk = {0.36f, 0.24f, 0.16f, 1.0f};
    return palette;
}

// A noise value of 0.5 gives a height of 17 - 12 = 5; values below about 0.35 dip under zero.
float Hills(float x, float z) {
    return 34.0f * Kit::UnitFbm(x / 700.0f, z / 700.0f, 818u, 3) - 12.0f;
}

glm::mat4 Facing(const glm::vec3& at, float yaw) {
    return Kit::Place(at, yaw);
}

// Builds one house standing on `at`. The parts are placed in the house's own frame and then turned
// by `base`, with the door on local -z. Sizes and wall colour come from the shared random
// sequence, so adding or dropping a draw here changes every prop placed afterwards.
void AddHouse(Mesh& solid, Mesh& glow, const Kit::Palette& look, Random& random, const glm::vec3& at,
              float yaw) {
    const float w = random.range(12.0f, 18.0f), h = random.range(8.0f, 12.0f), d = random.range(10.0f, 14.0f);
    static const glm::vec4 walls[] = {{0.62f, 0.30f, 0.24f, 1.0f},
                                      {0.70f, 0.62f, 0.48f, 1.0f},
                                      {0.40f, 0.44f, 0.52f, 1.0f},
                                      {0.58f, 0.50f, 0.34f, 1.0f}};
    glm::mat4 base = Facing(at, yaw);
    Meshes::append(solid, *Meshes::box({w, h, d}, walls[random.next() % 4]),
                   base * glm::translate(glm::mat4(1.0f), {0, h * 0.5f, 0}));
    // A snowed pyramid roof and a chimney.
    Meshes::append(solid, *Meshes::cone(std::max(w, d) * 0.78f, h * 0.8f, 4, look.grassHigh),
                   base * glm::translate(glm::mat4(1.0f), {0, h + h * 0.4f, 0}) *
                       glm::rotate(glm::mat4(1.0f), 0.785398f, {0, 1, 0}) *
                       glm::scale(glm::mat4(1.0f), {w / std::max(w, d), 1.0f, d / std::max(w, d)}));
    // The chimney's foot is buried in the roof: with h = 10 it spans 10.5 to 15.5, while the roof
    // rises from 10 to a peak at 18.
    Meshes::append(solid, *Meshes::box({2.0f, 5.0f, 2.0f}, look.rock),
                   base * glm::translate(glm::mat4(1.0f), {w * 0.25f, h + 3.0f, 0}));
    // Warm windows on the two long sides, a door on the front.
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 2; ++k) {
            // Quarter-width offsets leave room for the door: at the narrowest, w = 12, the panes
            // begin 1.7 from the middle and the door ends at 1.2.
            float x = (k == 0 ? -0.25f : 0.25f) * w;
            Meshes::append(glow, *Meshes::box({2.6f, 2.6f, 0.3f}, look.water),
                           base * glm::translate(glm::mat4(1.0f), {x, h * 0.55f, side * (d * 0.5f + 0.1f)}));
        }
    // Like the windows, the door is centred 0.1 outside the wall, so its face stands 0.25 proud
    // and does not share a plane with the wall.
    Meshes::append(glow, *Meshes::box({2.4f, 4.0f, 0.3f}, {1.0f, 0.62f, 0.25f, 1.0f}),
                   base * glm::translate(glm::mat4(1.0f), {0, 2.0f, -(d * 0.5f + 0.1f)}));
}

// Builds one lit tree standing on `at`. The scale sits in `base`, so the sizes and heights below
// are for a tree of scale 1, whose star tops out at 22.5.
void AddTree(Mesh& solid, Mesh& glow, const Kit::Palette& look, Random& random, const glm::vec3& at,
             float scale) {
    glm::mat4 base = Kit::Place(at, random.range(0.0f, 3.0f), glm::vec3(scale));
    Meshes::append(solid, *Meshes::cylinder(1.0f, 4.0f, 5, look.trunk),
                   base * glm::translate(glm::mat4(1.0f), {0, 2.0f, 0}));
    Meshes::append(solid, *Meshes::cone(7.0f, 14.0f, 7, look.foliage),
                   base * glm::translate(glm::mat4(1.0f), {0, 10.0f, 0}));
    Meshes::append(solid, *Meshes::cone(4.2f, 8.0f, 7, Kit::Mix(look.foliage, look.grassHigh, 0.55f)),
                   base * glm::translate(glm::mat4(1.0f), {0, 17.0f, 0}));
    static const glm::vec4 bulbs[] = {{1.0f, 0.25f, 0.2f, 1.0f},
                                      {1.0f, 0.85f, 0.3f, 1.0f},
                                      {0.35f, 0.6f, 1.0f, 1.0f},
                                      {0.4f, 1.0f, 0.5f, 1.0f}};
    for (int b = 0; b < 14; ++b) {
        float y = random.range(4.0f, 19.0f);
        // The radius follows the cone at that height, plus 0.3 to push the bulb outward. Below 15
        // it uses the lower cone, which spans 3 to 17: y = 10 gives 3.5 + 0.3 = 3.8. Above that it
        // uses the upper one, spanning 13 to 21: y = 17 gives 2.1 + 0.3 = 2.4. Change these
        // numbers together with the cones.
        float r =
            (y < 15.0f ? 7.0f * (1.0f - (y - 3.0f) / 14.0f) : 4.2f * (1.0f - (y - 13.0f) / 8.0f)) + 0.3f;
        float a = random.range(0.0f, 6.283f);
        Meshes::append(glow, *Meshes::sphere(0.55f, 5, 3, bulbs[b % 4]),
                       base * glm::translate(glm::mat4(1.0f), {std::cos(a) * r, y, std::sin(a) * r}));
    }
    Meshes::append(glow, *Meshes::sphere(1.0f, 5, 3, {1.0f, 0.9f, 0.4f, 1.0f}),
                   base * glm::translate(glm::mat4(1.0f), {0, 21.5f, 0}));
}

} // namespace

namespace {

LevelContent Make(int sceneIndex) {
    TerrainShape hills;
    hills.height = &Hills;
    FlightPathSpec spec;
    spec.seconds = 160.0f;
    spec.speed = 45.0f;
    spec.clearance = 62.0f;
    spec.seed = 808u;
    LevelContent level = Kit::RouteOver(sceneIndex, hills, spec);
    level.look = WinterNight();
    return level;
}

SceneBuild Build(Engine& engine, const LevelContent& level, bool drawn) {
    if (!drawn)
        co_return;
    const Kit::Palette look = Colours();
    Random random(8081u);
    // Filled by the ground build through its last argument and read by the woods loop further
    // down, so the woods cover the same squares as the ground.
    std::vector<Kit::GroundChunk> chunks;
    co_await Kit::BuildPlainGround(
        engine, level,
        [&look](const glm::vec3& p, const glm::vec3& n) {
            float drift = Kit::ValueNoise(p.x / 40.0f, p.z / 40.0f, 3u);
            // Rock starts to show where n.y drops under 0.8; at 0.7 its share is 0.3.
            return Kit::Mix(Kit::Mix(look.grassLow, look.grassHigh, drift), look.rock, (0.8f - n.y) * 3.0f);
        },
        1200.0f, 40, 1800.0f, &chunks);
    co_yield SceneStep{};
    // Asking a set for a position gives the mesh that a prop there is appended to, so a prop's lit
    // and glowing parts are both filed under its own spot.
    Kit::ChunkedProps solid, glow;
    // These four shapes are made once and stamped many times through a transform, as they do not
    // vary in size or colour between copies.
    const MeshPtr lampPost = Meshes::cylinder(0.35f, 6.0f, 4, look.rock);
    const MeshPtr lamp = Meshes::sphere(0.9f, 6, 4, {1.0f, 0.86f, 0.55f, 1.0f});
    const MeshPtr crown = Meshes::cone(6.0f, 18.0f, 6, look.foliage);
    const MeshPtr top = Meshes::cone(3.2f, 6.0f, 6, look.grassHigh);
    const auto& points = level.path.points;
    // Lanes of houses on both sides of the route, gaps for fields, a tree at every few doors.
    for (std::size_t i = 12; i + 4 < points.size(); i += 2) {
        Kit::RouteFrame frame = Kit::FrameAt(level.path, i);
        // Integer division cuts the route into blocks of 80 points and leaves every fourth empty:
        // 240 to 319 is the first. The skip also passes over the lamps, the great tree and the
        // yield below.
        if ((i / 80) % 4 == 3)
            continue; // open fields between the hamlets
        for (int side = -1; side <= 1; side += 2) {
            if (random.range(0.0f, 1.0f) < 0.15f)
                continue;
            glm::vec3 at = frame.position + frame.right * (side * random.range(50.0f, 80.0f)) +
                           frame.forward * random.range(-10.0f, 10.0f);
            // The route's own height is replaced by the ground's, less 0.5 so that a base on a
            // slope does not show a gap beneath it.
            at.y = level.ground.height(at.x, at.z) - 0.5f;
            // Houses on the right get an extra half turn, so both rows show the same face to the
            // route.
            float yaw = std::atan2(frame.right.x, frame.right.z) + (side > 0 ? 3.14159f : 0.0f);
            if (random.range(0.0f, 1.0f) < 0.7f)
                AddHouse(solid.at(at), glow.at(at), look, random, at, yaw);
            else
                AddTree(solid.at(at), glow.at(at), look, random, at, random.range(0.9f, 1.3f));
        }
        // Lamps along the lane, nearer the route than the doors.
        if (i % 4 == 0)
            for (int side = -1; side <= 1; side += 2) {
                glm::vec3 at = frame.position + frame.right * (side * 44.0f);
                at.y = level.ground.height(at.x, at.z);
                Meshes::append(solid.at(at), *lampPost, Kit::Place(at + glm::vec3(0, 3.0f, 0)));
                Meshes::append(glow.at(at), *lamp, Kit::Place(at + glm::vec3(0, 6.4f, 0)));
            }
        // The square: one great tree beside the route in every hamlet.
        if (i % 80 == 40) {
            glm::vec3 at = frame.position + frame.right * 75.0f;
            at.y = level.ground.height(at.x, at.z);
            // At 3.2 times the size the top reaches 72 above its foot, higher than the route's
            // clearance of 62, so it must stand aside. Its branches spread 22.4, which brings them
            // to about 53 from the route line.
            AddTree(solid.at(at), glow.at(at), look, random, at, 3.2f);
        }
        if (i % 40 == 0)
            co_yield SceneStep{};
    }
    co_yield SceneStep{};
    // The woods around the village.
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        // This reference is held across the yield below, which works because the list lives in the
        // coroutine and is not changed after the ground is built.
        const Kit::GroundChunk& chunk = chunks[c];
        if (c % 8 == 7)
            co_yield SceneStep{};
        for (int k = 0; k < 60; ++k) {
            float x = chunk.centre.x + random.range(-0.5f, 0.5f) * chunk.size;
            float z = chunk.centre.y + random.range(-0.5f, 0.5f) * chunk.size;
            // Keeps the woods out of the village strip, whose houses stand up to 80 from the
            // route. A square near the route therefore ends up with fewer than 60 trees.
            if (Kit::DistanceToSamples(level.path, x, z) < 120.0f)
                continue;
            float s = random.range(0.8f, 1.5f);
            const glm::vec3 at(x, level.ground.height(x, z), z);
            glm::mat4 m = Kit::Place(at, 0.0f, glm::vec3(s));
            // A simpler tree than the strung ones, with no trunk or bulbs: the crown spans 0 to 18
            // and the snowy tip 13 to 19.
            Meshes::append(solid.at(at), *crown, m * glm::translate(glm::mat4(1.0f), {0, 9.0f, 0}));
            Meshes::append(solid.at(at), *top, m * glm::translate(glm::mat4(1.0f), {0, 16.0f, 0}));
        }
    }
    solid.build(engine, nullptr, "Village", Kit::FlatLit(), level.look.fogEnd);
    glow.build(engine, nullptr, "Lights", Kit::Glow(), level.look.fogEnd);
    co_yield SceneStep{};

    // Snow falls round the camera wherever it flies; the flakes stay where they fell.
    SceneObject& snow = Kit::SkyAnchor(engine, "Snowfall");
    auto& flakes = snow.addComponent<ParticleSystem>();
    flakes.shape = ParticleShape::Sphere;
    flakes.shapeRadius = 110.0f;
    flakes.simulationSpace = ParticleSpace::World;
    // At 700 a second and lives of 6 to 8 seconds, about 4900 flakes are in the air, just under
    // the cap of 5000. Raise the cap along with the rate or the lifetime.
    flakes.rateOverTime = 700.0f;
    flakes.maxParticles = 5000;
    flakes.startLifetime = {6.0f, 8.0f};
    flakes.startSpeed = {0.5f, 2.0f};
    flakes.startSize = {0.7f, 1.3f};
    flakes.gravityModifier = 0.12f;
    flakes.drag = 0.3f;
    flakes.startColor = {1.0f, 1.0f, 1.0f, 0.9f};
    flakes.startColorAlt = {0.85f, 0.9f, 1.0f, 0.7f};
}

} // namespace

LevelBuilder Level8Shengdang() {
    return {&Make, &Build};
}

} // namespace Corvane::Velomir::Content
