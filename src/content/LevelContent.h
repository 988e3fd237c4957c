#pragma once
// What a level is made of, built once per run and shared by its scene, the flight rig (path clip)
// and the note manager (the pre-flight marker's copy of the path): the ground, the route and the
// look of its sky, light and fog.
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "content/FlightPaths.h"
#include "content/Terrain.h"

namespace Corvane::Velomir::Platform {
class Engine;
}

namespace Corvane::Velomir::Content {

// Sky, key light and fog; the fog takes the horizon's colour so the ground melts into the sky.
struct LevelLook {
    glm::vec4 skyTop, skyHorizon, skyBottom;
    glm::vec4 sunColor;
    glm::vec3 sunEuler; // degrees
    float sunIntensity;
    glm::vec4 ambient;
    float fogStart, fogEnd;
};

struct LevelContent {
    int sceneIndex = 0;
    std::string sceneName;
    std::string animationName;
    TerrainShape ground;
    FlightPath path;
    LevelLook look;
};

// The content of scene index 0..9 (built on first use, then kept).
const LevelContent& Level(int sceneIndex);

// Gives a scene the level's sky, key light and fog (the flight rig's camera takes the sky).
void ApplyLook(Platform::Engine& engine, const LevelLook& look);

// Registers the ten level scenes by name; each is built by its level's own builder
// (LevelBuilders.h, one file per level: Level1SenLinNight.cpp, ...).
void RegisterLevelScenes(Platform::Engine& engine);

} // namespace Corvane::Velomir::Content
