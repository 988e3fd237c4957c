#pragma once
// The two interface languages. The settings panel works with these; the texts themselves are keyed
// by language code ("zh", "en-US"), which LocalizationManager maps to and from.
#include <cstdint>

namespace Corvane::Velomir::Settings {

enum class Language : std::int32_t {
    Chinese = 0,
    English = 1,
};

} // namespace Corvane::Velomir::Settings
