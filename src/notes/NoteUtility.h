#pragma once
// Static helpers of the note engine: the 88-key pitch table, clip paths of note records, turning a
// song holder into the level's notes, and a deep search of the scene hierarchy.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "notes/Note.h"
#include "notes/NoteKeyBoardMap.h"
#include "notes/NoteRecord.h"
#include "notes/SongNote.h"

namespace Corvane::Velomir::Platform {
class SceneObject;
class Transform;
} // namespace Corvane::Velomir::Platform

namespace Corvane::Velomir::Notes {

class NoteToKeyBoardMap;

class NoteUtility {
public:
    // The piano's keys from A0 to C8, ascending. White keys are letter and octave (octaves start at
    // C); a black key is the flat of the white key above it ("b0f"). Pitched clips are numbered by
    // the 1-based position here.
    static constexpr std::array<std::string_view, 88> keys = {
        "a0",  "b0f", "b0",  "c1",  "d1f", "d1",  "e1f", "e1",  "f1",  "g1f", "g1",  "a1f", "a1",
        "b1f", "b1",  "c2",  "d2f", "d2",  "e2f", "e2",  "f2",  "g2f", "g2",  "a2f", "a2",  "b2f",
        "b2",  "c3",  "d3f", "d3",  "e3f", "e3",  "f3",  "g3f", "g3",  "a3f", "a3",  "b3f", "b3",
        "c4",  "d4f", "d4",  "e4f", "e4",  "f4",  "g4f", "g4",  "a4f", "a4",  "b4f", "b4",  "c5",
        "d5f", "d5",  "e5f", "e5",  "f5",  "g5f", "g5",  "a5f", "a5",  "b5f", "b5",  "c6",  "d6f",
        "d6",  "e6f", "e6",  "f6",  "g6f", "g6",  "a6f", "a6",  "b6f", "b6",  "c7",  "d7f", "d7",
        "e7f", "e7",  "f7",  "g7f", "g7",  "a7f", "a7",  "b7f", "b7",  "c8"};

    // "_" and the pitch's 1-based position in keys, two digits ("c4" gives "_40"). A name that is
    // not in the table gives "_00", which numbers no clip, so the note stays silent.
    static std::string PitchToNumber(std::string_view pitch);

    // The resource path of a record's clip: "<folder>/knock" for the knock families, "notes/<note>"
    // when the family's folder is "notes", otherwise "<folder>/<folder>_NN" by pitch number.
    static std::string GetAudioPathByInfo(const NoteRecord& noteRecord,
                                          const NoteKeyBoardMap& noteSoundTypePath);

    // Parses the holder's chart and pairs it with the holder's records by position. A missing or
    // rejected chart gives no notes (logged as an error naming the chart); a chart with fewer notes
    // than records pairs as many as it has (logged as a warning).
    static std::vector<Note> NoteToKeyBoardMapToNotes(const NoteToKeyBoardMap& noteToKeyBoardMap);

    // The pairing on its own: the i-th chart note (time order) with the i-th record, up to the
    // shorter list. `chartName` names the chart in the warning about missing chart notes.
    static std::vector<Note> PairNotes(const std::vector<SongNote>& chart,
                                       const std::vector<NoteRecord>& records, std::string_view chartName);

    // A direct child by name (or a slash path), else the first hit of a depth-first search through
    // the children in order; nothing when no descendant has the name.
    static Platform::SceneObject* FindDeepChild(const Platform::SceneObject& aParent, std::string_view aName);
    static Platform::Transform* FindDeepChild(const Platform::Transform& aParent, std::string_view aName);
};

} // namespace Corvane::Velomir::Notes
