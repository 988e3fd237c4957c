/*
 * Translates between the game's progress values and named entries in the preference store: balance
 * and items, intro flag, selections, daily counters and best flights. Load and Save walk the same
 * item list, with Load forcing values into range and Save writing just what differs. Daily counts
 * carry no date of their own, so CheckDailyCounters has to run before they are read or raised for
 * them to belong to today. A best is a group of keys sharing a stem; levels and songs differ only
 * in that stem and go through the same BestAt and KeepBestAt.
 */
#include "flow/ProgressStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/WallClock.h"

namespace Corvane::Velomir {

// These strings are both the store keys and the keys of the items map.
// H_LevelManager::RestoreUnlocks builds "scene" plus the level index to match them, so renaming
// one loses the saved unlock. An item not listed here is neither loaded nor saved.
const std::vector<std::string> ProgressStore::ItemNames = {
    "flight0", "flight1", "flight2", "flight3", "scene0", "scene1", "scene2",
    "scene3",  "scene4",  "scene5",  "scene6",  "scene7", "scene8", "scene9"};

// Corrects the returned value without writing it back. A stored "scene3" of 5 reads as 1 with a
// warning, and the 5 stays until a later save finds that it differs from 1.
int ProgressStore::ReadInRange(const std::string& key, int low, int high) const {
    const int stored = m_prefs.getInt(key, 0);
    const int value = std::clamp(stored, low, high);
    if (value != stored)
        Platform::Log::warning("The saved " + key + " (" + std::to_string(stored) +
                               ") is out of range; it is read as " + std::to_string(value));
    return value;
}

void ProgressStore::Load(int& totalScore, std::map<std::string, int>& items) const {
    items["coins"] = ReadInRange("coins", 0, std::numeric_limits<int>::max());
    totalScore = items["coins"];
    for (const std::string& key : ItemNames)
        items[key] = ReadInRange(key, 0, 1);
    // The first flight is owned whatever the store says, so a new player has one to fly.
    items["flight0"] = 1;
}

void ProgressStore::Save(int totalScore, const std::map<std::string, int>& items) {
    // One transaction: a purchase's lower balance and its new item are saved together or not at all.
    Platform::PreferenceStore::Batch save(m_prefs);
    // The balance comes from totalScore; the "coins" entry that Load puts in the map is not read
    // here.
    SaveChanged("coins", totalScore);
    for (const std::string& key : ItemNames) {
        auto it = items.find(key);
        // An item absent from the map counts as not owned, so passing a partly filled map would
        // take away items saved earlier.
        SaveChanged(key, it == items.end() ? 0 : it->second);
    }
}

void ProgressStore::SaveChanged(const std::string& key, int value) {
    // The store holds what this run read and wrote since; a key left as it was (a missing one reads
    // 0) is not written, so a save never puts back a value from the run's own copy over one saved
    // by another.
    static const Platform::PreferenceValue missing = 0;
    const auto& stored = m_prefs.values();
    auto it = stored.find(key);
    const int* held = std::get_if<int>(it == stored.end() ? &missing : &it->second);
    if (!held || *held != value)
        m_prefs.setInt(key, value);
}

bool ProgressStore::HasPlayedIntro() const {
    return m_prefs.getInt("hasPlayedIntro", 0) != 0;
}

void ProgressStore::MarkIntroPlayed() {
    m_prefs.setInt("hasPlayedIntro", 1);
}

// Returned as stored, with no range check, so the index must be checked before use, as
// H_LevelManager::start does with the selection it receives.
int ProgressStore::SelectedLevel() const {
    return m_prefs.getInt("select_level", 0);
}

void ProgressStore::SaveSelectedLevel(int levelIndex) {
    m_prefs.setInt("select_level", levelIndex);
}

int ProgressStore::SelectedFlight() const {
    return m_prefs.getInt("flightSelect", 0);
}

void ProgressStore::SaveSelectedFlight(int flightIndex) {
    m_prefs.setInt("flightSelect", flightIndex);
}

// The text serves as a day marker compared for equality. Changing its format would make the stored
// marker differ and reset the counters once more.
std::string ProgressStore::TodayString() {
    Platform::CalendarDate today = Platform::WallClock::current().today();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d:%02d:%02d", today.year, today.month, today.day);
    return buffer;
}

const char* ProgressStore::KeyOf(DailyCounter counter) {
    switch (counter) {
    case DailyCounter::CoinReward:
        return "todayRewardTimes";
    case DailyCounter::MountAd:
        return "todayMountRewardTimes";
    case DailyCounter::DoubleReward:
        return "todayDoubleRewardTimes";
    }
    // Reached only by a value outside the enumerators; it then shares the coin reward's counter.
    return "todayRewardTimes";
}

void ProgressStore::CheckDailyCounters() {
    std::string today = TodayString();
    // Tests for a different day, not a later one, so setting the clock back also resets the
    // counters.
    if (m_prefs.getString("todayDate", "") == today)
        return;
    m_prefs.setString("todayDate", today);
    for (DailyCounter counter : {DailyCounter::CoinReward, DailyCounter::MountAd, DailyCounter::DoubleReward})
        m_prefs.setInt(KeyOf(counter), 0);
}

int ProgressStore::DailyCount(DailyCounter counter) const {
    return ReadInRange(KeyOf(counter), 0, std::numeric_limits<int>::max());
}

void ProgressStore::UpdateDailyCount(DailyCounter counter, bool reset) {
    // Read through the range check, so a negative stored count is taken as 0 and the next
    // increment stores 1.
    const int count = DailyCount(counter);
    // Counting goes on past any limit, but stops at the top of int rather than wrapping to negative.
    m_prefs.setInt(KeyOf(counter), reset ? 0 : count + (count < std::numeric_limits<int>::max() ? 1 : 0));
}

// Level 3 gives "best3_score" and a song with id "3" gives "best_3_score"; the underscore in the
// song stem keeps the two apart.
std::string ProgressStore::BestKey(std::string_view stem, const char* field) {
    return std::string(stem) + "_" + field;
}

std::string ProgressStore::BestDateToday() {
    Platform::CalendarDate today = Platform::WallClock::current().today();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", today.year, today.month, today.day);
    return buffer;
}

std::optional<LevelBest> ProgressStore::Best(int levelIndex) const {
    return BestAt("best" + std::to_string(levelIndex), "level " + std::to_string(levelIndex));
}

std::optional<LevelBest> ProgressStore::SongBest(std::string_view songId) const {
    return BestAt("best_" + std::string(songId), "song " + std::string(songId));
}

bool ProgressStore::KeepBest(int levelIndex, const LevelBest& flight) {
    return KeepBestAt("best" + std::to_string(levelIndex), "level " + std::to_string(levelIndex), flight);
}

bool ProgressStore::KeepSongBest(std::string_view songId, const LevelBest& flight) {
    return KeepBestAt("best_" + std::string(songId), "song " + std::string(songId), flight);
}

std::optional<LevelBest> ProgressStore::BestAt(const std::string& stem, const std::string& what) const {
    // The score key alone marks whether a best exists. Other missing numbers read as 0, but a
    // missing grade makes the record unreadable below.
    if (!m_prefs.hasKey(BestKey(stem, "score")))
        return std::nullopt;
    LevelBest best;
    best.totalScore = m_prefs.getInt(BestKey(stem, "score"), 0);
    // Completion is kept as whole hundredths of a percent: 8765 in the store is 87.65, and 10000
    // is the highest value accepted below.
    best.completion = static_cast<float>(m_prefs.getInt(BestKey(stem, "completion"), 0)) / 100.0f;
    best.hits = m_prefs.getInt(BestKey(stem, "hits"), 0);
    best.combo = m_prefs.getInt(BestKey(stem, "combo"), 0);
    best.date = m_prefs.getString(BestKey(stem, "date"), "");
    std::string grade = m_prefs.getString(BestKey(stem, "grade"), "");
    bool gradeKnown = false;
    using ScoreSystem::ScoreLevel;
    // The grade is stored as its text, so it is found by comparing with each grade's own text.
    // Changing what ToString returns would make saved bests unreadable.
    for (ScoreLevel g :
         {ScoreLevel::SSS, ScoreLevel::SS, ScoreLevel::S, ScoreLevel::A, ScoreLevel::B, ScoreLevel::C})
        if (ScoreSystem::ToString(g) == grade) {
            best.grade = g;
            gradeKnown = true;
        }
    if (!gradeKnown || best.totalScore < 0 || best.completion < 0.0f || best.completion > 100.0f ||
        best.hits < 0 || best.combo < 0) {
        Platform::Log::error("The best of " + what + " cannot be read (score " +
                             std::to_string(best.totalScore) + ", grade \"" + grade +
                             "\"); the next finished flight replaces it");
        return std::nullopt;
    }
    return best;
}

bool ProgressStore::KeepBestAt(const std::string& stem, const std::string& what, const LevelBest& flight) {
    // An absent record and an unreadable one both come back empty, so in either case the flight is
    // stored without a comparison.
    std::optional<LevelBest> stored = BestAt(stem, what);
    if (stored && !stored->BeatenBy(flight))
        return false;
    // The fields are saved as one batch, since a new score beside an old grade would still pass
    // BestAt's checks and read as a real flight.
    Platform::PreferenceStore::Batch save(m_prefs);
    m_prefs.setInt(BestKey(stem, "score"), flight.totalScore);
    m_prefs.setString(BestKey(stem, "grade"), std::string(ScoreSystem::ToString(flight.grade)));
    // Rounded rather than cut off, because a float product landing just under a whole number would
    // otherwise lose a hundredth.
    m_prefs.setInt(BestKey(stem, "completion"), static_cast<int>(std::lround(flight.completion * 100.0f)));
    m_prefs.setInt(BestKey(stem, "hits"), flight.hits);
    m_prefs.setInt(BestKey(stem, "combo"), flight.combo);
    m_prefs.setString(BestKey(stem, "date"), flight.date);
    return true;
}

} // namespace Corvane::Velomir
