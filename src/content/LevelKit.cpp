/*
 * Turns a level's route and ground function into terrain tiles, props, colliders and sky bodies.
 * The route is thinned into samples, the tiles near it are listed, and that one grid then decides
 * which ground is made and which tile a prop belongs to. Colliders are made apart from the meshes,
 * so a run that draws nothing can still have them. The ground builders are coroutines that hand
 * back control between steps, so whatever they take by reference has to stay alive and unchanged
 * until they finish.
 */
#include "content/LevelKit.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <set>

#include "content/CameraFollower.h"
#include "content/LevelBuilders.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/LodMeshRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace Corvane::Velomir::Content::Kit {

using namespace Platform;

// Gives each whole-number grid point a fixed pseudo-random value and blends the four around (x,
// z), so the same input and seed always give the same height. At x = 2.5, z = 0 the result is the
// mean of the values at (2, 0) and (3, 0).
float ValueNoise(float x, float z, unsigned seed) {
    auto hash = [seed](int xi, int zi) {
        // Unsigned arithmetic, because these products overflow: unsigned values wrap in a defined
        // way, and negative cells are covered too.
        unsigned h = static_cast<unsigned>(xi) * 374761393u + static_cast<unsigned>(zi) * 668265263u +
                     seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        // Keeps 24 bits, which a float holds exactly, so the result runs from 0 to 1 with both
        // ends possible.
        return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
    };
    // Floor and not a plain cast: x = -0.25 has to give cell -1 and fraction 0.75, where a cast
    // would give cell 0 and a negative fraction.
    int xi = static_cast<int>(std::floor(x));
    int zi = static_cast<int>(std::floor(z));
    float fx = x - static_cast<float>(xi);
    float fz = z - static_cast<float>(zi);
    // Eases the fractions so the slope is zero at cell borders; straight blending would show
    // creases along the grid lines.
    float sx = fx * fx * (3.0f - 2.0f * fx), sz = fz * fz * (3.0f - 2.0f * fz);
    float a = hash(xi, zi), b = hash(xi + 1, zi);
    float c = hash(xi, zi + 1), d = hash(xi + 1, zi + 1);
    float near = a + (b - a) * sx, far = c + (d - c) * sx;
    return near + (far - near) * sz;
}

float Fbm(float x, float z, unsigned seed, int octaves, float frequency, float gain) {
    float sum = 0.0f, amplitude = 1.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        // Taking off 0.5 lets each octave both raise and lower the ground. The sum is not
        // normalised: three octaves at gain 0.45 weigh 1, 0.45 and 0.2025, so it stays within
        // about 0.83 either side of 0.
        sum += (ValueNoise(x * frequency, z * frequency, seed + static_cast<unsigned>(octave)) - 0.5f) *
               amplitude;
        amplitude *= gain;
        frequency *= 2.1f;
    }
    return sum;
}

float UnitFbm(float x, float z, unsigned seed, int octaves) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += ValueNoise(x, z, seed + static_cast<unsigned>(o) * 31u) * amplitude;
        total += amplitude;
        x *= 2.03f;
        z *= 2.03f;
        amplitude *= 0.5f;
    }
    // Dividing by the weights used keeps the range at 0..1 for whatever number of octaves: two
    // weigh 0.5 + 0.25 = 0.75. `octaves` must be at least 1, or this divides zero by zero.
    return sum / total;
}

// `t` is not clamped here, unlike in Mix: Lerp(0, 10, 1.5) gives 15.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// The edges must differ, but may be given in falling order for a ramp that goes down: with edges
// 100 and 50, x = 100 gives 0, 75 gives 0.5 and 50 gives 1.
float Smoothstep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// The scene's clip name replaces whatever name the caller put in `spec`. The look is not filled in
// here; that is left to the level.
LevelContent RouteOver(int sceneIndex, const TerrainShape& routeGround, FlightPathSpec spec) {
    LevelContent level = NewLevelContent(sceneIndex);
    spec.name = level.animationName;
    level.ground = routeGround;
    level.path = BuildFlightPath(spec, routeGround);
    return level;
}

