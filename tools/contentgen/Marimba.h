#pragma once
// The marimba family (the pitched knock): one clip per key.
#include "contentgen/Dsp.h"

namespace Corvane::Velomir::Tools {

// Marimba key 1..88: a rosewood bar tuned so its first overtones sit at four and ten times the
// fundamental, struck by a soft mallet over a resonator tube that prolongs the fundamental.
// 2.0 s in the bass down to 0.6 s at the top.
Mono renderMarimbaKey(int key);

} // namespace Corvane::Velomir::Tools
