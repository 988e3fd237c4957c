#pragma once
// Per song: the resource folder of each sound family's clips ("piano", "knocks/wood"). A family
// with no entry, or an empty one, is not used by the song.
#include <map>
#include <string>

#include "notes/NoteSoundType.h"

namespace Corvane::Velomir::Notes {

class NoteKeyBoardMap {
public:
    // The family's folder; empty when the song has none.
    const std::string& Get(NoteSoundType type) const;
    void Set(NoteSoundType type, std::string folder);
    // True when the family has a non-empty folder.
    bool Uses(NoteSoundType type) const;
    const std::map<NoteSoundType, std::string>& Entries() const { return m_entries; }

    bool operator==(const NoteKeyBoardMap&) const = default;

private:
    std::map<NoteSoundType, std::string> m_entries;
};

} // namespace Corvane::Velomir::Notes
