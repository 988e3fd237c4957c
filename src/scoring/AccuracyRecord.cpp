/*
 * Stores judgements in arrival order and derives the figures from them on demand. Reset starts a
 * level's list and Add appends to it. Counts and LastTime walk the whole list on each call, so
 * nothing cached can go stale.
 */
#include "scoring/AccuracyRecord.h"

#include <algorithm>

namespace Corvane::Velomir::ScoreSystem {

void AccuracyRecord::Reset(std::size_t notes) {
    m_notes.clear();
    m_notes.reserve(notes);
}

void AccuracyRecord::Add(const JudgedNote& note) {
    m_notes.push_back(note);
}

AccuracyCounts AccuracyRecord::Counts() const {
    AccuracyCounts counts;
    for (const JudgedNote& note : m_notes)
        switch (BandOf(note)) {
        case AccuracyBand::Perfect:
            ++counts.perfect;
            break;
        case AccuracyBand::Great:
            ++counts.great;
            break;
        case AccuracyBand::Good:
            ++counts.good;
            break;
        case AccuracyBand::Miss:
            ++counts.miss;
            break;
        }
    return counts;
}

float AccuracyRecord::LastTime() const {
    float last = 0.0f;
    for (const JudgedNote& note : m_notes)
        last = std::max(last, note.time);
    return last;
}

// A miss is settled first, whatever its distance. The bounds are inclusive and must be tested from
// the tightest: 14 is Perfect, 15 Great, 18 Good.
AccuracyBand AccuracyRecord::BandOf(const JudgedNote& note) {
    if (!note.hit)
        return AccuracyBand::Miss;
    if (note.distance <= k_PerfectBound)
        return AccuracyBand::Perfect;
    if (note.distance <= k_GreatBound)
        return AccuracyBand::Great;
    return AccuracyBand::Good;
}

} // namespace Corvane::Velomir::ScoreSystem
