/*
 * Maps the player's progress to named preference keys and back. The balance and the items travel
 * together through Load and Save, while the selections, the intro mark and the daily counters are
 * read and written one at a time. A level's best is spread over six keys: Best reads and checks
 * them as a unit, and KeepBest calls it first to decide whether to overwrite them. No values are
 * cached here, so each read asks the store.
 */
#include "flow/ProgressStore.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/WallClock.h"

namespace Corvane::Velomir {

// Load and Save walk this list, so an item must be named here to persist; other keys in the map
// are not saved.
const std::vector<std::string> ProgressStore::ItemNames = {
    "flight0", "flight1", "flight2", "flight3", "scene0", "scene1", "scene2",
    "scene3",  "scene4",  "scene5",  "scene6",  "scene7", "scene8", "scene9"};

void ProgressStore::Load(int& totalScore, std::map<std::string, int>& items) const {
    // The balance also goes into the map under "coins", so after a load the map and totalScore
    // agree.
    items["coins"] = m_prefs.getInt("coins", 0);
    totalScore = items["coins"];
    for (const std::string& key : ItemNames)
        items[key] = m_prefs.getInt(key, 0);
    // Set after the loop, which would otherwise overwrite it with the stored value, 0 on a first
    // run.
    items["flight0"] = 1;
}

void ProgressStore::Save(int totalScore, const std::map<std::string, int>& items) {
    // One transaction: a purchase's lower balance and its new item are saved together or not at all.
    Platform::PreferenceStore::Batch save(m_prefs);
    // The balance comes from totalScore alone; a differing "coins" entry in the map is ignored.
    m_prefs.setInt("coins", totalScore);
    for (const std::string& key : ItemNames) {
        auto it = items.find(key);
        m_prefs.setInt(key, it == items.end() ? 0 : it->second);
    }
}

bool ProgressStore::HasPlayedIntro() const {
    return m_prefs.getInt("hasPlayedIntro", 0) != 0;
}

void ProgressStore::MarkIntroPlayed() {
    m_prefs.setInt("hasPlayedIntro", 1);
}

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

// Zero-padded with colons, unlike the dashes of BestDateToday; changing the format would make the
// stored date differ and clear the counters once.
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
    // Reached only by a value outside the three enumerators, which then shares the coin reward's
    // key.
    return "todayRewardTimes";
}

void ProgressStore::CheckDailyCounters() {
    std::string today = TodayString();
    // Compared for equality, not order, so a clock set back to an earlier day also starts the
    // counters afresh.
    if (m_prefs.getString("todayDate", "") == today)
        return;
    m_prefs.setString("todayDate", today);
    for (DailyCounter counter : {DailyCounter::CoinReward, DailyCounter::MountAd, DailyCounter::DoubleReward})
        m_prefs.setInt(KeyOf(counter), 0);
}

int ProgressStore::DailyCount(DailyCounter counter) const {
    return m_prefs.getInt(KeyOf(counter), 0);
}

void ProgressStore::UpdateDailyCount(DailyCounter counter, bool reset) {
    const char* key = KeyOf(counter);
    // A missing counter reads 0, so its first count stores 1.
    m_prefs.setInt(key, reset ? 0 : m_prefs.getInt(key, 0) + 1);
}

std::string ProgressStore::BestKey(int levelIndex, const char* field) {
    return "best" + std::to_string(levelIndex) + "_" + field;
}

std::string ProgressStore::BestDateToday() {
    Platform::CalendarDate today = Platform::WallClock::current().today();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", today.year, today.month, today.day);
    return buffer;
}

std::optional<LevelBest> ProgressStore::Best(int levelIndex) const {
    // The score key alone tells whether a best exists; the other five are read with defaults and
    // checked below.
    if (!m_prefs.hasKey(BestKey(levelIndex, "score")))
        return std::nullopt;
    LevelBest best;
    best.totalScore = m_prefs.getInt(BestKey(levelIndex, "score"), 0);
    // Stored as whole hundredths of a percent: 8760 reads back as 87.60.
    best.completion = static_cast<float>(m_prefs.getInt(BestKey(levelIndex, "completion"), 0)) / 100.0f;
    best.hits = m_prefs.getInt(BestKey(levelIndex, "hits"), 0);
    best.combo = m_prefs.getInt(BestKey(levelIndex, "combo"), 0);
    best.date = m_prefs.getString(BestKey(levelIndex, "date"), "");
    std::string grade = m_prefs.getString(BestKey(levelIndex, "grade"), "");
    bool gradeKnown = false;
    using ScoreSystem::ScoreLevel;
    // The grade is stored as its text, so it is matched against each grade's name; no match leaves
    // gradeKnown false and rejects the whole best.
    for (ScoreLevel g :
         {ScoreLevel::SSS, ScoreLevel::SS, ScoreLevel::S, ScoreLevel::A, ScoreLevel::B, ScoreLevel::C})
        if (ScoreSystem::ToString(g) == grade) {
            best.grade = g;
            gradeKnown = true;
        }
    if (!gradeKnown || best.totalScore < 0 || best.completion < 0.0f || best.completion > 100.0f ||
        best.hits < 0 || best.combo < 0) {
        Platform::Log::error("The best of level " + std::to_string(levelIndex) + " cannot be read (score " +
                             std::to_string(best.totalScore) + ", grade \"" + grade +
                             "\"); the next finished flight replaces it");
        return std::nullopt;
    }
    return best;
}

bool ProgressStore::KeepBest(int levelIndex, const LevelBest& flight) {
    // An unreadable best comes back as none, so the flight replaces it whatever its score.
    std::optional<LevelBest> stored = Best(levelIndex);
    if (stored && !stored->BeatenBy(flight))
        return false;
    // Opened only once the flight has won, so a flight that does not beat the best writes nothing.
    Platform::PreferenceStore::Batch save(m_prefs);
    m_prefs.setInt(BestKey(levelIndex, "score"), flight.totalScore);
    m_prefs.setString(BestKey(levelIndex, "grade"), std::string(ScoreSystem::ToString(flight.grade)));
    // Rounded, because truncation would lose a hundredth when the float product falls just short
    // of a whole number.
    m_prefs.setInt(BestKey(levelIndex, "completion"),
                   static_cast<int>(std::lround(flight.completion * 100.0f)));
    m_prefs.setInt(BestKey(levelIndex, "hits"), flight.hits);
    m_prefs.setInt(BestKey(levelIndex, "combo"), flight.combo);
    m_prefs.setString(BestKey(levelIndex, "date"), flight.date);
    return true;
}

} // namespace Corvane::Velomir
