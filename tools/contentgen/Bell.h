#pragma once
// The bell: a small struck bar-and-tube voice, clear on the key with a glassy shimmer above.
#include "contentgen/Dsp.h"

namespace Corvane::Velomir::Tools {

// Key 1..88: a strong, slowly beating fundamental, its octave and twelfth, the free bar's
// inharmonic partials (2.76, 5.40, 8.93) that die first, and a bright strike; 3.5 s in the bass to
// 1.4 s at the top.
Mono renderBellKey(int key);

} // namespace Corvane::Velomir::Tools
