#pragma once
// The vocabulary of the game's analytics events: the currency, the item types, and the texts of
// the progress parameters and resource descriptions. Every poster builds its event from these so
// that the back ends see one spelling.
#include <string>
#include <string_view>

namespace Corvane::Velomir::AnalyticsEvents {

// The one currency.
inline constexpr const char* kCrystal = "Crystal";

// Where crystals came from or what they bought (the resource event's sourceOrUse).
inline constexpr const char* kLevelReward = "LevelReward";
inline constexpr const char* kBillingAdReward = "BillingAdReward";
inline constexpr const char* kLevelUnlock = "LevelUnlock";
inline constexpr const char* kMountUnlock = "MountUnlock";
inline constexpr const char* kMountAdReward = "MountAdReward";
inline constexpr const char* kCoinAdReward = "CoinAdReward";

// The crystal offer's description.
inline constexpr const char* kCoinDesc = "Coin";
// The tutorial level's start.
inline constexpr const char* kGuide = "Guide";

// "Level-" + scene index: any level but the tutorial is started.
std::string LevelStart(int sceneIndex);
// "Reborn-" + revives used so far in the attempt: a failure result is shown.
std::string Reborn(int revives);
// "step-" + the tutorial's step counter.
std::string Step(int step);
// "level-" + level index, "mount-" + plane index: the resource events' descriptions.
std::string LevelDesc(int levelIndex);
std::string MountDesc(int planeIndex);

// The outcome string of a billed result, for example "Success_Reborn-0_Completion-87_ScoreLevel-A_unlock-4":
// "Success" or "Fail", the revives used, the completion percentage truncated toward zero, the
// grade's name, and only when this result unlocked the next level "_unlock-" + `unlockNumber`,
// which is the level manager's current level index plus 1, read after the unlock. Pass a negative
// `unlockNumber` when the result unlocked nothing.
std::string Outcome(bool success, int revives, float completionPercent, std::string_view gradeName,
                    int unlockNumber);

} // namespace Corvane::Velomir::AnalyticsEvents