// The y of each corner holds the world's z. Without points the minimum stays above the maximum, so
// a tile loop over the extent makes no steps.
Extent RouteExtent(const std::vector<glm::vec3>& points) {
    Extent extent;
    for (const auto& p : points) {
        extent.min = glm::min(extent.min, glm::vec2(p.x, p.z));
        extent.max = glm::max(extent.max, glm::vec2(p.x, p.z));
    }
    return extent;
}

// The direction comes from the segment that starts at the point, or at the end of the route from
// the one before it. An index past the end means the last point. The route needs at least two
// points.
RouteFrame FrameAt(const FlightPath& path, std::size_t index) {
    const auto& points = path.points;
    index = std::min(index, points.size() - 1);
    std::size_t next = std::min(index + 1, points.size() - 1);
    // With 100 points, index 250 becomes 99; `next` is 99 as well, so the segment from 98 to 99 is
    // used.
    std::size_t previous = next == index ? index - 1 : index;
    glm::vec3 forward = points[next] - points[previous];
    forward.y = 0.0f;
    // Two points at the same place, or one straight above the other, leave no horizontal direction
    // to normalise, so +z stands in.
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    // A quarter turn in the horizontal plane: forward (0, 0, 1) gives right (1, 0, 0).
    return {points[index], forward, glm::vec3(forward.z, 0.0f, -forward.x)};
}

// Heading 0 is along +z and a quarter of a turn is along +x. Only `to` is limited to the route;
// `from` must be a valid index.
float HeadingBetween(const std::vector<glm::vec3>& points, std::size_t from, std::size_t to) {
    glm::vec3 ahead = points[std::min(points.size() - 1, to)] - points[from];
    return std::atan2(ahead.x, ahead.z);
}

PathProximity::PathProximity(const std::vector<glm::vec3>& points, std::size_t stride) {
    // A stride of 0 would never move the loop below past the first point.
    stride = std::max<std::size_t>(1, stride);
    for (std::size_t i = 0; i < points.size(); i += stride)
        m_points.push_back(points[i]);
    // Keeps the route's end when the stride skips it: 10 points at stride 4 give 0, 4, 8 and then
    // 9, while 9 points already end on 8 and get no duplicate.
    if (!points.empty() && (points.size() - 1) % stride != 0)
        m_points.push_back(points.back());
}

float PathProximity::Distance(float x, float z, float* pathY) const {
    // Distances are compared squared, with one root taken at the end. Without samples the result
    // is 1e15, so everything counts as far from the route, and the height is 0.
    float best = 1e30f;
    float y = 0.0f;
    // Between neighbouring samples too: props right beside the route must not slip through.
    for (std::size_t i = 0; i + 1 < m_points.size() || (i == 0 && m_points.size() == 1); ++i) {
        glm::vec2 a(m_points[i].x, m_points[i].z);
        // The last sample has no successor; a route of one sample becomes a segment of no length,
        // which the zero test below handles.
        glm::vec2 b = i + 1 < m_points.size() ? glm::vec2(m_points[i + 1].x, m_points[i + 1].z) : a;
        glm::vec2 ab = b - a, ap = glm::vec2(x, z) - a;
        float length2 = glm::dot(ab, ab);
        // `t` is how far along the segment the nearest point lies. From (0, 0) to (10, 0), the
        // point (4, 3) gives 40 / 100 = 0.4 and a distance of 3; clamping stops the segment from
        // reaching past its ends.
        float t = length2 > 0.0f ? std::clamp(glm::dot(ap, ab) / length2, 0.0f, 1.0f) : 0.0f;
        glm::vec2 d = ap - ab * t;
        float d2 = glm::dot(d, d);
        if (d2 < best) {
            best = d2;
            float yb = i + 1 < m_points.size() ? m_points[i + 1].y : m_points[i].y;
            y = m_points[i].y + (yb - m_points[i].y) * t;
        }
    }
    if (pathY)
        *pathY = y;
    return std::sqrt(best);
}

// The last point counts only if its index divides by 4. Skipping points can only make the result
// larger than the distance PathProximity would find between them, not smaller.
float DistanceToSamples(const FlightPath& path, float x, float z) {
    float best = 1e30f;
    for (std::size_t i = 0; i < path.points.size(); i += 4) {
        float dx = path.points[i].x - x, dz = path.points[i].z - z;
        best = std::min(best, dx * dx + dz * dz);
    }
    return std::sqrt(best);
}

