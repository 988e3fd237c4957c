#pragma once
// One note of a parsed chart: kind, column, time and hold length, all on the song clock.
#include <cstdint>

namespace Corvane::Velomir::Notes {

class SongNote {
public:
    SongNote(std::int32_t type, double time, std::int32_t pos, double length);

    // Orders by time alone.
    int CompareTo(const SongNote& other) const;

    // 1 = tap, 2 = hold head, 0 = any other note digit.
    std::int32_t type = 0;
    // Column in the row, 0 to 3.
    std::int32_t pos = 0;
    // Seconds on the song clock.
    double time = 0.0;
    // Tail time minus head time for holds; 0 otherwise.
    double length = 0.0;
};

} // namespace Corvane::Velomir::Notes
