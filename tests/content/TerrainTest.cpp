/*
 * Builds small terrains, chunks and prop groups in a test engine and checks the meshes and level
 * choices that come out. The terrain tests pass one shared layout to BuildTerrain, call finish()
 * on the result and then collect the LodMeshRenderer components under the root, whose levels hold
 * the meshes to measure. The other two tests set switch distances by hand and ask levelFor what a
 * camera position gets; one also runs a renderer through a RenderContext. Expected counts and
 * distances follow from the layout's numbers, so changing those means reworking the checks.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "content/Terrain.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/LodMeshRenderer.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/RenderContext.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;
using namespace Content;

namespace {
// Two tiles along x and one along z, since 3200 / 1600 = 2 and 1600 / 1600 = 1. Two chunks per
// side make 4 chunks a tile, each 800 wide and 48 / 2 = 24 cells across. The counts in the tests
// rest on these figures.
TerrainLayout SmallLayout() {
    TerrainLayout layout;
    // Far from the origin, where float rounding differs from one chunk to the next.
    layout.min = {12345.6f, -7654.3f};
    layout.max = layout.min + glm::vec2(3200.0f, 1600.0f);
    layout.tileSize = 1600.0f;
    layout.tileCells = 48;
    layout.chunksPerSide = 2;
    layout.detailLevels = 3;
    layout.material = Material::create("Velomir/Lit");
    return layout;
}

std::vector<LodMeshRenderer*> lodsUnder(const SceneObject& root) {
    std::vector<LodMeshRenderer*> out;
    root.getComponentsInChildren(out);
    return out;
}

// The fourth component is 1 so that the object's translation applies too.
glm::vec3 worldPoint(const SceneObject& object, const glm::vec3& local) {
    return glm::vec3(object.transform().localToWorldMatrix() * glm::vec4(local, 1.0f));
}
} // namespace

class TerrainTest : public EngineTest {};

// Each level of each chunk covers its square exactly once, facing up; coarser levels cost fewer
// triangles; and every level keeps the same border points as the finest, so neighbours drawn at any
// mix of levels meet without a crack.
TEST_F(TerrainTest, ChunkLevelsCoverTheirSquareAndShareTheirBorders) {
    SceneObject& root = engine.createObject("Ground");
    TerrainShape hills = MeadowHills(5u);
    TerrainLayout layout = SmallLayout();
    std::vector<glm::vec2> tiles;
    // Tile centres sit half a tile in from the edge, at 800 and 800 + 1600 = 2400 from the minimum
    // x, and are expected in that order.
    BuildTerrain(engine, root.transform(), hills, layout, [&](SceneObject&, glm::vec2 centre) {
        tiles.push_back(centre);
    }).finish();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_FLOAT_EQ(tiles[0].x, layout.min.x + 800.0f);
    EXPECT_FLOAT_EQ(tiles[1].x, layout.min.x + 2400.0f);

    // World border points of each chunk's finest level, keyed by rounded position.
    auto key = [](const glm::vec3& p) {
        // Rounds to a tenth of a unit, so a border point that two chunks compute with slightly
        // different float rounding gets one key. Neighbouring points are 800 / 24, about 33 units,
        // apart and cannot merge.
        return std::pair<long, long>(std::lround(p.x * 10), std::lround(p.z * 10));
    };
    std::map<std::pair<long, long>, float> borderHeights;
    int chunks = 0;
    for (LodMeshRenderer* lod : lodsUnder(root)) {
        ++chunks;
        const auto& levels = lod->levels();
        ASSERT_EQ(levels.size(), 3u);
        std::set<std::pair<long, long>> finestBorder;
        // Starts at the largest value so that the finest level passes the comparison below.
        std::size_t previousTriangles = SIZE_MAX;
        for (std::size_t level = 0; level < levels.size(); ++level) {
            const Mesh& mesh = *levels[level].mesh;
            ASSERT_EQ(mesh.colors.size(), mesh.positions.size());
            double area = 0.0;
            for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
                glm::vec3 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
                          c = mesh.positions[mesh.indices[i + 2]];
                // The y part of the cross product is twice the triangle's area seen from above,
                // positive when its winding faces up. Slopes therefore add nothing, and the halves
                // must sum to 800 x 800 = 640000.
                float up = glm::cross(b - a, c - a).y;
                ASSERT_GT(up, 0.0f) << "level " << level << " triangle " << i / 3 << " faces down";
                area += up * 0.5;
            }
            EXPECT_NEAR(area, 800.0 * 800.0, 1.0) << "level " << level << " leaves a hole or overlaps";
            std::size_t triangles = mesh.indices.size() / 3;
            EXPECT_LT(triangles, previousTriangles);
            previousTriangles = triangles;

            std::set<std::pair<long, long>> border;
            for (const glm::vec3& p : mesh.positions) {
                // Positions are relative to the chunk's centre, so its edges lie at plus or minus
                // 400; a point is skipped when neither x nor z is there.
                if (std::abs(std::abs(p.x) - 400.0f) > 0.01f && std::abs(std::abs(p.z) - 400.0f) > 0.01f)
                    continue;
                glm::vec3 w = worldPoint(lod->object(), p);
                border.insert(key(w));
                // emplace keeps the first height stored for a key, so later visits, from a coarser
                // level or a neighbouring chunk, are compared with it. The match must be exact, as
                // any difference would open a crack.
                auto [it, fresh] = borderHeights.emplace(key(w), w.y);
                if (!fresh) {
                    EXPECT_EQ(it->second, w.y) << "neighbours disagree on a border height";
                }
            }
            if (level == 0)
                finestBorder = border;
            else
                EXPECT_EQ(border, finestBorder) << "level " << level << " drops border points";
        }
        // Four edges of 25 points share their 4 corners: 4 x 25 - 4 = 96.
        EXPECT_EQ(finestBorder.size(), 4u * 24u);
    }
    EXPECT_EQ(chunks, 8);
}

TEST_F(TerrainTest, LeftOutTilesAreNotBuilt) {
    SceneObject& root = engine.createObject("Ground");
    TerrainLayout layout = SmallLayout();
    // The centres are 800 and 2400 from the minimum, so the limit of 1600 keeps the second tile
    // and its four chunks. The lambda refers to the local layout that also stores it, so this
    // variable must outlive the build.
    layout.includeTile = [&](glm::vec2 centre) { return centre.x > layout.min.x + 1600.0f; };
    int built = 0;
    BuildTerrain(engine, root.transform(), MeadowHills(5u), layout, [&](SceneObject&, glm::vec2) {
        ++built;
    }).finish();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(lodsUnder(root).size(), 4u);
}

// The level drawn follows the distance to the nearest point of the bounds; a renderer outside the
// view submits nothing.
TEST_F(TerrainTest, LevelFollowsDistanceAndCullingComesFirst) {
    SceneObject& object = engine.createObject("Chunk");
    auto& lod = object.addComponent<LodMeshRenderer>(Material::create("Velomir/Lit"));
    MeshPtr fine = Meshes::plane(100.0f, 100.0f, 8, 8), coarse = Meshes::plane(100.0f, 100.0f, 2, 2);
    // A level's distance is where it gives way to the next; the empty mesh added last takes over
    // from 2000.
    lod.addLevel(fine, 500.0f);
    lod.addLevel(coarse, 2000.0f);
    lod.addLevel(std::make_shared<Mesh>());
    struct Case {
        glm::vec3 camera;
        int level;
    };
    // The plane reaches 50 from its centre, so z = -549 is 499 away and still fine, while -551 is
    // 501 away. At height 300 and z = -2000 the distance is the root of 300² + 1950², about 1973,
    // still under 2000; z = -2100 gives 2050.
    for (const Case& c : {Case{{0, 10, 0}, 0}, Case{{0, 0, -549}, 0}, Case{{0, 0, -551}, 1},
                          Case{{0, 300, -2000}, 1}, Case{{0, 0, -2100}, 2}})
        EXPECT_EQ(lod.levelFor(c.camera), c.level) << c.camera.z;

    SceneObject& eye = engine.createObject("Camera");
    auto& camera = eye.addComponent<Camera>();
    camera.farClip = 5000.0f;
    RenderContext context;
    // The nearest edge is about 950 away, between 500 and 2000, so the coarse mesh is due.
    eye.transform().setPosition({0, 20, -1000});
    context.begin(camera);
    lod.collect(context);
    ASSERT_EQ(context.items.size(), 1u);
    EXPECT_EQ(context.items[0].mesh, coarse.get());
    // Turned away: culled, whatever the level.
    eye.transform().setEulerAngles({0, 180, 0});
    // Beginning again has to drop the item from the first pass, or the empty check would fail.
    context.begin(camera);
    lod.collect(context);
    EXPECT_TRUE(context.items.empty());
    EXPECT_EQ(context.culled, 1u);
}

// Props are gathered per chunk, swap to their simple form further away and vanish past the fog.
TEST_F(TerrainTest, PropsGoSimpleThenVanishWithDistance) {
    SceneObject& tile = engine.createObject("Terrain");
    TerrainLayout layout = SmallLayout();
    MeshPtr detailed = Meshes::cone(7.0f, 18.0f, 7), simple = Meshes::cone(7.0f, 18.0f, 4);
    PropSet props;
    props.name = "Trees";
    // The set takes bare pointers, so the local MeshPtr variables must keep both meshes alive.
    props.detailed = detailed.get();
    props.simple = simple.get();
    props.simpleDistance = 1000.0f;
    props.hideDistance = 3000.0f;
    props.material = Material::create("Velomir/Lit");
    std::vector<glm::mat4> placements;
    // The four chunks meet at the tile's centre, so the first two trees share a chunk and the
    // third lands in the opposite one.
    for (glm::vec3 at : {glm::vec3(-500, 0, -500), glm::vec3(-300, 0, -450), glm::vec3(500, 0, 500)})
        placements.push_back(glm::translate(glm::mat4(1.0f), at));
    AddTileProps(engine, tile, layout, props, placements);
    auto renderers = lodsUnder(tile);
    ASSERT_EQ(renderers.size(), 2u); // two of the four chunks have trees
    const LodMeshRenderer& nearCorner = *renderers[0];
    // Two trees merged into one mesh give twice the indices of a single tree.
    EXPECT_EQ(nearCorner.levels()[0].mesh->indices.size(), detailed->indices.size() * 2);
    EXPECT_EQ(nearCorner.levelFor({-400, 0, -400}), 0);
    // The trees' near side is at about z = -507, so this camera is some 1490 away, between 1000
    // and 3000; the next is about 3490 away and gets the empty mesh.
    EXPECT_EQ(nearCorner.levelFor({-400, 0, -2000}), 1);
    EXPECT_EQ(nearCorner.levelFor({-400, 0, -4000}), 2);
    EXPECT_TRUE(nearCorner.levels()[2].mesh->indices.empty());
}

} // namespace Corvane::Velomir::Testing