Tiles TilesAlong(const PathProximity& path, const std::vector<glm::vec3>& points, float size, float margin) {
    Tiles tiles;
    tiles.size = size;
    const Extent extent = RouteExtent(points);
    // Must be the same corner that VisitTilesAlong starts from, because TileIndex counts tiles
    // from it. The last row and column may reach past `max`, as tiles are kept whole.
    tiles.min = extent.min - glm::vec2(margin);
    tiles.max = extent.max + glm::vec2(margin);
    VisitTilesAlong(
        points, size, margin, [&path](float x, float z) { return path.Distance(x, z); },
        [&tiles](glm::vec2 centre) { tiles.centres.push_back(centre); });
    return tiles;
}

// Centres are widened by half a tile each way: centres (50, 50) and (150, 50) with size 100 cover
// 200 by 100 around (100, 50). Needs at least one tile.
Area Covered(const Tiles& tiles) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const glm::vec2& c : tiles.centres) {
        lo = glm::min(lo, c - glm::vec2(tiles.size * 0.5f));
        hi = glm::max(hi, c + glm::vec2(tiles.size * 0.5f));
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

namespace {
// Places a prop relative to its tile's origin, because its mesh becomes part of that tile: a prop
// at x = 1650 in a tile centred on 1600 lands at 50. It is scaled first, then turned, then moved.
glm::mat4 PropMatrix(const Prop& prop, const glm::vec3& origin) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), prop.position - origin);
    m = glm::rotate(m, glm::radians(prop.yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::scale(m, glm::vec3(prop.scale));
}

// Names a tile by whole numbers so that it can be a key. Centres lie half a tile from each border,
// so small rounding errors in them do not change the index.
std::pair<int, int> TileIndex(const Tiles& tiles, float x, float z) {
    return {static_cast<int>(std::floor((x - tiles.min.x) / tiles.size)),
            static_cast<int>(std::floor((z - tiles.min.y) / tiles.size))};
}
} // namespace

SceneBuild BuildGround(Engine& engine, SceneObject& parent, const TerrainShape& ground, const Tiles& tiles,
                       GroundLook look, const std::vector<Prop>& props, const std::vector<PropKind>& kinds) {
    // Looked up by index, since comparing float centres for equality could miss a tile.
    std::set<std::pair<int, int>> included;
    for (const glm::vec2& c : tiles.centres)
        included.insert(TileIndex(tiles, c.x, c.y));
    // Props by tile and kind, so each tile gathers its own.
    std::map<std::pair<int, int>, std::vector<const Prop*>> byTile;
    // Only pointers into `props` are stored, so that vector must not grow or be reassigned during
    // the build.
    for (const Prop& prop : props)
        if (prop.kind >= 0 && prop.kind < static_cast<int>(kinds.size()) && kinds[prop.kind].mesh)
            byTile[TileIndex(tiles, prop.position.x, prop.position.z)].push_back(&prop);

    TerrainLayout layout;
    layout.min = tiles.min;
    layout.max = tiles.max;
    layout.tileSize = tiles.size;
    layout.tileCells = look.tileCells;
    layout.detailDistance = look.detailDistance;
    layout.color = look.color;
    layout.material = look.material;
    layout.includeTile = [&](glm::vec2 centre) {
        return included.count(TileIndex(tiles, centre.x, centre.y)) > 0;
    };
    // Cleared for each kind and reused from tile to tile, to save allocating a new list each time.
    std::vector<glm::mat4> placements;
    // Each tile gathers its own props as it is made.
    auto addProps = [&](SceneObject& tile, glm::vec2 centre) {
        auto found = byTile.find(TileIndex(tiles, centre.x, centre.y));
        if (found == byTile.end())
            return;
        // The height stays 0 here, so props keep their world height and only x and z become
        // relative to the tile.
        const glm::vec3 origin(centre.x, 0.0f, centre.y);
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            placements.clear();
            for (const Prop* prop : found->second)
                if (prop->kind == static_cast<int>(k))
                    placements.push_back(PropMatrix(*prop, origin));
            PropSet set;
            set.name = kinds[k].mesh->name.empty() ? "Props" : kinds[k].mesh->name;
            set.detailed = kinds[k].mesh.get();
            set.simple = kinds[k].simple.get();
            set.hideDistance = look.hideDistance;
            set.material = look.propMaterial;
            AddTileProps(engine, tile, layout, set, placements);
        }
    };
    // The lambdas above refer to locals of this coroutine; waiting here keeps those alive until
    // the terrain is finished.
    co_await BuildTerrain(engine, parent.transform(), ground, layout, addProps);
}

