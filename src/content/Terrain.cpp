#include "content/Terrain.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "content/LevelKit.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/LodMeshRenderer.h"
#include "platform/render/MeshBuilders.h"

namespace Corvane::Velomir::Content {

namespace {
// Threads a terrain's meshes are built on: every core, or this thread alone in a build without
// threads (the browser's), which then builds one tile's meshes a step.
const std::size_t kBuildThreads = VELOMIR_THREADS ? std::max(std::thread::hardware_concurrency(), 1u) : 1;
} // namespace

TerrainShape MeadowHills(unsigned seed) {
    TerrainShape shape;
    shape.waterLevel = -6.0f;
    shape.height = [seed](float x, float z) {
        float h = 0.0f;
        float amplitude = 70.0f, frequency = 1.0f / 900.0f;
        for (int octave = 0; octave < 4; ++octave) {
            h +=
                (Kit::ValueNoise(x * frequency, z * frequency, seed + static_cast<unsigned>(octave)) - 0.5f) *
                amplitude;
            amplitude *= 0.45f;
            frequency *= 2.1f;
        }
        // The river winds along z; its valley is carved out of the hills.
        float riverX = 260.0f * std::sin(z / 700.0f) + 120.0f * std::sin(z / 260.0f + 1.3f);
        float d = std::abs(x - riverX);
        float valley = std::exp(-(d * d) / (2.0f * 90.0f * 90.0f));
        return h * (1.0f - 0.8f * valley) + 18.0f - 30.0f * valley;
    };
    return shape;
}

namespace {
using Platform::Mesh;
using Platform::MeshPtr;

// One chunk's ground at one level of detail. Every level keeps the finest grid's points along the
// chunk's border (a strip of triangles joins them to the coarser inside), so neighbours drawn at
// different detail meet without cracks. Heights come from world coordinates computed the same way on
// both sides of a border, so shared border points are the same on both.
class ChunkMeshBuilder {
public:
    ChunkMeshBuilder(const TerrainShape& shape, const TerrainLayout& layout, glm::dvec2 origin, double size,
                     int fineCells)
        : m_shape(shape), m_layout(layout), m_origin(origin), m_size(size), m_fineCells(fineCells),
          m_eps(static_cast<float>(size / fineCells * 0.5)) {}

    MeshPtr build(int cells) {
        auto mesh = std::make_shared<Mesh>("Terrain");
        m_mesh = mesh.get();
        if (cells >= m_fineCells || cells < 2) {
            grid(m_fineCells, 0, m_fineCells);
        } else {
            // The coarse inside, then the border strip from its edge to the fine outline.
            std::uint32_t first = grid(cells, 1, cells - 1);
            int inner = cells - 2;
            std::vector<std::uint32_t> innerLoop;
            std::vector<double> innerT;
            if (inner == 0) {
                innerLoop.push_back(first);
                innerT.push_back(0.0);
            } else {
                auto at = [&](int ix, int iz) {
                    return first + static_cast<std::uint32_t>((iz - 1) * (inner + 1) + (ix - 1));
                };
                for (int side = 0; side < 4; ++side)
                    for (int k = 0; k < inner; ++k) {
                        glm::ivec2 c = loopPoint(side, 1 + k, cells, 1);
                        innerLoop.push_back(at(c.x, c.y));
                        innerT.push_back(side + (k == 0 ? 0.0 : static_cast<double>(1 + k) / cells));
                    }
            }
            std::vector<std::uint32_t> outerLoop;
            std::vector<double> outerT;
            for (int side = 0; side < 4; ++side)
                for (int k = 0; k < m_fineCells; ++k) {
                    glm::ivec2 c = loopPoint(side, k, m_fineCells, 0);
                    outerLoop.push_back(vertex(c.x, c.y, m_fineCells));
                    outerT.push_back(side + static_cast<double>(k) / m_fineCells);
                }
            zip(innerLoop, innerT, outerLoop, outerT);
        }
        mesh->markChanged();
        return mesh;
    }

private:
    // Point k along side `side` of the square ring `inset` cells in from the edge of a grid of
    // `cells`, walking round: +x along the near edge, +z along the right, -x, -z.
    static glm::ivec2 loopPoint(int side, int k, int cells, int inset) {
        int lo = inset, hi = cells - inset;
        switch (side) {
        case 0:
            return {lo + (k - inset), lo};
        case 1:
            return {hi, lo + (k - inset)};
        case 2:
            return {hi - (k - inset), hi};
        default:
            return {lo, hi - (k - inset)};
        }
    }

