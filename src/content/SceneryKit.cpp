/*
 * Lays out a level's route, ground mesh and scenery. RouteOver stores a simple ground and the path
 * built over it; if the caller then swaps `level.ground`, BuildGround meshes the height function
 * it finds there. The path drives the rest, as FrameAt takes directions from it and
 * DistanceToRoute decides which chunks are made, so it must be filled first.
 */
#include "content/SceneryKit.h"

#include "content/LevelBuilders.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshRenderer.h"

namespace Corvane::Velomir::Content::Scenery {

using namespace Platform;

LevelContent RouteOver(int sceneIndex, const TerrainShape& routeGround, FlightPathSpec spec) {
    LevelContent level = NewLevelContent(sceneIndex);
    spec.name = level.animationName;
    level.ground = routeGround;
    level.path = BuildFlightPath(spec, routeGround);
    return level;
}

// Not clamped, unlike mix below: t = 1.5 between 0 and 10 gives 15.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

glm::vec4 mix(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

namespace {
// Unsigned arithmetic wraps, so negative cells hash as well as positive ones; the low 24 bits are
// scaled to [0, 1], both ends included.
float hash(int x, int z, unsigned seed) {
    unsigned h =
        static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
}
} // namespace

float noise(float x, float z, unsigned seed) {
    // Floor, not a plain cast: -0.3 belongs to cell -1 with fraction 0.7, where a cast would give
    // cell 0 and a negative fraction.
    int xi = static_cast<int>(std::floor(x));
    int zi = static_cast<int>(std::floor(z));
    float fx = x - static_cast<float>(xi);
    float fz = z - static_cast<float>(zi);
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    float sx = smooth(fx), sz = smooth(fz);
    float a = hash(xi, zi, seed), b = hash(xi + 1, zi, seed);
    float c = hash(xi, zi + 1, seed), d = hash(xi + 1, zi + 1, seed);
    float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sz;
}

float fbm(float x, float z, unsigned seed, int octaves) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(x, z, seed + static_cast<unsigned>(o) * 31u) * amplitude;
        total += amplitude;
        x *= 2.03f;
        z *= 2.03f;
        amplitude *= 0.5f;
    }
    return sum / total;
}

std::shared_ptr<Material> FlatMaterial() {
    auto material = Material::create("Velomir/Lit");
    material->setFloat("_Flat", 1.0f);
    return material;
}

std::shared_ptr<Material> SmoothMaterial() {
    return Material::create("Velomir/Lit");
}

std::shared_ptr<Material> GlowMaterial() {
    return Material::create("Velomir/Unlit");
}

// An index past the end is clamped to the last point. The path needs two points or more, as the
// last one takes its direction from the segment before it.
RouteFrame FrameAt(const FlightPath& path, std::size_t index) {
    const auto& points = path.points;
    index = std::min(index, points.size() - 1);
    std::size_t next = std::min(index + 1, points.size() - 1);
    std::size_t previous = next == index ? index - 1 : index;
    glm::vec3 forward = points[next] - points[previous];
    forward.y = 0.0f;
    // A vertical or zero-length step has no heading, so it falls back to +z.
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    return {points[index], forward, glm::vec3(forward.z, 0.0f, -forward.x)};
}

// Looks at every fourth point and takes the root once at the end. An empty path gives 1e15, which
// reads as far away.
float DistanceToRoute(const FlightPath& path, float x, float z) {
    float best = 1e30f;
    for (std::size_t i = 0; i < path.points.size(); i += 4) {
        float dx = path.points[i].x - x, dz = path.points[i].z - z;
        best = std::min(best, dx * dx + dz * dz);
    }
    return std::sqrt(best);
}

std::vector<GroundChunk> BuildGround(Engine& engine, const LevelContent& level,
                                     const Meshes::ColorFunction& color, float chunk, int cells,
                                     float margin) {
    const auto& points = level.path.points;
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const auto& p : points) {
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
    lo -= glm::vec2(margin);
    hi += glm::vec2(margin);
    auto material = FlatMaterial();
    const auto& heightAt = level.ground.height;
    std::vector<GroundChunk> chunks;
    SceneObject& root = engine.createObject("Ground");
    // Whole chunks cover the box, so the last may overshoot: a 5000 m side takes four of 1600 m.
    for (float cz = lo.y; cz < hi.y; cz += chunk) {
        for (float cx = lo.x; cx < hi.x; cx += chunk) {
            // The 0.7 below is roughly half a square's diagonal, so a chunk whose corner reaches
            // the margin is kept: by default up to 2400 + 1120 = 3520 m from its centre.
            glm::vec2 centre(cx + chunk * 0.5f, cz + chunk * 0.5f);
            // Only the ground that can be seen from the route.
            if (DistanceToRoute(level.path, centre.x, centre.y) > margin + chunk * 0.7f)
                continue;
            // Mesh coordinates are relative to the centre, but height and colour are asked for in
            // world coordinates, so neighbouring chunks agree along their shared edge.
            auto height = [&](float x, float z) { return heightAt(x + centre.x, z + centre.y); };
            auto paint = [&](const glm::vec3& p, const glm::vec3& n) {
                return color(p + glm::vec3(centre.x, 0.0f, centre.y), n);
            };
            MeshPtr mesh = Meshes::terrain(chunk, chunk, cells, cells, height, paint);
            SceneObject& object = engine.createObject("Terrain", &root.transform());
            object.transform().setLocalPosition({centre.x, 0.0f, centre.y});
            object.addComponent<MeshRenderer>(mesh, material);
            chunks.push_back({centre, chunk, &object});
        }
    }
    return chunks;
}

SceneObject& MergedProps(Engine& engine, SceneObject* parent, const char* name, const MeshPtr& mesh,
                         std::shared_ptr<Material> material) {
    SceneObject& object = engine.createObject(name, parent ? &parent->transform() : nullptr);
    object.addComponent<MeshRenderer>(mesh, std::move(material));
    return object;
}

void SceneryCollider(Engine& engine, SceneObject& parent, const glm::vec3& centre, float radius) {
    SceneObject& object = engine.createObject("Collider", &parent.transform());
    object.transform().setPosition(centre);
    object.addComponent<SphereCollider>().setRadius(radius);
}

// A vertex is scaled first, then turned, then moved: (1, 0, 0) with scale 2, a yaw of 90 degrees
// and `at` (10, 0, 0) ends at (10, 0, -2).
glm::mat4 Place(const glm::vec3& at, float yawRadians, const glm::vec3& scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    m = glm::rotate(m, yawRadians, glm::vec3(0, 1, 0));
    return glm::scale(m, scale);
}

} // namespace Corvane::Velomir::Content::Scenery
