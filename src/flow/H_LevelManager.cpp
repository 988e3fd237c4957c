/*
 * Holds the level list for whichever instance claimed the static pointer first. At start the
 * built-in catalogue is copied in, the first level is opened, saved unlocks are laid over it, and
 * the selected level becomes current. StartLevel asks IsUnlocked first, then makes the level
 * current and hands its scene and song to the game manager. The grade lookup without an argument
 * reads that same current index.
 */
#include "flow/H_LevelManager.h"

#include <string>

#include "flow/GameManager.h"
#include "notes/H_NoteManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Corvane::Velomir {

using ScoreSystem::ScoreLevel;

H_LevelManager* H_LevelManager::instance = nullptr;
int H_LevelManager::currentLevelIndex = 0;
int H_LevelManager::needShowUnlockIndex = -1;

std::vector<Level> H_LevelManager::Catalogue() {
    return {
        Level(0, 0, 134, 0),    Level(1, 1, 167, 400),  Level(2, 2, 162, 600),  Level(3, 3, 178, 800),
        Level(4, 4, 128, 1000), Level(5, 5, 142, 1200), Level(6, 6, 190, 1500), Level(7, 7, 179, 2000),
        Level(8, 8, 105, 1000), Level(9, 9, 180, 1000),
    };
}

// A second instance removes its whole scene object, not just this component. When that duplicate
// goes, onDestroy leaves the pointer alone because it still names the survivor.
void H_LevelManager::awake() {
    if (!instance) {
        instance = this;
        return;
    }
    if (instance != this)
        engine().destroy(object());
}

void H_LevelManager::onDestroy() {
    if (instance == this)
        instance = nullptr;
}

void H_LevelManager::start() {
    for (const Level& level : Catalogue()) {
        levels.push_back(level);
        // The size is 1 only after the first push onto an empty list, so level 0 opens without any
        // saved unlock.
        if (levels.size() == 1)
            levels.front().isUnlocked = true;
    }
    // A run that goes straight into a level never sees the shop: it must know the saved unlocks
    // too, or a result would offer a next level that then refuses to start.
    if (GameManager::instance)
        RestoreUnlocks(GameManager::instance->Item);
    int selected = GameManager::instance ? GameManager::instance->GetSelectedLevel() : 0;
    // A damaged store could hold anything; never index past the catalogue.
    if (selected < 0 || selected >= static_cast<int>(levels.size())) {
        Platform::Log::warning("The saved level " + std::to_string(selected) +
                               " does not exist; starting from level 0");
        selected = 0;
    }
    currentLevelIndex = selected;
    currentLevel = levels[currentLevelIndex];
    if (noteManager)
        noteManager->SetSong(currentLevel.music);
    if (GameManager::instance) {
        GameManager::instance->m_noviceGuideSceneIndex = 3;
        GameManager::instance->m_noviceGuideMusicIndex = 3;
    }
}

void H_LevelManager::SetCustomLevel(const Level& level) {
    // Growing the list fills any gap with default levels, which are locked. Once the slot exists
    // it is overwritten, so a second imported song replaces the first.
    constexpr auto slot = static_cast<std::size_t>(GameManager::kCustomLevel);
    if (levels.size() <= slot)
        levels.resize(slot + 1);
    levels[slot] = level;
    levels[slot].isUnlocked = true;
}

bool H_LevelManager::IsUnlocked(int levelIndex) const {
    return levelIndex >= 0 && levelIndex < static_cast<int>(levels.size()) &&
           levels[static_cast<std::size_t>(levelIndex)].isUnlocked;
}

// Only ever opens levels: a missing key or a value other than 1 leaves the flag as it was, so
// level 0 stays open even if "scene0" is saved as 0.
void H_LevelManager::RestoreUnlocks(const std::map<std::string, int>& items) {
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (auto it = items.find("scene" + std::to_string(i)); it != items.end() && it->second == 1)
            levels[i].isUnlocked = true;
}

bool H_LevelManager::StartLevel(int levelIndex, int flightIndex, int /*effectIndex*/,
                                const std::function<void()>& callback) {
    // A refused start leaves the current level untouched; the callback runs only in this case.
    if (!IsUnlocked(levelIndex)) {
        if (callback)
            callback();
        return false;
    }
    currentLevelIndex = levelIndex;
    currentLevel = levels[levelIndex];
    GameManager::instance->ChangeScene(currentLevel.scene, flightIndex, currentLevel.music);
    return true;
}

ScoreLevel H_LevelManager::GetMinUnlockNextLevel(int levelIndex) const {
    // Indexed by the level flown, not the one to be unlocked: level 2 needs an A to open level 3,
    // level 3 needs an S to open level 4. Indices outside 0 to 6 fall through to S.
    static constexpr ScoreLevel kNeeded[] = {ScoreLevel::A, ScoreLevel::A, ScoreLevel::A, ScoreLevel::S,
                                             ScoreLevel::S, ScoreLevel::S, ScoreLevel::A};
    if (levelIndex >= 0 && levelIndex < 7)
        return kNeeded[levelIndex];
    return ScoreLevel::S;
}

ScoreLevel H_LevelManager::GetMinUnlockNextLevel() const {
    return GetMinUnlockNextLevel(currentLevelIndex);
}

} // namespace Corvane::Velomir