SceneBuild BuildPlainGround(Engine& engine, const LevelContent& level, Meshes::ColorFunction color,
                            float chunk, int cells, float margin, std::vector<GroundChunk>* made) {
    auto material = FlatLit();
    const auto& heightAt = level.ground.height;
    SceneObject& root = engine.createObject("Ground");
    auto distance = [&level](float x, float z) { return DistanceToSamples(level.path, x, z); };
    std::vector<glm::vec2> centres;
    VisitTilesAlong(level.path.points, chunk, margin, distance,
                    [&](glm::vec2 centre) { centres.push_back(centre); });
    // Tiles of about the same number of vertices a step, whatever their size.
    const std::size_t perStep =
        std::max<std::size_t>(1, 4096 / static_cast<std::size_t>((cells + 1) * (cells + 1)));
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const glm::vec2 centre = centres[i];
        // The mesh is laid out around its own centre, but height and colour are read at world
        // positions, so neighbouring tiles agree along the border they share.
        auto height = [&](float x, float z) { return heightAt(x + centre.x, z + centre.y); };
        auto paint = [&](const glm::vec3& p, const glm::vec3& n) {
            return color(p + glm::vec3(centre.x, 0.0f, centre.y), n);
        };
        MeshPtr mesh = Meshes::terrain(chunk, chunk, cells, cells, height, paint);
        SceneObject& object = engine.createObject("Terrain", &root.transform());
        object.transform().setLocalPosition({centre.x, 0.0f, centre.y});
        object.addComponent<MeshRenderer>(mesh, material);
        // Filled as the tiles appear, so the list is complete only once the build has ended. The
        // pointer does not own the object.
        if (made)
            made->push_back({centre, chunk, &object});
        // With 48 cells a tile has 49 x 49 = 2401 vertices and a step is one tile; with 15 cells
        // it has 256 and a step is 16 tiles.
        if ((i + 1) % perStep == 0)
            co_yield SceneStep{};
    }
}

// A prop belongs wholly to the chunk its position falls in, even if its mesh leans over the
// border. Floor keeps -10 and 10 apart, in chunks -1 and 0. The mesh is created on first use.
Mesh& ChunkedProps::at(const glm::vec3& position) {
    const std::pair<int, int> key{static_cast<int>(std::floor(position.x / m_size)),
                                  static_cast<int>(std::floor(position.z / m_size))};
    MeshPtr& mesh = m_chunks[key];
    if (!mesh)
        mesh = std::make_shared<Mesh>();
    return *mesh;
}

SceneObject& ChunkedProps::build(Engine& engine, SceneObject* parent, const char* name,
                                 std::shared_ptr<Material> material, float hideDistance) const {
    SceneObject& root = engine.createObject(name, parent ? &parent->transform() : nullptr);
    // An empty mesh serves as the last level of every chunk, so nothing is drawn beyond
    // `hideDistance`.
    auto nothing = std::make_shared<Mesh>();
    for (const auto& [key, mesh] : m_chunks) {
        // Chunks that were asked for but never given any triangles get no object.
        if (mesh->indices.empty())
            continue;
        // The chunk stays at the root's origin because its vertices are already in world
        // coordinates; a moved or turned `parent` would shift the props.
        SceneObject& chunk = engine.createObject(name, &root.transform());
        auto& renderer = chunk.addComponent<LodMeshRenderer>(material);
        renderer.addLevel(mesh, hideDistance);
        renderer.addLevel(nothing);
    }
    return root;
}

