#pragma once
// The per-song holder: where the song's chart is, which folder each sound family's clips come
// from, and the song's sound list (one record per chart note, in time order). Authored once per
// song; the level's note manager keeps one per song index.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/NoteKeyBoardMap.h"
#include "notes/NoteRecord.h"
#include "notes/NoteSoundType.h"
#include "platform/core/Component.h"
#include "platform/core/FileRead.h"

namespace Corvane::Velomir::Platform {
class AudioClip;
}

namespace Corvane::Velomir::Notes {

class NoteToKeyBoardMap : public Platform::Component {
public:
    NoteToKeyBoardMap() = default;
    // Copies the authored values only; the copy belongs to no scene object until it is added to
    // one (addComponent<NoteToKeyBoardMap>(values)).
    NoteToKeyBoardMap(const NoteToKeyBoardMap& other);
    NoteToKeyBoardMap& operator=(const NoteToKeyBoardMap& other);

    // A holder from its data file:
    //   {"name": "song0", "smFileObjResoucesName": "charts/song0",
    //    "noteSoundTypePath": {"pitch": "piano"}, "defType": "pitch", "defNote": "c4", "defVol": 1.0,
    //    "noteRecords": [{"noteSoundType": "pitch", "note": "e4", "vol": 1.0}]}
    // Missing fields keep their defaults. Malformed data (not JSON, a wrong type, an unknown sound
    // family) gives nothing and logs an error saying where; `error`, when given, receives the same
    // reason.
    static std::optional<NoteToKeyBoardMap> FromJson(std::string_view text, std::string* error = nullptr);
    // The largest holder file read: a record per note of a chart of the largest size allowed,
    // with room to spare. A song's holder is a few tens of kilobytes.
    static constexpr std::size_t k_maxHolderBytes = Platform::MaxFileBytes(Platform::FileKind::NoteRecords);

    // The chart text, loaded from the resources by smFileObjResoucesName; nothing when missing.
    std::optional<std::string> smFile() const;

    // The holder's own name, used in log lines ("song0").
    std::string name;
    NoteKeyBoardMap noteSoundTypePath;
    // The song's music, for the chart tools; play takes the song from the note manager.
    std::shared_ptr<const Platform::AudioClip> audioClip;
    // The chart as picked when authoring; play reads the chart through smFileObjResoucesName.
    std::string smFileObj;
    std::string smFileObjResoucesName;
    std::vector<NoteRecord> noteRecords;
    // Defaults for new records while authoring.
    NoteSoundType defType = NoteSoundType::pitch;
    std::string defNote;
    float defVol = 1.0f;

private:
    void CopyValues(const NoteToKeyBoardMap& other);
};

} // namespace Corvane::Velomir::Notes
