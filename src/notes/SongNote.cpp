/*
 * Keeps a note's four values unchecked and compares times with < alone, so equal or NaN times both
 * yield 0.
 */
#include "notes/SongNote.h"

namespace Corvane::Velomir::Notes {

SongNote::SongNote(std::int32_t type, double time, std::int32_t pos, double length)
    : type(type), pos(pos), time(time), length(length) {}

int SongNote::CompareTo(const SongNote& other) const {
    if (time < other.time)
        return -1;
    if (other.time < time)
        return 1;
    return 0;
}

} // namespace Corvane::Velomir::Notes
