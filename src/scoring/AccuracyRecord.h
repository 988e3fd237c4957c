#pragma once
// How close to the centre every judged note of a level was flown: the hit test's distance from the
// ring's centre and the note's time on the song, or a miss. Gathered during play through the game
// manager, kept with the level's result, drawn by the accuracy plot and counted per band.
//
// The bands are the judgement's own distance bounds (Perfect up to 14, Great up to 16, Good up to
// 20); the game manager checks at compile time that they agree with the note engine's.
#include <cstddef>
#include <limits>
#include <vector>

namespace Corvane::Velomir::ScoreSystem {

enum class AccuracyBand { Perfect, Great, Good, Miss };

struct JudgedNote {
    // The note's index in the chart and its time on the song, in seconds.
    int noteIndex = -1;
    float time = 0.0f;
    // Distance across the flight line from the ring's centre; infinite when nothing was measured
    // (no aeroplane to test against).
    float distance = std::numeric_limits<float>::infinity();
    bool hit = false;
};

struct AccuracyCounts {
    int perfect = 0;
    int great = 0;
    int good = 0;
    int miss = 0;
    int Hits() const { return perfect + great + good; }
    int Total() const { return Hits() + miss; }
    bool operator==(const AccuracyCounts&) const = default;
};

class AccuracyRecord {
public:
    static constexpr float k_PerfectBound = 14.0f;
    static constexpr float k_GreatBound = 16.0f;
    static constexpr float k_GoodBound = 20.0f;

    // A new level: forgets the last one and makes room for `notes` judgements, so that recording
    // during play never allocates.
    void Reset(std::size_t notes);
    void Add(const JudgedNote& note);

    const std::vector<JudgedNote>& Notes() const { return m_notes; }
    bool Empty() const { return m_notes.empty(); }
    AccuracyCounts Counts() const;
    // The song time of the last judgement (0 with none).
    float LastTime() const;

    // A hit's band follows the judgement: within 14 Perfect, within 16 Great, anything further
    // that still hit is Good.
    static AccuracyBand BandOf(const JudgedNote& note);

private:
    std::vector<JudgedNote> m_notes;
};

} // namespace Corvane::Velomir::ScoreSystem
