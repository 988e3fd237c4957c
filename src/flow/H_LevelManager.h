#pragma once
// The catalogue of the ten levels: which are unlocked, which one is current, and the grade a level
// must reach to unlock the next. Starts levels for the level book and the result screen.
#include <functional>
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

    // Starts the level if it is unlocked; otherwise calls `callback` (when given) and returns false.
    bool StartLevel(int levelIndex, int flightIndex, int effectIndex, const std::function<void()>& callback);
    ScoreSystem::ScoreLevel GetMinUnlockNextLevel(int levelIndex) const;
    ScoreSystem::ScoreLevel GetMinUnlockNextLevel() const;

    // The catalogue's records in index order (index = scene = song).
    static std::vector<Level> Catalogue();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};

} // namespace Corvane::Velomir
