#pragma once
// The classic string families, slow and fast bowing: one clip per key each.
#include "contentgen/Dsp.h"

namespace Corvane::Velomir::Tools {

// A small string section on one note: three bowed voices a few cents apart, through the body
// resonances of a violin-family instrument, with vibrato growing in after the attack.
// Slow: a gentle swell, 2.8 s with its release, made for long notes and held accents.
Mono renderStringSlowKey(int key);
// Fast: a firm, short bow stroke, 0.9 s, for quick melodies.
Mono renderStringFastKey(int key);

} // namespace Corvane::Velomir::Tools
