#pragma once
// The catalogue of the ten levels: which are unlocked, which one is current, and the grade a level
// must reach to unlock the next. Starts levels for the level book and the result screen.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "flow/Level.h"
#include "platform/core/Component.h"
#include "scoring/ScoreLevel.h"

namespace Corvane::Velomir {

namespace Notes {
class H_NoteManager;
}

class H_LevelManager : public Platform::Component {
public:
    static H_LevelManager* instance;
    static int currentLevelIndex;
    // A level unlocked by a result whose unlock effect the level book has not shown yet; -1 none.
    static int needShowUnlockIndex;

    Level currentLevel;
    // Optional note scheduler set with the scene object; normally empty.
    Platform::Ref<Notes::H_NoteManager> noteManager;
    std::vector<Level> levels;

    // Whether the level may be started. The catalogue's flags are the one answer the game reads: the
    // saved unlocks fill them when the catalogue starts and at every shop start, and an unlock sets
    // the flag as it saves.
    bool IsUnlocked(int levelIndex) const;
    // Marks unlocked every level the saved items ("scene0" ... "scene9") hold as unlocked.
    void RestoreUnlocks(const std::map<std::string, int>& items);
    // Starts the level if it is unlocked; otherwise calls `callback` (when given) and returns false.
    bool StartLevel(int levelIndex, int flightIndex, int effectIndex, const std::function<void()>& callback);
    ScoreSystem::ScoreLevel GetMinUnlockNextLevel(int levelIndex) const;
    ScoreSystem::ScoreLevel GetMinUnlockNextLevel() const;

    // The catalogue's records in index order (index = scene = song).
    static std::vector<Level> Catalogue();
    // Puts an imported song's level in the slot after the ten (GameManager::kCustomLevel), open to fly.
    void SetCustomLevel(const Level& level);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};

} // namespace Corvane::Velomir
