#pragma once
// The sound families a note's clip can come from. Values 1 to 6 are the knocks (unpitched, one
// clip per family); every other family is pitched and numbers its clips by the piano key.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Corvane::Velomir::Notes {

enum class NoteSoundType : std::int32_t {
    pitch = 0,
    knock_average_fast = 1,
    knock_light_fast = 2,
    knock_heavy_fast = 3,
    knock_average_slow = 4,
    knock_light_slow = 5,
    knock_heavy_slow = 6,
    pitch_string_slow_classic = 7,
    pitch_string_fast_classic = 8,
    pitch_clavichord_classic = 9,
    pitch_clavichord_electric = 10,
    pitch_string_fast_electric = 11,
    pitch_string_slow_electric = 12,
    pitch_pure_piano = 13,
    pitch_knock = 14,
    Timpani = 15,
};

inline constexpr int kNoteSoundTypeCount = 16;

// True for the six knock families, whose clip does not depend on the note name.
constexpr bool IsKnock(NoteSoundType type) {
    auto v = static_cast<std::int32_t>(type);
    return v >= 1 && v <= 6;
}

// The family's name as authored ("pitch", "knock_light_fast", "Timpani"); empty for a value that
// names no family.
std::string_view NoteSoundTypeName(NoteSoundType type);

// The family of an authored name; exact and case-sensitive. Nothing for an unknown name.
std::optional<NoteSoundType> NoteSoundTypeFromName(std::string_view name);

} // namespace Corvane::Velomir::Notes
