/*
 * Turns a song holder into the level's notes, builds clip paths and searches the scene hierarchy.
 * For the notes, control runs from loading the chart text through parsing to pairing by position,
 * and a failure in either of the first two steps ends in a logged error and an empty list. The
 * helpers keep no state between calls.
 */
#include "notes/NoteUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "notes/NoteToKeyBoardMap.h"
#include "notes/SMParseMain.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Notes {

namespace {

// Times far beyond a float's range (a tempo of almost nothing) become infinities rather than
// undefined behaviour.
float Narrow(double value) {
    // The limit is compared as a double, before the narrowing cast that would be undefined beyond
    // it.
    constexpr double k_max = static_cast<double>(std::numeric_limits<float>::max());
    if (std::abs(value) > k_max)
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::string HolderLabel(const NoteToKeyBoardMap& holder) {
    return holder.name.empty() ? std::string("NoteToKeyBoardMap")
                               : "NoteToKeyBoardMap \"" + holder.name + "\"";
}

} // namespace

std::string NoteUtility::PitchToNumber(std::string_view pitch) {
    auto it = std::find(keys.begin(), keys.end(), pitch);
    // Zero is free to mean an unknown name because positions count from 1: "a0" at index 0 gives
    // "_01", and "c4" at index 39 gives "_40".
    const int n = it == keys.end() ? 0 : static_cast<int>(it - keys.begin()) + 1;
    return n < 10 ? "_0" + std::to_string(n) : "_" + std::to_string(n);
}

std::string NoteUtility::GetAudioPathByInfo(const NoteRecord& noteRecord,
                                            const NoteKeyBoardMap& noteSoundTypePath) {
    const std::string& folder = noteSoundTypePath.Get(noteRecord.noteSoundType);
    if (IsKnock(noteRecord.noteSoundType))
        return folder + "/knock";
    // Clips in this folder are named by the note itself, so the name is used unchanged and the
    // pitch table is not consulted. Elsewhere, folder "piano" with note "a0" gives
    // "piano/piano_01".
    if (folder == "notes")
        return folder + "/" + noteRecord.note;
    return folder + "/" + folder + PitchToNumber(noteRecord.note);
}

std::vector<Note> NoteUtility::PairNotes(const std::vector<SongNote>& chart,
                                         const std::vector<NoteRecord>& records, std::string_view chartName) {
    // With 10 chart notes and 12 records, 10 pairs are made and the warning counts 2 unplayed
    // records. Surplus chart notes are left out without a log line.
    const std::size_t count = std::min(chart.size(), records.size());
    if (chart.size() < records.size())
        Platform::Log::warning("Chart \"" + std::string(chartName) + "\" has " +
                               std::to_string(chart.size()) + " notes for " + std::to_string(records.size()) +
                               " note records; the last " + std::to_string(records.size() - chart.size()) +
                               " records are not played");
    std::vector<Note> notes;
    notes.reserve(count);
    // Time and length come from the chart; pitch name, family and volume come from the record at
    // the same index.
    for (std::size_t i = 0; i < count; ++i)
        notes.emplace_back(Narrow(chart[i].time), records[i].note, records[i].noteSoundType, records[i].vol,
                           Narrow(chart[i].length));
    return notes;
}

std::vector<Note> NoteUtility::NoteToKeyBoardMapToNotes(const NoteToKeyBoardMap& noteToKeyBoardMap) {
    const std::string& chartName = noteToKeyBoardMap.smFileObjResoucesName;
    std::optional<std::string> text = noteToKeyBoardMap.smFile();
    if (!text) {
        Platform::Log::error(HolderLabel(noteToKeyBoardMap) + ": chart resource \"" + chartName +
                             "\" is missing, unreadable or too large; the song has no notes");
        return {};
    }
    SMParseResult parsed = SMParseMain::ParseSMChart(*text);
    if (!parsed) {
        Platform::Log::error(HolderLabel(noteToKeyBoardMap) + ": chart resource \"" + chartName +
                             "\" rejected: " + parsed.error);
        return {};
    }
    return PairNotes(parsed.chart->notes, noteToKeyBoardMap.noteRecords, chartName);
}

Platform::SceneObject* NoteUtility::FindDeepChild(const Platform::SceneObject& aParent,
                                                  std::string_view aName) {
    // The direct lookup comes before any descent, so a direct child wins over a deeper match in an
    // earlier branch.
    if (Platform::SceneObject* direct = aParent.find(aName))
        return direct;
    for (Platform::SceneObject* child : aParent.children()) {
        // Skipping a child that is waiting to be destroyed also keeps the descent out of its whole
        // subtree.
        if (child->pendingDestroy())
            continue;
        if (Platform::SceneObject* hit = FindDeepChild(*child, aName))
            return hit;
    }
    return nullptr;
}

// Searches through the object that owns the transform, then converts the hit back, so both
// overloads follow the same order.
Platform::Transform* NoteUtility::FindDeepChild(const Platform::Transform& aParent, std::string_view aName) {
    Platform::SceneObject* hit = FindDeepChild(aParent.object(), aName);
    return hit ? &hit->transform() : nullptr;
}

} // namespace Corvane::Velomir::Notes
