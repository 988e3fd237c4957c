#pragma once
// One chart row while parsing: the digit of each of the four columns and the row's time.
#include <cstdint>

namespace Corvane::Velomir::Notes {

struct NoteLine {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    std::int32_t d = 0;
    double time = 0.0;

    std::int32_t Column(int pos) const {
        switch (pos) {
        case 0:
            return a;
        case 1:
            return b;
        case 2:
            return c;
        default:
            return d;
        }
    }
};

} // namespace Corvane::Velomir::Notes