    // Grid point (ix, iz) of the finest grid, sampled once for all the levels that use it.
    std::uint32_t vertex(int ix, int iz, int cells) {
        (void)cells;
        const int row = m_fineCells + 1;
        if (m_samples.empty())
            m_samples.resize(static_cast<std::size_t>(row * row));
        Sample& s = m_samples[static_cast<std::size_t>(iz * row + ix)];
        if (!s.ready) {
            double fx = m_size * ix / m_fineCells, fz = m_size * iz / m_fineCells;
            auto wx = static_cast<float>(m_origin.x + fx), wz = static_cast<float>(m_origin.y + fz);
            float y = m_shape.height(wx, wz);
            float hx = (m_shape.height(wx + m_eps, wz) - m_shape.height(wx - m_eps, wz)) / (2.0f * m_eps);
            float hz = (m_shape.height(wx, wz + m_eps) - m_shape.height(wx, wz - m_eps)) / (2.0f * m_eps);
            s.normal = glm::normalize(glm::vec3(-hx, 1.0f, -hz));
            // Positions relative to the chunk's centre keep their precision far from the origin.
            auto half = static_cast<float>(m_size * 0.5);
            s.position = {static_cast<float>(fx) - half, y, static_cast<float>(fz) - half};
            s.uv = {static_cast<float>(fx / m_size), static_cast<float>(fz / m_size)};
            s.color = m_layout.color ? m_layout.color(glm::vec3(wx, y, wz), s.normal) : glm::vec4(1.0f);
            s.ready = true;
        }
        m_mesh->positions.push_back(s.position);
        m_mesh->normals.push_back(s.normal);
        m_mesh->uvs.push_back(s.uv);
        m_mesh->colors.push_back(s.color);
        return static_cast<std::uint32_t>(m_mesh->positions.size() - 1);
    }

    // The grid points from..to (inclusive, both axes) of a grid of `cells`, and its cells; returns
    // the first vertex.
    std::uint32_t grid(int cells, int from, int to) {
        auto first = static_cast<std::uint32_t>(m_mesh->positions.size());
        int scale = m_fineCells / cells;
        for (int iz = from; iz <= to; ++iz)
            for (int ix = from; ix <= to; ++ix)
                vertex(ix * scale, iz * scale, m_fineCells);
        int row = to - from + 1;
        auto at = [&](int ix, int iz) { return first + static_cast<std::uint32_t>(iz * row + ix); };
        for (int iz = 0; iz + 1 < row; ++iz)
            for (int ix = 0; ix + 1 < row; ++ix) {
                triangle(at(ix, iz), at(ix, iz + 1), at(ix + 1, iz + 1));
                triangle(at(ix, iz), at(ix + 1, iz + 1), at(ix + 1, iz));
            }
        return first;
    }

    // Joins two closed loops round the chunk (each starting at its first corner) with triangles,
    // always advancing the loop whose next point comes first along the way round.
    void zip(const std::vector<std::uint32_t>& inner, const std::vector<double>& innerT,
             const std::vector<std::uint32_t>& outer, const std::vector<double>& outerT) {
        std::size_t ni = inner.size(), no = outer.size(), i = 0, o = 0;
        auto tInner = [&](std::size_t k) { return k < ni ? innerT[k] : 4.0; };
        auto tOuter = [&](std::size_t k) { return k < no ? outerT[k] : 4.0; };
        while (o < no || (i < ni && ni > 1)) {
            bool outerNext = o < no && (ni == 1 || i >= ni || tOuter(o + 1) <= tInner(i + 1));
            if (outerNext) {
                triangle(inner[i % ni], outer[o], outer[(o + 1) % no]);
                ++o;
            } else {
                triangle(inner[i], outer[o % no], inner[(i + 1) % ni]);
                ++i;
            }
        }
    }

