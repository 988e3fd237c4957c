#pragma once
// The 88-key pitch table and the note-family check the game's note records need. Shared by the chart
// tool and the content generator, so a clip written as piano/piano_40 is the one the game loads for c4.
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "notes/NoteSoundType.h"

namespace Corvane::Velomir::Tools {

inline constexpr int kKeyCount = 88;

// Name of piano key n (1 = a0 ... 88 = c8): lower-case letter and octave; black keys are the flat of
// the white key above ("b0f", "g4f"). There are no sharps and no flats of white keys.
inline std::string keyName(int key) {
    static constexpr std::array<const char*, 12> letters{"c", "d", "d", "e", "e", "f",
                                                         "g", "g", "a", "a", "b", "b"};
    static constexpr std::array<bool, 12> black{false, true,  false, true,  false, false,
                                                true,  false, true,  false, true,  false};
    const int semitone = key + 8; // a0 is nine semitones above c0
    const int pitchClass = semitone % 12;
    std::string name = letters[pitchClass];
    name += std::to_string(semitone / 12);
    if (black[pitchClass]) {
        name += 'f';
    }
    return name;
}

// Key number of an exact pitch-table name; nothing for anything else (upper case, sharps, "c1f").
inline std::optional<int> keyOf(std::string_view name) {
    static const std::array<std::string, kKeyCount> table = [] {
        std::array<std::string, kKeyCount> names;
        for (int key = 1; key <= kKeyCount; ++key) {
            names[key - 1] = keyName(key);
        }
        return names;
    }();
    for (int key = 1; key <= kKeyCount; ++key) {
        if (table[key - 1] == name) {
            return key;
        }
    }
    return std::nullopt;
}

// Equal temperament with a4 (key 49) at 440 Hz.
inline double keyFrequency(double key) {
    return 440.0 * std::pow(2.0, (key - 49.0) / 12.0);
}

// A note-family name the game's note records accept ("pitch", "knock_light_fast", ...): the game's
// own table decides.
inline bool isFamily(std::string_view name) {
    return Notes::NoteSoundTypeFromName(name).has_value();
}

} // namespace Corvane::Velomir::Tools
