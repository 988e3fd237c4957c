#pragma once
// Timpani: a tuned kettle drum, struck with a felt mallet.
#include "contentgen/Dsp.h"

namespace Corvane::Velomir::Tools {

// Key 1..88: the drum's principal mode on the key with the kettle's near-harmonic overtones above it,
// a short low thud from the head's breathing mode, the mallet's felt, and the slight pitch drop of a
// head that was struck hard; 3 s in the bass to 1 s at the top.
Mono renderTimpaniKey(int key);

} // namespace Corvane::Velomir::Tools