    // Ground faces up: wind each triangle so (clockwise seen from above).
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& p = m_mesh->positions;
        glm::vec3 u = p[b] - p[a], v = p[c] - p[a];
        float up = u.z * v.x - u.x * v.z;
        if (std::abs(up) < 1e-6f)
            return;
        if (up < 0.0f)
            std::swap(b, c);
        m_mesh->indices.insert(m_mesh->indices.end(), {a, b, c});
    }

    const TerrainShape& m_shape;
    const TerrainLayout& m_layout;
    glm::dvec2 m_origin;
    double m_size;
    int m_fineCells;
    float m_eps;
    Mesh* m_mesh = nullptr;
    struct Sample {
        glm::vec3 position, normal;
        glm::vec2 uv;
        glm::vec4 color;
        bool ready = false;
    };
    std::vector<Sample> m_samples;
};
} // namespace

Platform::SceneBuild BuildTerrain(Platform::Engine& engine, Platform::Transform& parent, TerrainShape shape,
                                  TerrainLayout layout, TileCallback onTile) {
    using namespace Platform;
    const float tile = std::max(layout.tileSize, 1.0f);
    const int perSide = std::max(layout.chunksPerSide, 1);
    const int levels = std::max(layout.detailLevels, 1);
    const double chunk = static_cast<double>(tile) / perSide;
    const int chunkCells = std::max(layout.tileCells / perSide, 1);
    const auto chunksPerTile = static_cast<std::size_t>(perSide * perSide);

    // First where every tile and chunk goes; then, a batch of tiles a step, their meshes spread
    // over the machine's cores (the height and colour functions are plain functions of position),
    // and their objects in order on this thread, a tile a step.
    struct Tile {
        glm::vec2 centre;
        std::size_t firstChunk;
    };
    struct Chunk {
        glm::dvec2 origin;
        std::vector<MeshPtr> levels;
    };
    std::vector<Tile> tiles;
    std::vector<Chunk> chunks;
    int tileIndexZ = 0;
    for (float tz = layout.min.y; tz < layout.max.y; tz += tile, ++tileIndexZ) {
        int tileIndexX = 0;
        for (float tx = layout.min.x; tx < layout.max.x; tx += tile, ++tileIndexX) {
            glm::vec2 centre{tx + tile * 0.5f, tz + tile * 0.5f};
            if (layout.includeTile && !layout.includeTile(centre))
                continue;
            tiles.push_back({centre, chunks.size()});
            for (int cz = 0; cz < perSide; ++cz)
                for (int cx = 0; cx < perSide; ++cx)
                    // Chunk corners from whole chunk counts, so that neighbours agree on their border.
                    chunks.push_back({{layout.min.x + chunk * (tileIndexX * perSide + cx),
                                       layout.min.y + chunk * (tileIndexZ * perSide + cz)},
                                      {}});
        }
    }
    auto buildMeshes = [&](std::size_t from, std::size_t to) {
        std::atomic<std::size_t> next{from};
        auto work = [&] {
            for (std::size_t i = next++; i < to; i = next++) {
                ChunkMeshBuilder builder(shape, layout, chunks[i].origin, chunk, chunkCells);
                int cells = chunkCells;
                for (int level = 0; level < levels; ++level) {
                    chunks[i].levels.push_back(builder.build(cells));
                    if (cells / 2 < 2)
                        break;
                    cells /= 2;
                }
            }
        };
        std::size_t helpers = std::min<std::size_t>(kBuildThreads - 1, (to - from) / 4);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < helpers; ++i)
            threads.emplace_back(work);
        work();
        for (auto& t : threads)
            t.join();
    };

    // VELOMIR_TERRAIN_FULL=1 draws every chunk at its finest level, seen or not: the view without
    // culling and levels of detail, to hold the usual one against.
    const char* full = std::getenv("VELOMIR_TERRAIN_FULL");
    const bool everything = full && *full && std::string_view(full) != "0";
    const std::size_t tilesPerBatch = std::max<std::size_t>(1, kBuildThreads * 2 / chunksPerTile);
    for (std::size_t batch = 0; batch < tiles.size(); batch += tilesPerBatch) {
        const std::size_t batchEnd = std::min(tiles.size(), batch + tilesPerBatch);
        buildMeshes(tiles[batch].firstChunk, tiles[batchEnd - 1].firstChunk + chunksPerTile);
        co_yield SceneStep{};
        for (std::size_t index = batch; index < batchEnd; ++index) {
            const Tile& t = tiles[index];
            SceneObject& tileObject = engine.createObject("Terrain", &parent);
            tileObject.transform().setLocalPosition({t.centre.x, 0.0f, t.centre.y});
            for (std::size_t c = 0; c < chunksPerTile; ++c) {
                Chunk& piece = chunks[t.firstChunk + c];
                glm::vec2 local{static_cast<float>(piece.origin.x + chunk * 0.5) - t.centre.x,
                                static_cast<float>(piece.origin.y + chunk * 0.5) - t.centre.y};
                SceneObject& ground = engine.createObject("Ground", &tileObject.transform());
                ground.transform().setLocalPosition({local.x, 0.0f, local.y});
                auto& renderer = ground.addComponent<LodMeshRenderer>(layout.material);
                if (everything) {
                    renderer.frustumCulling = false;
                    renderer.addLevel(std::move(piece.levels.front()));
                    continue;
                }
                float distance = layout.detailDistance;
                for (std::size_t level = 0; level < piece.levels.size(); ++level) {
                    bool last = level + 1 == piece.levels.size();
                    renderer.addLevel(std::move(piece.levels[level]),
                                      last ? std::numeric_limits<float>::max() : distance);
                    distance *= 2.0f;
                }
            }
            if (onTile)
                onTile(tileObject, t.centre);
            co_yield SceneStep{};
        }
    }
}

