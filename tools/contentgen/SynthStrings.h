#pragma once
// The electric (synth) strings: a detuned ensemble of band-limited saws through a moving low-pass,
// in two articulations.
#include "contentgen/Dsp.h"

namespace Corvane::Velomir::Tools {

// Key 1..88, fast: a bright stab that speaks at once and settles onto a short sustain; 0.9 s.
Mono renderSynthStringFastKey(int key);

// Key 1..88, slow: a pad that swells in over a quarter second, opens up and rings out; 2.6 s, long
// enough to carry a held note.
Mono renderSynthStringSlowKey(int key);

} // namespace Corvane::Velomir::Tools
