#pragma once
// The tools every level's scenery is made with: noise for grounds, the distance to the route, the
// route's own frame, the ground in chunks along it (shaded with distance, or plain), props scattered
// per chunk and merged into one mesh per chunk, the colliders the note scheduler keeps rings clear
// of, flat materials, and the sky dressing that travels with the camera.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/LevelContent.h"
#include "platform/core/Random.h"
#include "platform/core/SceneBuild.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilders.h"

namespace Corvane::Velomir::Platform {
class Engine;
class Material;
class SceneObject;
class Texture;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content::Kit {

// Smooth value noise in 0..1.
float ValueNoise(float x, float z, unsigned seed);
// Its sum over octaves, two flavours the grounds were shaped with: `Fbm` centred on 0 (about
// -0.5..0.5 for gain 0.45; octaves 2.1 times finer, seeds one apart), `UnitFbm` in 0..1 (the octaves
// weighed to 1, 2.03 times finer, halving, seeds 31 apart).
float Fbm(float x, float z, unsigned seed, int octaves, float frequency, float gain = 0.45f);
float UnitFbm(float x, float z, unsigned seed, int octaves);
float Smoothstep(float edge0, float edge1, float x);
float Lerp(float a, float b, float t);
glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float t);

// The colours of a level's ground and props (its sky, light and fog are its LevelLook).
struct Palette {
    glm::vec4 grassLow, grassHigh, rock, water, foliage, trunk;
};

// A level's content with its route laid over `routeGround` (`FlightPathSpec` carries the level's clip name);
// a level may then cut its real ground to fit the route.
LevelContent RouteOver(int sceneIndex, const TerrainShape& routeGround, FlightPathSpec spec);

// The corners of the route's extent seen from above (x, z).
struct Extent {
    glm::vec2 min{1e30f}, max{-1e30f};
};
Extent RouteExtent(const std::vector<glm::vec3>& points);

// A point of the route with its horizontal right-hand direction.
struct RouteFrame {
    glm::vec3 position;
    glm::vec3 forward;
    glm::vec3 right;
};
RouteFrame FrameAt(const FlightPath& path, std::size_t index);
// The route's heading in radians (atan2 of x over z) from sample `from` to sample `to` (kept inside
// the route), for skies set against the way the route flies.
float HeadingBetween(const std::vector<glm::vec3>& points, std::size_t from, std::size_t to);

// Distances to a route, horizontal (the ground under it) and the route's height there.
class PathProximity {
public:
    explicit PathProximity(const std::vector<glm::vec3>& points, std::size_t stride = 4);
    // Horizontal distance from (x, z) to the nearest sampled route point; its height in `pathY`.
    float Distance(float x, float z, float* pathY = nullptr) const;

private:
    std::vector<glm::vec3> m_points;
};
// The coarser measure: horizontal metres to the nearest of every fourth route sample, not between
// them (where an island or a lamp may stand is decided with it).
float DistanceToSamples(const FlightPath& path, float x, float z);

// The square tiles of side `size` whose centres lie within `margin` of the route, on a grid that
// starts at `min`.
struct Tiles {
    glm::vec2 min{0.0f}, max{0.0f};
    float size = 1600.0f;
    std::vector<glm::vec2> centres;
};
Tiles TilesAlong(const PathProximity& path, const std::vector<glm::vec3>& points, float size, float margin);
// The centres of those tiles in turn, the distance to the route measured by `distance`, without
// keeping them.
template <class Distance, class Visit>
void VisitTilesAlong(const std::vector<glm::vec3>& points, float size, float margin, const Distance& distance,
                     Visit&& visit) {
    const Extent extent = RouteExtent(points);
    const glm::vec2 min = extent.min - glm::vec2(margin), max = extent.max + glm::vec2(margin);
    for (float tz = min.y; tz < max.y; tz += size)
        for (float tx = min.x; tx < max.x; tx += size) {
            glm::vec2 centre(tx + size * 0.5f, tz + size * 0.5f);
            // Only the ground that can be seen from the route.
            if (distance(centre.x, centre.y) <= margin + size * 0.7f)
                visit(centre);
        }
}
// The ground the tiles cover, edge to edge: its middle and its size (for a sheet of water under it).
struct Area {
    glm::vec2 centre{0.0f}, size{0.0f};
};
Area Covered(const Tiles& tiles);

// A kind of prop: its mesh at scale 1 (base at the origin), a plainer one for far away (optional)
// and, for props near the route, a box collider (centre and full size at scale 1).
struct PropKind {
    Platform::MeshPtr mesh;
    Platform::MeshPtr simple;
    glm::vec3 colliderCentre{0.0f};
    glm::vec3 colliderSize{0.0f}; // zero: no collider
};

struct Prop {
    glm::vec3 position;
    float scale = 1.0f;
    float yaw = 0.0f; // degrees
    int kind = 0;
};

// How the ground of the tiles is drawn (the shared terrain builder: culled chunks, coarser with
// distance) and its props gathered per chunk, hidden beyond `hideDistance`.
struct GroundLook {
    int tileCells = 48;
    float detailDistance = 900.0f;
    Platform::Meshes::ColorFunction color;
    std::shared_ptr<Platform::Material> material;
    std::shared_ptr<Platform::Material> propMaterial;
    float hideDistance = 1e30f;
};
// Built in steps, a tile a step.
Platform::SceneBuild BuildGround(Platform::Engine& engine, Platform::SceneObject& parent,
                                 const TerrainShape& ground, const Tiles& tiles, GroundLook look,
                                 const std::vector<Prop>& props, const std::vector<PropKind>& kinds);

// The plain ground: one mesh a tile, the same at every distance, coloured per vertex, under one
// "Ground" object (the tiles within `margin` of every fourth route sample), built in steps of a few
// tiles; the tiles made are added to `made` when given.
struct GroundChunk {
    glm::vec2 centre;
    float size;
    Platform::SceneObject* object;
};
Platform::SceneBuild BuildPlainGround(Platform::Engine& engine, const LevelContent& level,
                                      Platform::Meshes::ColorFunction color, float chunk = 1600.0f,
                                      int cells = 48, float margin = 2400.0f,
                                      std::vector<GroundChunk>* made = nullptr);

// Props merged per square chunk of the world (x, z) instead of into one mesh: each chunk is one draw
// that the camera culls, left out beyond `hideDistance` (set it to the fog's end, where a prop is
// the fog's colour anyway), so a village strung along the whole route costs what the view holds.
class ChunkedProps {
public:
    explicit ChunkedProps(float chunkSize = 500.0f) : m_size(chunkSize) {}
    // The mesh of the chunk that holds `position`, to append a prop standing there (in world
    // coordinates).
    Platform::Mesh& at(const glm::vec3& position);
    // An object `name` under `parent` (a root when null) with one child per chunk.
    Platform::SceneObject& build(Platform::Engine& engine, Platform::SceneObject* parent, const char* name,
                                 std::shared_ptr<Platform::Material> material, float hideDistance) const;

private:
    float m_size;
    std::map<std::pair<int, int>, Platform::MeshPtr> m_chunks;
};

// One object holding a merged mesh of props (a forest, a street of houses).
Platform::SceneObject& MergedProps(Platform::Engine& engine, Platform::SceneObject* parent, const char* name,
                                   const Platform::MeshPtr& mesh,
                                   std::shared_ptr<Platform::Material> material);

// Scenery the rings must keep clear of: an invisible sphere at a world position.
void SceneryCollider(Platform::Engine& engine, Platform::SceneObject& parent, const glm::vec3& centre,
                     float radius);

// A placement: at a point, turned about the vertical, scaled.
glm::mat4 Place(const glm::vec3& at, float yawRadians = 0.0f, const glm::vec3& scale = glm::vec3(1.0f));

// A part added to a prop's mesh, moved by `at`.
void AppendAt(Platform::Mesh& mesh, const Platform::MeshPtr& part, const glm::vec3& at);

// What the scattered levels lay their scenery on: the route (measured between its samples) and the
// tiles of ground seen from it.
struct Layout {
    PathProximity path;
    Tiles tiles;
};
Layout LayOut(const LevelContent& level, float tileSize, float margin);

// A spot drawn for a prop in a tile: where, its scale, its yaw (degrees) and a number in 0..1 that
// picks its kind, drawn in that order from the level's numbers.
struct Candidate {
    float x, z, scale, yaw, pick;
};
// For every tile, `count(the tile centre's distance to the route)` spots, each kept as the prop
// `place` makes of it (a std::optional<Prop>), or left empty. `place` may draw further numbers from
// `random`: they follow the spot's own.
template <class Count, class Place>
std::vector<Prop> ScatterOverTiles(const Layout& layout, Platform::Random& random, const Count& count,
                                   float minScale, float maxScale, const Place& place) {
    const float half = layout.tiles.size * 0.5f;
    std::vector<Prop> props;
    for (const glm::vec2& centre : layout.tiles.centres) {
        const int spots = count(layout.path.Distance(centre.x, centre.y));
        for (int i = 0; i < spots; ++i) {
            Candidate spot{};
            spot.x = centre.x + random.range(-half, half);
            spot.z = centre.y + random.range(-half, half);
            spot.scale = random.range(minScale, maxScale);
            spot.yaw = random.range(0.0f, 360.0f);
            spot.pick = random.value();
            if (std::optional<Prop> prop = place(spot))
                props.push_back(*prop);
        }
    }
    return props;
}

// The level's "Ground" object with the box colliders of its props within `reach` of the route,
// made in every run (see AddPropColliders). The rings' circle reaches about 30 m out; 90 m leaves
// the scheduler room to step around a prop.
Platform::SceneObject& GroundWithColliders(Platform::Engine& engine, const Layout& layout,
                                           const std::vector<Prop>& props, const std::vector<PropKind>& kinds,
                                           float reach = 90.0f);

// The drawn ground under `root`: the tiles coloured by `color`, `cells` a side, with the props merged
// per tile and hidden past the fog's end (fog-coloured anyway), faceted or smooth.
enum class Shading { Flat, Smooth };
Platform::SceneBuild DrawGround(Platform::Engine& engine, Platform::SceneObject& root,
                                const LevelContent& level, const Tiles& tiles, int cells,
                                Platform::Meshes::ColorFunction color, const std::vector<Prop>& props,
                                const std::vector<PropKind>& kinds, Shading shading = Shading::Flat);

// A level sheet of one colour over `area` at height `y` (the water of a level), lit smooth, glowing
// faintly with `emission` where given (still water at night or in the morning haze).
Platform::SceneObject& Sheet(Platform::Engine& engine, Platform::SceneObject& parent, const std::string& name,
                             const Area& area, float y, const glm::vec4& color,
                             const std::optional<glm::vec4>& emission = std::nullopt);

// A sun or a moon on the sky anchor: an unlit sphere `distance` metres along `direction`, turned to
// face the camera, with a soft additive glow `glowBehind` metres behind it.
struct SkyDisc {
    const char* name;
    float radius;
    int segments, rings;
    glm::vec4 color;
    const char* glowName;
    float glowBehind, glowSize;
    glm::vec4 glowColor;
};
Platform::SceneObject& AddSkyDisc(Platform::Engine& engine, Platform::SceneObject& sky,
                                  const glm::vec3& direction, float distance, const SkyDisc& disc);

// Box colliders for the props within `near` metres (horizontally) of the route, under one
// "Colliders" object. Built in every run, drawn or not: rings placed by the scheduler avoid them.
// Returns the number made.
int AddPropColliders(Platform::Engine& engine, Platform::SceneObject& parent, const std::vector<Prop>& props,
                     const std::vector<PropKind>& kinds, const PathProximity& path, float near);

// Keeps a prop out of the tube the rings and the aeroplane fly in: true when its top (at `top`
// metres above its base) stays `clearance` metres below the route wherever it is within `radius`
// of it horizontally.
bool ClearOfRoute(const PathProximity& path, const glm::vec3& base, float top, float radius, float clearance);

// A root object that follows the main camera's position each frame (after the camera has moved),
// for sky dressing that must stay on the horizon: a moon, a sun disc, fireflies around the player.
Platform::SceneObject& SkyAnchor(Platform::Engine& engine, const std::string& name);

// A round glow fading to its edge (fireflies, snow, sparkles), made once.
const std::shared_ptr<Platform::Texture>& SoftDot();

// Materials for the low-poly look: lit and faceted, lit and smooth (clouds, ice, water), unlit in a
// colour, and unlit in the mesh's own colours (lamps, windows).
std::shared_ptr<Platform::Material> FlatLit();
std::shared_ptr<Platform::Material> SmoothLit();
std::shared_ptr<Platform::Material> Unlit(const glm::vec4& color, bool transparent = false);
std::shared_ptr<Platform::Material> Glow();

} // namespace Corvane::Velomir::Content::Kit
