#pragma once
// What a billed result decided about the level after the one just flown.
namespace Corvane::Velomir::ScoreSystem {

enum class NextLevelUnlockedResult {
    Success = 0,         // this result unlocks the next level now
    Unlocked = 1,        // the next level was already unlocked
    DontExist = 2,       // there is no next level
    LevelNotReached = 3, // the grade is too low, or the level failed
    AdAborted = 4        // the grade suffices but the video owed for a revive was not watched to its reward
};

const char* ToString(NextLevelUnlockedResult result);

} // namespace Corvane::Velomir::ScoreSystem
