#pragma once
// One builder per level, each in its own file (Level<N><Scene>.cpp). A level is added by writing its file
// and naming its function in the table of LevelBuilders.cpp; levels without one fly level 0's
// meadow on a route of their own.
#include "content/LevelContent.h"
#include "platform/core/SceneBuild.h"

namespace Corvane::Velomir::Platform {
class Engine;
}

namespace Corvane::Velomir::Content {

struct LevelBuilder {
    // The ground, route and look: plain data, made once per run (the flight rig and the note
    // manager take the route's clip when they are built).
    LevelContent (*make)(int sceneIndex) = nullptr;
    // The scenery of the loaded scene, built in steps (see SceneBuild: a step of a few
    // milliseconds at most). Colliders are built in every run, since the note scheduler keeps rings
    // clear of them; meshes, particles and sky dressing only when `drawn`.
    Platform::SceneBuild (*build)(Platform::Engine& engine, const LevelContent& level, bool drawn) = nullptr;
};

// The builder of scene index 0..9.
const LevelBuilder& LevelBuilderFor(int sceneIndex);

// Shared by the level files: the content every level starts from (index, names from the scene
// table).
LevelContent NewLevelContent(int sceneIndex);

LevelBuilder Level0HTest4();
LevelBuilder Level1SenLinNight();
LevelBuilder Level2HTest();
LevelBuilder Level3SenLin();
LevelBuilder Level4HTest2();
LevelBuilder Level5HTest3();
LevelBuilder Level6HTest5();
LevelBuilder Level7HTest6();
LevelBuilder Level8Shengdang();
LevelBuilder Level9ShaMo();

} // namespace Corvane::Velomir::Content
