#pragma once
// The player's progress as the preference store keeps it: the crystal balance ("coins"), what is
// owned ("flight0" … "flight3", "scene0" … "scene9": 1 owned, 0 not), the selected level and
// aeroplane, and the daily counters of rewarded videos, reset when the date changes. Every key and
// its encoding lives here, so saved games keep loading; the game manager holds the values in play
// and saves through this. A save of the balance and the items is one transaction of the store.
#include <map>
#include <string>
#include <vector>

namespace Corvane::Velomir::Platform {
class PreferenceStore;
}

namespace Corvane::Velomir {

class ProgressStore {
public:
    // The owned-item keys, in the order they are saved.
    static const std::vector<std::string> ItemNames;

    // The rewarded-video counters of one day.
    enum class DailyCounter { CoinReward, MountAd, DoubleReward };

    explicit ProgressStore(Platform::PreferenceStore& prefs) : m_prefs(prefs) {}

    // The balance and every item as stored (missing keys read 0). Aeroplane 0 is always owned; that
    // is set in memory only and written by the next save.
    void Load(int& totalScore, std::map<std::string, int>& items) const;
    // The balance and every item key (an item missing from `items` is saved as 0).
    void Save(int totalScore, const std::map<std::string, int>& items);

    // The intro has been played ("hasPlayedIntro"); it is marked as its last scene starts loading.
    bool HasPlayedIntro() const;
    void MarkIntroPlayed();

    int SelectedLevel() const;
    void SaveSelectedLevel(int levelIndex);
    int SelectedFlight() const;
    void SaveSelectedFlight(int flightIndex);

    // Today as the daily counters store it ("2024:05:01"), from the wall clock.
    static std::string TodayString();
    // A new date clears the three counters and stores the date; the same date keeps them.
    void CheckDailyCounters();
    int DailyCount(DailyCounter counter) const;
    // One more, or back to 0; counting goes on past any limit (the caller checks it).
    void UpdateDailyCount(DailyCounter counter, bool reset);

private:
    static const char* KeyOf(DailyCounter counter);

    Platform::PreferenceStore& m_prefs;
};

} // namespace Corvane::Velomir
