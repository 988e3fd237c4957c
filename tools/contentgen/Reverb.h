#pragma once
// A small plate-like reverb (parallel damped combs into series all-passes) for the songs' send bus.
#include "contentgen/Dsp.h"

namespace Corvane::Velomir::Tools {

// Mono send in, stereo wet signal out (the two channels use different delay sets).
Stereo reverberate(const Mono& send, double roomSize, double damping);

} // namespace Corvane::Velomir::Tools
