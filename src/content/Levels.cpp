/*
 * Looks up the make and build functions for scenes 5 to 9, and starts a level's content from the
 * scene table and a route laid over its ground.
 */
#include "content/Levels.h"

#include "flow/GameManager.h"

namespace Corvane::Velomir::Content {

const LevelBuilder* LevelBuilderFor(int sceneIndex) {
    static const LevelBuilder builders[] = {
        {&MakeGlacier, &BuildGlacier},         {&MakeFloatingIslands, &BuildFloatingIslands},
        {&MakeArchipelago, &BuildArchipelago}, {&MakeChristmasVillage, &BuildChristmasVillage},
        {&MakeDesert, &BuildDesert},
    };
    // Scene 5 maps to entry 0 and scene 9 to entry 4, so these bounds must change together with
    // the table.
    if (sceneIndex < 5 || sceneIndex > 9)
        return nullptr;
    return &builders[sceneIndex - 5];
}

LevelContent MakeLevelBase(int sceneIndex, const TerrainShape& routeGround, FlightPathSpec spec) {
    LevelContent level;
    level.sceneIndex = sceneIndex;
    level.sceneName = GameManager::kSceneTable[sceneIndex].sceneName;
    level.animationName = GameManager::kSceneTable[sceneIndex].animationName;
    spec.name = level.animationName;
    level.ground = routeGround;
    level.path = BuildFlightPath(spec, routeGround);
    return level;
}

} // namespace Corvane::Velomir::Content