void AddTileProps(Platform::Engine& engine, Platform::SceneObject& tile, const TerrainLayout& layout,
                  const PropSet& props, const std::vector<glm::mat4>& placements) {
    using namespace Platform;
    if (!props.detailed || placements.empty())
        return;
    const float tileSize = std::max(layout.tileSize, 1.0f);
    const int perSide = std::max(layout.chunksPerSide, 1);
    const float chunk = tileSize / static_cast<float>(perSide);
    std::vector<MeshPtr> detailed(static_cast<std::size_t>(perSide * perSide));
    std::vector<MeshPtr> simple(detailed.size());
    for (const glm::mat4& placement : placements) {
        glm::vec3 at = glm::vec3(placement[3]);
        int cx = std::clamp(static_cast<int>(std::floor((at.x + tileSize * 0.5f) / chunk)), 0, perSide - 1);
        int cz = std::clamp(static_cast<int>(std::floor((at.z + tileSize * 0.5f) / chunk)), 0, perSide - 1);
        auto slot = static_cast<std::size_t>(cz * perSide + cx);
        if (!detailed[slot]) {
            detailed[slot] = std::make_shared<Mesh>(props.name);
            if (props.simple)
                simple[slot] = std::make_shared<Mesh>(props.name);
        }
        Meshes::append(*detailed[slot], *props.detailed, placement);
        if (props.simple)
            Meshes::append(*simple[slot], *props.simple, placement);
    }
    auto nothing = std::make_shared<Mesh>(props.name);
    for (std::size_t i = 0; i < detailed.size(); ++i) {
        if (!detailed[i])
            continue;
        SceneObject& object = engine.createObject(props.name, &tile.transform());
        auto& renderer = object.addComponent<LodMeshRenderer>(props.material);
        if (simple[i]) {
            renderer.addLevel(detailed[i], props.simpleDistance);
            renderer.addLevel(simple[i], props.hideDistance);
        } else {
            renderer.addLevel(detailed[i], props.hideDistance);
        }
        if (props.hideDistance < std::numeric_limits<float>::max())
            renderer.addLevel(nothing);
    }
}

} // namespace Corvane::Velomir::Content
