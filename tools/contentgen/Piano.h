#pragma once
// Pitched note families: one synth per family, one clip per key.
#include "contentgen/Dsp.h"

namespace Corvane::Velomir::Tools {

// Piano key 1..88: inharmonic partials on two slightly detuned strings (a prompt and a lingering
// decay), a felt-hammer noise and a soundboard knock; 2.5 s in the bass down to 1.5 s at the top.
Mono renderPianoKey(int key);

} // namespace Corvane::Velomir::Tools
