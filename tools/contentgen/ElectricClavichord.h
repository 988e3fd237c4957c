#pragma once
// The electric clavichord: a two-stack FM voice, warm body plus a struck metal tine.
#include "contentgen/Dsp.h"

namespace Corvane::Velomir::Tools {

// Key 1..88: a 1:1 FM body whose brightness falls away, a high-ratio tine that rings like a small
// bell at the attack, a little detune between the stacks for shimmer; 2.2 s in the bass to 1.1 s at
// the top.
Mono renderElectricClavichordKey(int key);

} // namespace Corvane::Velomir::Tools
