/*
 * Links each scene index to the functions that make its level's content and scenery, and gives new
 * content its index and names.
 */
#include "content/LevelBuilders.h"

#include <algorithm>
#include <array>

#include "flow/GameManager.h"

namespace Corvane::Velomir::Content {

// The index is used as given, so it must already lie inside the scene table.
LevelContent NewLevelContent(int sceneIndex) {
    LevelContent level;
    level.sceneIndex = sceneIndex;
    level.sceneName = GameManager::kSceneTable[sceneIndex].sceneName;
    level.animationName = GameManager::kSceneTable[sceneIndex].animationName;
    return level;
}

const LevelBuilder& LevelBuilderFor(int sceneIndex) {
    static const std::array<LevelBuilder, 10> table = [] {
        std::array<LevelBuilder, 10> builders;
        // Every slot gets level 0's functions first, so none is ever left empty.
        builders.fill(Level0HTest4());
        builders[1] = Level1SenLinNight();
        builders[2] = Level2HTest();
        builders[3] = Level3SenLin();
        builders[4] = Level4HTest2();
        builders[5] = Level5HTest3();
        builders[6] = Level6HTest5();
        builders[7] = Level7HTest6();
        builders[8] = Level8Shengdang();
        builders[9] = Level9ShaMo();
        return builders;
    }();
    // Clamped: -1 gives level 0, 12 gives level 9.
    return table[static_cast<std::size_t>(std::clamp(sceneIndex, 0, 9))];
}

} // namespace Corvane::Velomir::Content
