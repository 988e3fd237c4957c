#pragma once
// How well one colour reads against another, as the web's accessibility guidelines measure it: the
// relative luminance of an sRGB colour and the contrast ratio of two luminances (1 to 21).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Corvane::Velomir::Testing {

inline double RelativeLuminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

inline double ContrastRatio(double luminanceA, double luminanceB) {
    return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

} // namespace Corvane::Velomir::Testing