SceneObject& MergedProps(Engine& engine, SceneObject* parent, const char* name, const MeshPtr& mesh,
                         std::shared_ptr<Material> material) {
    SceneObject& object = engine.createObject(name, parent ? &parent->transform() : nullptr);
    object.addComponent<MeshRenderer>(mesh, std::move(material));
    return object;
}

void SceneryCollider(Engine& engine, SceneObject& parent, const glm::vec3& centre, float radius) {
    SceneObject& object = engine.createObject("Collider", &parent.transform());
    // Sets the world position, so `centre` holds wherever the parent stands.
    object.transform().setPosition(centre);
    object.addComponent<SphereCollider>().setRadius(radius);
}

// Scales along the part's own axes, then turns, then moves. The angle is in radians, whereas
// Prop::yaw is in degrees.
glm::mat4 Place(const glm::vec3& at, float yawRadians, const glm::vec3& scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    m = glm::rotate(m, yawRadians, glm::vec3(0, 1, 0));
    return glm::scale(m, scale);
}

int AddPropColliders(Engine& engine, SceneObject& parent, const std::vector<Prop>& props,
                     const std::vector<PropKind>& kinds, const PathProximity& path, float near) {
    SceneObject& root = engine.createObject("Colliders", &parent.transform());
    int made = 0;
    for (const Prop& prop : props) {
        if (prop.kind < 0 || prop.kind >= static_cast<int>(kinds.size()))
            continue;
        const PropKind& kind = kinds[prop.kind];
        // Only the x size decides whether a kind has a collider. The distance is measured from the
        // prop's position, not from the edge of its box.
        if (kind.colliderSize.x <= 0.0f || path.Distance(prop.position.x, prop.position.z) > near)
            continue;
        SceneObject& object = engine.createObject("Collider", &root.transform());
        // The prop's world position is used as a local one, so `parent` has to sit unturned at the
        // origin.
        object.transform().setLocalPosition(prop.position);
        object.transform().setLocalEulerAngles({0.0f, prop.yaw, 0.0f});
        // The object carries the scale, so the box keeps its size at scale 1: a 4 m box on a prop
        // of scale 1.5 becomes 6 m.
        object.transform().setLocalScale(glm::vec3(prop.scale));
        auto& box = object.addComponent<BoxCollider>();
        box.setCenter(kind.colliderCentre);
        box.setSize(kind.colliderSize);
        ++made;
    }
    return made;
}

void AppendAt(Mesh& mesh, const MeshPtr& part, const glm::vec3& at) {
    Meshes::append(mesh, *part, glm::translate(glm::mat4(1.0f), at));
}

// The path must be filled in first, as the tiles are measured against it.
Layout LayOut(const LevelContent& level, float tileSize, float margin) {
    Layout layout{PathProximity(level.path.points), {}};
    layout.tiles = TilesAlong(layout.path, level.path.points, tileSize, margin);
    return layout;
}

SceneObject& GroundWithColliders(Engine& engine, const Layout& layout, const std::vector<Prop>& props,
                                 const std::vector<PropKind>& kinds, float reach) {
    SceneObject& root = engine.createObject("Ground");
    AddPropColliders(engine, root, props, kinds, layout.path, reach);
    return root;
}

// Chooses the look and leaves the work to BuildGround. `root`, `level`, `tiles`, `props` and
// `kinds` are held by reference until the last step.
SceneBuild DrawGround(Engine& engine, SceneObject& root, const LevelContent& level, const Tiles& tiles,
                      int cells, Meshes::ColorFunction color, const std::vector<Prop>& props,
                      const std::vector<PropKind>& kinds, Shading shading) {
    GroundLook ground;
    ground.tileCells = cells;
    ground.color = std::move(color);
    ground.material = shading == Shading::Flat ? FlatLit() : SmoothLit();
    ground.propMaterial = shading == Shading::Flat ? FlatLit() : SmoothLit();
    ground.hideDistance = level.look.fogEnd;
    co_await BuildGround(engine, root, level.ground, tiles, std::move(ground), props, kinds);
}

