#pragma once
// Interface and feedback sounds, written as sfx/<name>.
#include "contentgen/Dsp.h"

#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Velomir::Tools {

struct EffectInfo {
    std::string name;
    double peakDb; // where the clip is normalised to
};

const std::vector<EffectInfo>& effects();
// The clip of one effect before normalisation; empty for an unknown name.
Mono renderEffect(std::string_view name);

// Struck-metal bell of the given pitch (also the chime of the pick-up and unlock sounds).
Mono renderBell(double hz, double seconds, double tau);

} // namespace Corvane::Velomir::Tools
