#pragma once
// The player's progress as the preference store keeps it: the crystal balance ("coins"), what is
// owned ("flight0" … "flight3", "scene0" … "scene9": 1 owned, 0 not), the selected level and
// aeroplane, and the daily counters of rewarded videos, reset when the date changes. Every key and
// its encoding lives here, so saved games keep loading; the game manager holds the values in play
// and saves through this. A save of the balance and the items is one transaction of the store.
//
// Each level also keeps its personal best ("best3_score", "best3_grade", "best3_completion",
// "best3_hits", "best3_combo", "best3_date" for level 3), the finished flight with the highest
// total score; it is written in the same transaction as the result that set it.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scoring/ScoreLevel.h"

namespace Corvane::Velomir::Platform {
class PreferenceStore;
}

namespace Corvane::Velomir {

// The best finished flight of one level.
struct LevelBest {
    int totalScore = 0;
    ScoreSystem::ScoreLevel grade = ScoreSystem::ScoreLevel::C;
    // Percent, kept to two decimals as the result screen shows it (87.60).
    float completion = 0.0f;
    int hits = 0;
    int combo = 0;
    // The day it was flown, "2026-12-25".
    std::string date;

    // A flight beats a best only with a higher total score: a tie keeps the older best.
    bool BeatenBy(const LevelBest& flight) const { return flight.totalScore > totalScore; }
};

class ProgressStore {
public:
    // The owned-item keys, in the order they are saved.
    static const std::vector<std::string> ItemNames;

    // The rewarded-video counters of one day.
    enum class DailyCounter { CoinReward, MountAd, DoubleReward };

    explicit ProgressStore(Platform::PreferenceStore& prefs) : m_prefs(prefs) {}

    // The balance and every item as stored (missing keys read 0; a value outside its range, a
    // negative balance or an item other than 0 and 1, reads as the nearest one in it, with a
    // warning). Aeroplane 0 is always owned; that is set in memory only and written by the next save.
    void Load(int& totalScore, std::map<std::string, int>& items) const;
    // The balance and every item key (an item missing from `items` is saved as 0). Only the keys
    // whose value differs from the store's (a missing key reads 0) are written: a save from a copy
    // read earlier keeps what was saved since under the keys it did not change.
    void Save(int totalScore, const std::map<std::string, int>& items);

    // The intro has been played ("hasPlayedIntro"); it is marked as its last scene starts loading.
    bool HasPlayedIntro() const;
    void MarkIntroPlayed();

    int SelectedLevel() const;
    void SaveSelectedLevel(int levelIndex);
    int SelectedFlight() const;
    void SaveSelectedFlight(int flightIndex);

    // The stored best of a level, or none. A best whose values cannot be read is reported in the
    // log and treated as none, so the next finished flight replaces it.
    std::optional<LevelBest> Best(int levelIndex) const;
    // Stores `flight` as the level's best when there is none or it beats the stored one (all its
    // keys in one transaction, or in the caller's); true when it became the best.
    bool KeepBest(int levelIndex, const LevelBest& flight);
    // The same for an imported song, by its id ("best_<id>_score", ...).
    std::optional<LevelBest> SongBest(std::string_view songId) const;
    bool KeepSongBest(std::string_view songId, const LevelBest& flight);
    // Today as a best's date writes it ("2026-12-25").
    static std::string BestDateToday();

    // Today as the daily counters store it ("2024:05:01"), from the wall clock.
    static std::string TodayString();
    // A new date clears the three counters and stores the date; the same date keeps them.
    void CheckDailyCounters();
    // A negative stored count reads as 0, with a warning.
    int DailyCount(DailyCounter counter) const;
    // One more, or back to 0; counting goes on past any limit (the caller checks it), up to the
    // largest int.
    void UpdateDailyCount(DailyCounter counter, bool reset);

private:
    static const char* KeyOf(DailyCounter counter);
    int ReadInRange(const std::string& key, int low, int high) const;
    void SaveChanged(const std::string& key, int value);
    // A best's keys are its stem ("best3", "best_<id>") and a field: "best3_score".
    static std::string BestKey(std::string_view stem, const char* field);
    std::optional<LevelBest> BestAt(const std::string& stem, const std::string& what) const;
    bool KeepBestAt(const std::string& stem, const std::string& what, const LevelBest& flight);

    Platform::PreferenceStore& m_prefs;
};

} // namespace Corvane::Velomir