SceneObject& Sheet(Engine& engine, SceneObject& parent, const std::string& name, const Area& area, float y,
                   const glm::vec4& color, const std::optional<glm::vec4>& emission) {
    SceneObject& sheet = engine.createObject(name, &parent.transform());
    sheet.transform().setLocalPosition({area.centre.x, y, area.centre.y});
    auto material = SmoothLit();
    if (emission)
        material->setColor("_EmissionColor", *emission);
    sheet.addComponent<MeshRenderer>(Meshes::plane(area.size.x, area.size.y, 1, 1, color), material);
    return sheet;
}

// `direction` must have length 1, for both the distance and the angle taken from its y. The
// position is local to `sky`, so the body moves along with the anchor.
SceneObject& AddSkyDisc(Engine& engine, SceneObject& sky, const glm::vec3& direction, float distance,
                        const SkyDisc& disc) {
    SceneObject& body = engine.createObject(disc.name, &sky.transform());
    body.transform().setLocalPosition(direction * distance);
    // Facing the camera, so the glow behind the disc is seen face on.
    body.transform().setLocalEulerAngles(
        {-glm::degrees(std::asin(direction.y)), glm::degrees(std::atan2(direction.x, direction.z)), 0.0f});
    body.addComponent<MeshRenderer>(Meshes::sphere(disc.radius, disc.segments, disc.rings),
                                    Unlit(disc.color));
    SceneObject& glow = engine.createObject(disc.glowName, &body.transform());
    // The body's own z points away from the camera, so a positive offset puts the glow behind the
    // disc.
    glow.transform().setLocalPosition({0.0f, 0.0f, disc.glowBehind});
    auto glowMaterial = Material::create("Velomir/Additive");
    glowMaterial->setMainTexture(SoftDot());
    glowMaterial->setColor(disc.glowColor);
    glow.addComponent<MeshRenderer>(Meshes::quad(disc.glowSize, disc.glowSize), glowMaterial);
    return body;
}

// Only the route's height at its nearest point counts. With a base at 10, the route at 40 and a
// clearance of 15, a prop 8 high passes (18 < 25) and one 20 high does not.
bool ClearOfRoute(const PathProximity& path, const glm::vec3& base, float top, float radius,
                  float clearance) {
    float pathY = 0.0f;
    float distance = path.Distance(base.x, base.z, &pathY);
    return distance > radius || base.y + top < pathY - clearance;
}

SceneObject& SkyAnchor(Engine& engine, const std::string& name) {
    SceneObject& anchor = engine.createObject(name);
    anchor.addComponent<CameraFollower>();
    return anchor;
}

const std::shared_ptr<Texture>& SoftDot() {
    static const std::shared_ptr<Texture> texture = [] {
        constexpr int kSize = 32;
        auto t = std::make_shared<Texture>(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Samples the middle of each pixel, which keeps the dot symmetric.
                glm::vec2 d((x + 0.5f) / kSize - 0.5f, (y + 0.5f) / kSize - 0.5f);
                float r = glm::length(d) * 2.0f;
                // `r` is about 1.37 in the corners, and a negative base under this power has no
                // real result, so it is cut to 0 first. Halfway out the alpha is about 0.22.
                float a = std::pow(std::max(0.0f, 1.0f - r), 2.2f);
                t->setPixel(x, y, glm::vec4(1.0f, 1.0f, 1.0f, a));
            }
        t->name = "SoftDot";
        t->filter = TextureFilter::Linear;
        // Keeps filtering at the border from mixing in pixels of the opposite side.
        t->wrap = TextureWrap::Clamp;
        return t;
    }();
    return texture;
}

std::shared_ptr<Material> FlatLit() {
    auto material = Material::create("Velomir/Lit");
    material->setFloat("_Flat", 1.0f);
    return material;
}

std::shared_ptr<Material> SmoothLit() {
    return Material::create("Velomir/Lit");
}

std::shared_ptr<Material> Glow() {
    return Material::create("Velomir/Unlit");
}

// Only the flag chooses the transparent shader; an alpha below 1 in `color` does not switch to it.
std::shared_ptr<Material> Unlit(const glm::vec4& color, bool transparent) {
    auto material = Material::create(transparent ? "Velomir/Unlit/Transparent" : "Velomir/Unlit");
    material->setColor(color);
    return material;
}

} // namespace Corvane::Velomir::Content::Kit
