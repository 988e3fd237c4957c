#pragma once
// The ground of a level: a height function per theme, shared by the terrain mesh, the props and the
// flight path (which keeps its clearance above it).
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include <limits>
#include <vector>

#include "platform/core/SceneBuild.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace Corvane::Velomir::Platform {
class Engine;
class SceneObject;
class Transform;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Content {

struct TerrainShape {
    // Ground height at (x, z), metres.
    std::function<float(float x, float z)> height;
    // Water level; the ground below it reads as river or lake.
    float waterLevel = -1e9f;
};

// Rolling meadow hills with a winding river valley.
TerrainShape MeadowHills(unsigned seed);

// How a level's ground is laid out and drawn. The area is cut into square tiles (the unit that props
// are scattered over); each tile's ground is drawn as chunks that the camera culls one by one and
// draws coarser with distance, so a level pays for the ground it shows, at the detail it shows.
struct TerrainLayout {
    // The area covered, world x and z; tiles start at `min` and cover up to `max`.
    glm::vec2 min{0.0f}, max{0.0f};
    float tileSize = 1600.0f;
    // Grid cells along a tile's side at the finest detail (a power of two times `chunksPerSide`
    // keeps the coarser levels on the same grid points).
    int tileCells = 48;
    // Chunks along a tile's side: the culling and level-of-detail unit.
    int chunksPerSide = 2;
    // Up to this distance from the camera a chunk is drawn at full detail; each further level
    // halves the cells and doubles the distance.
    float detailDistance = 900.0f;
    int detailLevels = 3;
    // Tiles whose centre fails this are left out (empty: all).
    std::function<bool(glm::vec2 centre)> includeTile;
    // Vertex colour from world position and normal (empty: white).
    std::function<glm::vec4(const glm::vec3& position, const glm::vec3& normal)> color;
    Platform::MaterialPtr material;
};

// Builds the ground under `parent`: one "Terrain" object per tile, at the tile's centre (height 0),
// in rows of increasing z then x, a tile a step. `onTile` is called for each tile as it is made, to
// add its props in the tile's own coordinates. The meshes are built on several threads at once: the
// shape's height and the layout's colour must be plain functions of their arguments (no shared
// state written).
using TileCallback = std::function<void(Platform::SceneObject& tile, glm::vec2 centre)>;
Platform::SceneBuild BuildTerrain(Platform::Engine& engine, Platform::Transform& parent, TerrainShape shape,
                                  TerrainLayout layout, TileCallback onTile = {});

// Props of one kind scattered over a tile (trees, rocks): each placement puts a copy of `detailed`
// there, in the tile's coordinates. They are gathered into one mesh per terrain chunk, drawn with
// `simple` (when given) beyond `simpleDistance`, and not at all beyond `hideDistance` (set it to the
// fog's end, where a prop turns into the fog colour anyway).
struct PropSet {
    std::string name = "Props";
    const Platform::Mesh* detailed = nullptr;
    const Platform::Mesh* simple = nullptr;
    float simpleDistance = 1200.0f;
    float hideDistance = std::numeric_limits<float>::max();
    Platform::MaterialPtr material;
};
void AddTileProps(Platform::Engine& engine, Platform::SceneObject& tile, const TerrainLayout& layout,
                  const PropSet& props, const std::vector<glm::mat4>& placements);

} // namespace Corvane::Velomir::Content
