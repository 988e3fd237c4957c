#pragma once
// What the result screen asks of the game flow above it: the crystal balance and the unlocks kept
// in the player's progress, the level catalogue's view of the current level, the ways out of a
// result, the prompt window and the effect channel. The game manager implements it, so scoring
// knows nothing of the flow.
#include <functional>
#include <string>
#include <string_view>

#include "scoring/ScoreLevel.h"

namespace Corvane::Velomir::ScoreSystem {

struct ScoreResult;

class ResultHost {
public:
    // The running game's host, or none (a result screen without a game only computes).
    inline static ResultHost* current = nullptr;

    // --- progress
    // Adds to the balance (capped at 9999) and saves it.
    virtual void AddCrystal(int num) = 0;
    virtual int CrystalBalance() const = 0;
    // Unlocks and saves a level; with `delayEffect` the level book plays its unlock on the next visit.
    virtual void BuyLevel(int levelIndex, bool delayEffect) = 0;
    virtual bool LevelExist(int levelIndex) const = 0;
    virtual bool NextLevelUnlocked() const = 0;
    virtual bool HasDoubleRewardTimes() const = 0;
    virtual void UpdateDoubelRewardTimes(bool reset) = 0;

    // Runs `save` as one save of the progress: everything it writes (the crystals, an unlock, a
    // best) reaches storage together or not at all.
    virtual void SaveResult(const std::function<void()>& save) = 0;
    // Keeps a billed result as the current level's personal best when it is a finished level that
    // beats the stored best; true when it became the best.
    virtual bool KeepBest(const ScoreResult& result) = 0;
    // False for a flight outside the designers' economy (an imported song): its result pays no
    // crystals, offers no reward video and unlocks nothing; its best is still kept.
    virtual bool PaysRewards() const { return true; }

    // --- the level catalogue
    virtual int CurrentLevelIndex() const = 0;
    // The lowest grade of the current level that unlocks the next one.
    virtual ScoreLevel MinUnlockNextLevel() const = 0;
    // The seconds the current level flies (the time axis of its accuracy plot).
    virtual float LevelSeconds() const = 0;

    // --- leaving a result, and the revive
    virtual void RetryCurrentLevel() = 0;
    virtual void LoadNextLevel() = 0;
    virtual void BackToShop() = 0;
    virtual void ConfirmGameOver() = 0;
    virtual void RestorePlayer(int rate) = 0;

    // --- presentation
    virtual void OpenWindow(const std::string& prompt, std::function<void()> onConfirm,
                            std::function<void()> onCancel, bool showCancel, bool showConfirm) = 0;
    virtual void PlaySfx(std::string_view name, bool loop) = 0;
    virtual void StopSfx(std::string_view name) = 0;

protected:
    ~ResultHost() = default;
};

} // namespace Corvane::Velomir::ScoreSystem
