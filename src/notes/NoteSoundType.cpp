/*
 * Converts sound families to their authored names and back through one table whose positions are
 * the enum values, so the order of the strings has to match the enum.
 */
#include "notes/NoteSoundType.h"

#include <array>

namespace Corvane::Velomir::Notes {

namespace {
// Indexed by value.
constexpr std::array<std::string_view, kNoteSoundTypeCount> k_names = {
    "pitch",
    "knock_average_fast",
    "knock_light_fast",
    "knock_heavy_fast",
    "knock_average_slow",
    "knock_light_slow",
    "knock_heavy_slow",
    "pitch_string_slow_classic",
    "pitch_string_fast_classic",
    "pitch_clavichord_classic",
    "pitch_clavichord_electric",
    "pitch_string_fast_electric",
    "pitch_string_slow_electric",
    "pitch_pure_piano",
    "pitch_knock",
    "Timpani",
};
} // namespace

std::string_view NoteSoundTypeName(NoteSoundType type) {
    auto v = static_cast<std::int32_t>(type);
    // A value cast from a bare integer may name no family and must not index the table: -1 and 16
    // both give an empty view.
    if (v < 0 || v >= kNoteSoundTypeCount)
        return {};
    return k_names[static_cast<std::size_t>(v)];
}

std::optional<NoteSoundType> NoteSoundTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < k_names.size(); ++i)
        if (k_names[i] == name)
            return static_cast<NoteSoundType>(i);
    return std::nullopt;
}

} // namespace Corvane::Velomir::Notes
