#pragma once
// The levels built in their own files: each makes its content (ground, route, look) and builds its
// scene's scenery. Colliders are built in every run, since they decide where rings may hang; meshes,
// particles and lights only where something is drawn.
#include "content/LevelContent.h"

namespace Corvane::Velomir::Platform {
class Engine;
}

namespace Corvane::Velomir::Content {

struct LevelBuilder {
    LevelContent (*make)(int sceneIndex);
    void (*build)(Platform::Engine& engine, const LevelContent& level, bool drawn);
};

// The builder of a scene index, or nullptr where the generic hills serve.
const LevelBuilder* LevelBuilderFor(int sceneIndex);

// Shared start of every level's content: names from the scene table, the route over `routeGround`.
LevelContent MakeLevelBase(int sceneIndex, const TerrainShape& routeGround, FlightPathSpec spec);

LevelContent MakeGlacier(int sceneIndex);
void BuildGlacier(Platform::Engine& engine, const LevelContent& level, bool drawn);
LevelContent MakeFloatingIslands(int sceneIndex);
void BuildFloatingIslands(Platform::Engine& engine, const LevelContent& level, bool drawn);
LevelContent MakeArchipelago(int sceneIndex);
void BuildArchipelago(Platform::Engine& engine, const LevelContent& level, bool drawn);
LevelContent MakeChristmasVillage(int sceneIndex);
void BuildChristmasVillage(Platform::Engine& engine, const LevelContent& level, bool drawn);
LevelContent MakeDesert(int sceneIndex);
void BuildDesert(Platform::Engine& engine, const LevelContent& level, bool drawn);

} // namespace Corvane::Velomir::Content
