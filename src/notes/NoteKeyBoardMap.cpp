/*
 * Keeps one folder per sound family; lookups never add entries.
 */
#include "notes/NoteKeyBoardMap.h"

namespace Corvane::Velomir::Notes {

const std::string& NoteKeyBoardMap::Get(NoteSoundType type) const {
    // Static, so the reference returned for a missing family outlives the call.
    static const std::string none;
    auto it = m_entries.find(type);
    return it == m_entries.end() ? none : it->second;
}

void NoteKeyBoardMap::Set(NoteSoundType type, std::string folder) {
    m_entries[type] = std::move(folder);
}

bool NoteKeyBoardMap::Uses(NoteSoundType type) const {
    return !Get(type).empty();
}

} // namespace Corvane::Velomir::Notes
