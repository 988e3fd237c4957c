#pragma once
// The classic clavichord family: one clip per key.
#include "contentgen/Dsp.h"

namespace Corvane::Velomir::Tools {

// Clavichord key 1..88: a pair of thin brass strings struck by a tangent near their end, so the
// tone is bright and nasal with a quick, soft decay; a small click of the tangent at the start.
// 1.8 s in the bass down to 0.9 s at the top.
Mono renderClavichordKey(int key);

} // namespace Corvane::Velomir::Tools
